/*
 * Hands out a report's lines as views into a buffer that is refilled as they are used up, or into
 * a block held whole from the start. The unread bytes lie between `begin_` and `end_`, and a
 * refill brings them to the front, so a line must be used or copied before more is read.
 */
#include "report_reader/line_source.h"

#include <sys/stat.h>
#include <unistd.h>

namespace report_reader {

// The source holds a zero byte after what was read, which ends every line
// with a byte that is no digit.
line_source::line_source(int fd) : source_(fd, longest_line + 1)
{
    struct stat file {};
    const off_t at = lseek(fd, 0, SEEK_CUR);
    // A regular file of 100 bytes already read up to 40 counts as 60; for a pipe the size stays 0.
    if (fstat(fd, &file) == 0 && S_ISREG(file.st_mode) && at >= 0 && at <= file.st_size)
        size_ = static_cast<std::uint64_t>(file.st_size - at);
}

line_source::line_source(std::string_view memory)
    : source_(memory), memory_(source_.data(), source_.size()), size_(memory.size()), end_(memory.size()), at_end_(true)
{
}

bool line_source::fill()
{
    const std::size_t got = source_.read_more(begin_);
    // Added before `begin_` is reset, so that `taken()` is the same across a refill.
    taken_before_ += begin_;
    begin_ = 0;
    end_ = source_.size();
    at_end_ = got == 0;
    memory_ = std::string_view(source_.data(), end_);
    return got > 0;
}

std::string_view line_source::ahead(std::size_t least)
{
    // One read may bring fewer bytes than asked for, hence the loop.
    while (end_ - begin_ < least && !at_end_)
        fill();
    return memory_.substr(begin_, end_ - begin_);
}

bool line_source::next(std::string_view& line)
{
    cut_ = false;
    unended_ = false;
    for (;;) {
        const std::size_t newline = memory_.find('\n', begin_);
        if (newline != std::string_view::npos && newline < end_) {
            line = memory_.substr(begin_, newline - begin_);
            begin_ = newline + 1;
            ++number_;
            return true;
        }
        if (at_end_ || end_ - begin_ == source_.capacity()) {
            // "a\nb" gives "a", then "b" as unended, and only then false.
            if (begin_ == end_)
                return false;
            // The last line without its newline, or a line too long.
            cut_ = !at_end_;
            unended_ = at_end_;
            line = memory_.substr(begin_, end_ - begin_);
            begin_ = end_;
            ++number_;
            return true;
        }
        fill();
    }
}

} // namespace report_reader
