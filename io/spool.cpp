#include "io/spool.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/sendfile.h>
#include <unistd.h>
#include <vector>

#include "message/message.h"

namespace io {

std::string temporary_directory()
{
    const char* dir = std::getenv("TMPDIR");
    return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

int open_temporary(const std::string& directory, bool unnamed)
{
    if (unnamed) {
        const int fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        // A kernel or a file system without unnamed files says so with
        // one of these; the named way may still work there.
        if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR))
            return fd;
    }
    std::string name = directory + "/spoolXXXXXX";
    std::vector<char> path(name.begin(), name.end());
    path.push_back('\0');
    const int fd = mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::unlink(path.data()) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

std::optional<spool> spool::make()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        struct sigaction action {};
        if (sigaction(SIGXFSZ, nullptr, &action) != 0 || action.sa_handler != SIG_IGN)
            return std::nullopt;
    }
    const int fd = open_temporary(temporary_directory());
    if (fd < 0)
        return std::nullopt;
    return std::optional<spool>(std::in_place, fd);
}

spool::spool(int fd) : fd_(fd), out_(fd) {}

spool::~spool()
{
    ::close(fd_);
}

bool spool::finish() noexcept
{
    try {
        out_.flush();
        return true;
    } catch (const message::failure&) {
        return false;
    }
}

// sendfile copies in the kernel, without the bytes passing through this
// process; where the output cannot take it (a descriptor opened to append,
// say), the rest is read and written.
void spool::copy_to(output& to)
{
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    if (end < 0)
        message::fail({"temporary file", "read error", std::strerror(errno)});
    to.flush();
    off_t offset = 0;
    while (to.fd() >= 0 && offset < end) {
        const ssize_t sent = ::sendfile(to.fd(), fd_, &offset, static_cast<std::size_t>(end - offset));
        if (sent > 0)
            continue;
        if (sent == 0 || errno == EINVAL || errno == ENOSYS)
            break;
        if (errno != EINTR)
            message::fail({"write error", std::strerror(errno)});
    }
    read_to(to, offset, end);
}

block_source spool::reader()
{
    if (::lseek(fd_, 0, SEEK_SET) != 0)
        message::fail({"temporary file", "read error", std::strerror(errno)});
    return block_source(fd_);
}

// The file from `offset` to `end`, read into `to`'s buffer a block at a
// time and written out from there.
void spool::read_to(output& to, off_t offset, off_t end)
{
    while (offset < end) {
        char* room = to.reserve<block_size>();
        const auto most = std::min(static_cast<std::size_t>(end - offset), block_size);
        const ssize_t got = ::pread(fd_, room, most, offset);
        if (got <= 0) {
            to.commit(room);
            if (got < 0 && errno == EINTR)
                continue;
            message::fail({"temporary file", "read error", got < 0 ? std::strerror(errno) : "the file is shorter"});
        }
        to.commit(room + got);
        offset += got;
    }
    to.flush();
}

} // namespace io
