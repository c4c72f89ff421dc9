// Buffered output: bytes collected and written out a block at a time, to a
// file descriptor or to a string in memory.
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
    // out, or echoed after it, was a newline, or there was none.
    bool at_line_start() const { return last_ == '\n'; }
    // The terminal this output writes to has echoed input typed there,
    // whose last byte was `last`.
    void echoed(char last) { last_ = last; }
    int fd() const { return sink_.fd; }

    static constexpr std::size_t max_int_chars = 20;

private:
    sink sink_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
    std::size_t reserved_ = 0;
    char last_ = '\n';
};

// Both descriptors are one terminal.
bool same_terminal(int a, int b);

} // namespace io
