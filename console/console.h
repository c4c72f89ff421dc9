// Buffered console input and output for the interactive programs.
//
// `input` reads decimal integers the way the "%d" conversion of scanf does:
// white space skipped, an optional sign, decimal digits, and reading stops at
// the first character that cannot continue the number. `output` collects
// bytes and writes them out in large blocks. An input tied to an output
// flushes it before every blocking read, so a prompt is always visible before
// the program waits for its answer, whether stdout is a terminal or a pipe.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <initializer_list>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace console {

// A rejected input, a failed read or a failed write: the message names what
// was wrong, without the program's name.
class failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws the failure whose message is `parts` joined by ": ", from the
// place to the fault, as in "stdin:3: process 1: burst time: -4 is negative".
// Every failure message is built here.
[[noreturn]] void fail(std::initializer_list<std::string_view> parts);

// `text` with each byte that is not printable ASCII, and '"' and '\',
// written as \xNN, so that it cannot upset a terminal or a message.
std::string printable(std::string_view text);

// `text` in double quotes for a message: at most `quoted_bytes` of it, cut
// with "...", each byte that is not printable ASCII written as \xNN.
std::string quoted(std::string_view text);
inline constexpr std::size_t quoted_bytes = 24;

class output {
public:
    explicit output(int fd);
    explicit output(std::string& memory);
    output(const output&) = delete;
    output& operator=(const output&) = delete;
    ~output() = default;

    void write(std::string_view text);
    void write_int(std::int64_t value)
    {
        char* end = reserve<max_int_chars>();
        commit(std::to_chars(end, end + max_int_chars, value).ptr);
    }

    // Room for `size` bytes at the returned pointer; `commit` takes the end
    // of what was written there, which must lie within that room.
    template <std::size_t size>
    char* reserve()
    {
        static_assert(size <= block_size, "more room than a block holds");
        if (buffer_.size() - used_ < size)
            flush();
        reserved_ = size;
        return buffer_.data() + used_;
    }
    void commit(const char* end)
    {
        const auto size = static_cast<std::size_t>(end - (buffer_.data() + used_));
        if (size > reserved_) [[unlikely]]
            std::abort(); // written past the room reserved
        used_ += size;
        reserved_ = 0;
    }

    // Writes out everything buffered; throws `failure` when the write fails.
    void flush();

    // Whether the last byte written out was a newline, or none was.
    bool at_line_start() const { return last_ == '\n'; }
    int fd() const { return fd_; }

    static constexpr std::size_t max_int_chars = 20;
    static constexpr std::size_t block_size = 1 << 16;

private:
    int fd_ = -1;
    std::string* memory_ = nullptr;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
    std::size_t reserved_ = 0;
    char last_ = '\n';
};

enum class scan { ok, end_of_input, not_a_number, out_of_range };

class input {
public:
    // Reads the file descriptor; `tie`, when given, is flushed before every
    // read that may wait.
    explicit input(int fd, output* tie = nullptr);
    explicit input(std::string_view memory);
    input(const input&) = delete;
    input& operator=(const input&) = delete;
    // Hands what was read ahead back to a seekable file: its offset is left
    // just past the last byte used, for whoever reads it next.
    ~input();

    // Reads one signed 32-bit decimal integer. On `not_a_number` the
    // offending character stays unread; a sign before it is consumed.
    scan read_int(std::int32_t& value);

    // For a message about the last `read_int`: "stdin:LINE", the line where
    // its text starts, or at the end of input, the last line.
    std::string where() const;
    // The text of the last `read_int` as it was typed: the sign and digits
    // it took, or with `whole_word` everything up to the next white space
    // (which is then consumed); at most `quoted_bytes` + 1 bytes, so that a
    // longer text shows as cut.
    std::string typed(bool whole_word);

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
    // `read_int` byte by byte, where a number may run into the next block.
    scan read_int_at_the_end(std::int32_t& value);
    // A magnitude saturates just past the largest one allowed, so any run
    // of digits, however long, is consumed and judged once.
    static constexpr std::int64_t limit = std::int64_t{1} << 31;
    static constexpr std::int64_t saturated = limit + 1;
    static scan judge(std::int64_t magnitude, bool negative, std::int32_t& value);
    // The saturated magnitude of a run of digits.
    static std::int64_t long_magnitude(const char* digits, const char* end);

