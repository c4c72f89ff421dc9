/*
 * Moves bytes in and out by system calls: a failed read throws, while a failed write returns false
 * with errno kept for the caller to judge.
 */
#include "io/blocks.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "message/message.h"

namespace io {

// The vector starts zeroed, so the byte after the data is zero before any read.
block_source::block_source(int fd, std::size_t capacity) : fd_(fd), buffer_(capacity + 1) {}

block_source::block_source(std::string_view memory) : buffer_(memory.size() + 1), size_(memory.size())
{
    std::copy(memory.begin(), memory.end(), buffer_.begin());
}

std::size_t block_source::read_more(std::size_t used)
{
    if (fd_ < 0)
        return 0;
    // A full buffer needs `used` above 0: a read of no bytes returns 0, just like the end of the
    // input.
    std::memmove(buffer_.data(), buffer_.data() + used, size_ - used);
    size_ -= used;
    for (;;) {
        const ssize_t got = ::read(fd_, buffer_.data() + size_, capacity() - size_);
        if (got >= 0) {
            size_ += static_cast<std::size_t>(got);
            buffer_[size_] = '\0';
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR)
            message::fail({"read error", std::strerror(errno)});
    }
}

bool sink::put(std::string_view text) const
{
    if (memory != nullptr) {
        memory->append(text);
        return true;
    }
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A write may take only part: with 4 of 10 bytes written, the other 6 go round again.
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace io
