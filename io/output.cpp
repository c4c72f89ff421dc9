#include "io/output.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "message/message.h"

namespace io {

bool write_all(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

output::output(int fd) : fd_(fd), buffer_(block_size) {}

output::output(std::string& memory) : memory_(&memory), buffer_(block_size) {}

void output::write(std::string_view text)
{
    while (!text.empty()) {
        if (used_ == buffer_.size())
            flush();
        const std::size_t size = std::min(text.size(), buffer_.size() - used_);
        std::memcpy(buffer_.data() + used_, text.data(), size);
        used_ += size;
        text.remove_prefix(size);
    }
}

void output::flush()
{
    const char* data = buffer_.data();
    std::size_t size = used_;
    used_ = 0;
    if (size > 0)
        last_ = data[size - 1];
    if (memory_ != nullptr) {
        memory_->append(data, size);
        return;
    }
    while (size > 0) {
        const ssize_t written = ::write(fd_, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            message::fail({"write error", std::strerror(errno)});
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

} // namespace io
