// The lines of a report read in blocks from a file descriptor or from
// memory, so that a report of any size takes memory for what is kept of it
// only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "io/blocks.h"

namespace report_reader {

// A line is held whole in the block with its newline, so the block has
// room for the longest line and one byte more.
class line_source {
public:
    explicit line_source(int fd);
    explicit line_source(std::string_view memory);

    // The next line without its newline; false at the end of the input.
    // A line longer than `longest_line` is cut there, and `cut` says so;
    // a last line that the input ends without its newline, `unended`.
    bool next(std::string_view& line);
    // The bytes not yet read, at least `least` of them unless the input
    // ends first, with a zero byte after them; `take_line` then takes the
    // first `size` of them as one line, its newline included.
    std::string_view ahead(std::size_t least);
    void take_line(std::size_t size) { take_lines(size, 1); }
    // The first `size` bytes taken as `count` lines.
    void take_lines(std::size_t size, std::size_t count)
    {
        begin_ += size;
        number_ += static_cast<std::int64_t>(count);
    }
    bool cut() const { return cut_; }
    bool unended() const { return unended_; }
    // The longest line read whole, without its newline.
    static constexpr std::size_t longest_line = io::block_size;
    // The number of the line `next` gave last, from 1; at the end of the
    // input, the number of the line where it ended.
    std::int64_t number() const { return number_; }
    // The bytes taken as lines so far, and how many the whole input holds
    // when that is known (a file, or memory); 0 when it is not.
    std::uint64_t taken() const { return taken_before_ + begin_; }
    std::uint64_t size() const { return size_; }

private:
    bool fill();

    io::block_source source_;
    std::string_view memory_; // what the source holds
    std::uint64_t taken_before_ = 0; // the bytes before the buffer's
    std::uint64_t size_ = 0;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool at_end_ = false;
    bool cut_ = false;
    bool unended_ = false;
    std::int64_t number_ = 0;
};

} // namespace report_reader
