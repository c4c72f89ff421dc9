// Buffered output: bytes collected and written out a block at a time, to a
// file descriptor or to a string in memory; and, for a dialogue, where its
// diagnostics go and the terminal its answers are typed at.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "io/blocks.h"

namespace io {

// Both descriptors are one terminal.
bool same_terminal(int a, int b);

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

    // Writes out everything buffered; throws `message::failure` when the
    // write fails.
    void flush();

    // Whether the cursor is at the start of a line: the last byte written
    // out, or echoed after it, was a newline, or there was none. The cursor
    // is the one of this output's terminal, or of stderr's once the prompts
    // are shown there.
    bool at_line_start() const { return last_ == '\n'; }
    // The terminal of the cursor has echoed input typed there, whose last
    // byte was `last`.
    void echoed(char last) { last_ = last; }
    int fd() const { return sink_.fd; }

    // Diagnostics of the run go to `err` as "program: message".
    void report_to(const char* program, sink err)
    {
        program_ = program;
        err_ = err;
    }
    int err_fd() const { return err_.fd; }
    // The answers are typed at the terminal that stderr shows, and this
    // output goes elsewhere (into a pipe, say): the prompts are shown on
    // stderr as well, and the cursor is followed there.
    void show_prompts_on_err() { prompts_on_err_ = true; }
    // Whether a message on stderr appears where the cursor stands.
    bool err_shows_cursor() const { return prompts_on_err_ || same_terminal(sink_.fd, err_.fd); }

    // Writes a prompt of the dialogue; on stderr as well when the prompts
    // are shown there.
    void prompt(std::string_view text);
    // Writes "program: `message`" on stderr, on a line of its own at the
    // cursor's terminal, and the run goes on.
    void note(std::string_view message);
    // The same, then `prompt` after it, for an answer asked for again at the
    // terminal.
    void ask_again(std::string_view message, std::string_view prompt);

    static constexpr std::size_t max_int_chars = 20;

private:
    sink sink_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
    std::size_t reserved_ = 0;
    char last_ = '\n';
    const char* program_ = "";
    sink err_{-1};
    bool prompts_on_err_ = false;
};

} // namespace io
