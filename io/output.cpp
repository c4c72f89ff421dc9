#include "io/output.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "message/message.h"

namespace io {

bool same_terminal(int a, int b)
{
    struct stat first {};
    struct stat second {};
    return a >= 0 && b >= 0 && isatty(a) == 1 && isatty(b) == 1 && fstat(a, &first) == 0 && fstat(b, &second) == 0 &&
        first.st_rdev == second.st_rdev;
}

output::output(int fd) : sink_{fd}, buffer_(block_size) {}

output::output(std::string& memory) : sink_{memory}, buffer_(block_size) {}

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
    const std::size_t size = used_;
    used_ = 0;
    if (size == 0)
        return;
    last_ = buffer_[size - 1];
    if (!sink_.put({buffer_.data(), size}))
        message::fail({"write error", std::strerror(errno)});
}

} // namespace io
