// Buffered input, read in blocks, and its reader of decimal integers, which
// reads them the way the "%d" conversion of scanf does: white space
// skipped, an optional sign, decimal digits, and reading stops at the first
// character that cannot continue the number. An input tied to an output
// flushes it before every blocking read, so a prompt is always visible
// before the program waits for its answer, whether stdout is a terminal or
// a pipe. At a terminal that stderr shows, a number that cannot be used can
// be asked for again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "io/blocks.h"
#include "io/output.h"
#include "message/message.h"

namespace io {

enum class read_result { ok, end_of_input, not_a_number, out_of_range };

class input {
public:
    // Reads the file descriptor; `tie`, when given, is flushed before every
    // read that may wait, and learns whether the answers are typed at the
    // terminal that its stderr shows.
    explicit input(int fd, output* tie = nullptr);
    explicit input(std::string_view memory);
    input(const input&) = delete;
    input& operator=(const input&) = delete;
    // Hands what was read ahead back to a seekable file: its offset is left
    // just past the last byte used, for whoever reads it next.
    ~input();

    // Reads one signed 32-bit decimal integer. On `not_a_number` the
    // offending character stays unread; a sign before it is consumed.
    read_result read_int(std::int32_t& value);

    // For a message about the last `read_int`: "SOURCE:LINE", the line where
    // its text starts, or at the end of input, the last line.
    std::string where() const;
    // The SOURCE that `where` and a failed read name: "stdin" unless named
    // otherwise.
    void name_source(std::string name) { source_name_ = std::move(name); }
    const std::string& source_name() const { return source_name_; }
    // The text of the last `read_int` as it was typed, at most
    // `message::quoted_bytes` + 1 bytes, so that a longer text shows as cut:
    // the sign and digits it took,
    std::string typed_number();
    // or everything up to the next white space, which is then consumed.
    std::string typed_word();
    // The next byte, left unread (after a `not_a_number`, the one at fault);
    // -1 at the end of the input.
    int next_byte() { return peek(); }

    // The answers are typed at the terminal that the tie's stderr shows.
    bool typed_at_terminal() const { return typed_at_terminal_; }
    // At that terminal: drops the rest of the line read so far, up to and
    // including its newline, without waiting for more; then the tie says
    // `message` and asks for `what` again.
    void ask_again(std::string_view message, std::string_view what);

    // What follows the last byte used, when it is not all white space: the
    // line where it starts and its first word (as `typed_word` gives it).
    // It is looked for without consuming it or waiting for it: in the bytes
    // read ahead, and in a regular file after them.
    struct unread {
        std::int64_t line;
        std::string word;
    };
    std::optional<unread> unread_input() const;

private:
    // -1 at end of input.
    int peek()
    {
        if (next_ == end_ && !refill())
            return -1;
        return static_cast<unsigned char>(*next_);
    }
    bool refill();
    std::int64_t line_at(const char* position) const;
    // The last number's text starts at `at`.
    void begin_token(const char* at)
    {
        token_ = at;
        token_line_ = 0;
        carried_.clear();
    }
    // `read_int` byte by byte, for a number that may run on past the end
    // of the block into the next.
    read_result read_int_across_blocks(std::int32_t& value);
    // A magnitude saturates just past the largest one allowed, so any run
    // of digits, however long, is consumed and judged once.
    static constexpr std::int64_t limit = std::int64_t{1} << 31;
    static constexpr std::int64_t saturated = limit + 1;
    // The number of `magnitude` and sign into `value`, when it fits 32 bits.
    static read_result to_int32(std::int64_t magnitude, bool negative, std::int32_t& value);
    // The saturated magnitude of a run of digits.
    static std::int64_t long_magnitude(const char* digits, const char* end);

    block_source source_; // the bytes read, then a zero byte
    output* tie_ = nullptr;
    bool echoed_by_tie_ = false; // the input is typed where the tie's cursor is
    bool typed_at_terminal_ = false;
    const char* begin_ = nullptr; // of the bytes in the buffer
    const char* next_ = nullptr;
    const char* end_ = nullptr;
    // Lines are counted as each buffer is replaced, not byte by byte.
    std::int64_t lines_before_ = 0; // newlines in the buffers replaced
    bool ended_ = false;
    bool ended_in_newline_ = false; // the input's last byte, once the buffer is left empty at its end
    // The last number's text, which a refill may split: its start here,
    // and what came before the refill.
    const char* token_ = nullptr;
    std::int64_t token_line_ = 0; // 0 while it can be counted from `token_`
    std::string carried_;
    std::string source_name_ = "stdin";
};

// Throws the failure for a number `in` just read as `what` that cannot be
// used: missing, not a number, negative or too large, with its line and its
// text as typed. Every number these programs read must be at least 0.
[[noreturn]] void reject_number(input& in, read_result result, std::string_view what);

// The same, but at a terminal (`in.typed_at_terminal()`) a number that is
// there but cannot be used is said on stderr, the rest of its line dropped
// and the number asked for again, and this returns for the caller to read
// it anew. At the end of the input it throws, as everywhere else.
void reject_or_ask_again(input& in, read_result result, std::string_view what);

// Says on stderr, as a note of the run, that input follows what `in` has
// used, when `unread_input` sees any: "SOURCE:LINE: "WORD" and what follows
// not read: the `count_name` is `count`".
void note_unread(const input& in, output& out, std::string_view count_name, std::int64_t count);

} // namespace io