    int fd_ = -1;
    output* tie_ = nullptr;
    std::vector<char> buffer_; // the bytes read, then a zero byte
    const char* begin_ = nullptr; // of the bytes in the buffer
    const char* next_ = nullptr;
    const char* end_ = nullptr;
    // Lines are counted as each buffer is replaced, not byte by byte.
    std::int64_t lines_before_ = 0; // newlines in the buffers replaced
    bool ended_ = false;
    // The last number's text, which a refill may split: its start here,
    // and what came before the refill.
    const char* token_ = nullptr;
    std::int64_t token_line_ = 0; // 0 while it can be counted from `token_`
    std::string carried_;
};

// Throws the failure for a number `in` just read as `what` that cannot be
// used: missing, not a number, negative or too large, with its line and its
// text as typed. Every number these programs read must be at least 0.
[[noreturn]] void reject_number(input& in, scan result, std::string_view what);

// "program: message" and a newline, the form of every diagnostic.
std::string diagnostic(std::string_view program, std::string_view message);

// Writes all of `text` to `fd`; false when a write fails.
bool write_all(int fd, std::string_view text);

// Where a program's diagnostics go: a file descriptor, or a string in
// memory.
struct error_sink {
    int fd = STDERR_FILENO;
    std::string* memory = nullptr;
};

// Writes "program: message" to `err` without allocating, after flushing
// what `out` holds (when it was made). At a terminal that stdout shares,
// it starts on a line of its own.
void report_failure(const char* program, const char* message, output* out, error_sink err) noexcept;

// Sets aside a little memory that is given back when the heap runs out, so
// that the exception that reports it can always be made; false when even
// that little cannot be had.
bool set_aside_for_out_of_memory() noexcept;

// Runs one program's `body(out)`, `out` writing to `target` (a file
// descriptor or a string) and made inside, like every allocation, so that
// any failure is reported: a `failure` or an exhausted heap becomes the line
// "program: message" on `err` and status 1. Whatever `out` holds is flushed
// in either case. Returns the exit status.
template <class Target, class Body>
int run_reporting(const char* program, Target&& target, error_sink err, Body&& body) noexcept
{
    std::optional<output> out;
    if (!set_aside_for_out_of_memory()) {
        report_failure(program, "out of memory", nullptr, err);
        return 1;
    }
    try {
        out.emplace(target);
        body(*out);
        out->flush();
        return 0;
    } catch (const failure& problem) {
        report_failure(program, problem.what(), out ? &*out : nullptr, err);
    } catch (const std::bad_alloc&) {
        report_failure(program, "out of memory", out ? &*out : nullptr, err);
    }
    return 1;
}

// Runs `body(out)` with `out` on stdout as `program`; returns the exit
// status.
template <class Body>
int run_on_standard_output(const char* program, Body&& body) noexcept
{
    return run_reporting(program, STDOUT_FILENO, error_sink{}, body);
}

// Runs `dialogue(in, out)` on the standard streams as `program`, stdin tied
// to stdout; returns the exit status.
template <class Dialogue>
int run_on_standard_streams(const char* program, Dialogue&& dialogue) noexcept
{
    return run_on_standard_output(program, [&](output& out) {
        input in(STDIN_FILENO, &out);
        dialogue(in, out);
    });
}

// The same on bytes in memory, for tests and fuzzing.
template <class Dialogue>
int run_in_memory(const char* program, Dialogue&& dialogue, std::string_view in, std::string& out, std::string& err)
{
    return run_reporting(program, out, error_sink{-1, &err}, [&](output& out_stream) {
        input in_stream(in);
        dialogue(in_stream, out_stream);
    });
}

} // namespace console
