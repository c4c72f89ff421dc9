/*
 * Bytes written through `out_` go to a nameless file and are read back through a `block_source` on
 * the same descriptor. Writing and reading share one file offset, so the order is write, `finish`,
 * then `reader`, which rewinds. The spool closes the descriptor, so a reader is usable only while
 * the spool lives.
 */
#include "io/spool.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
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
    // mkostemp writes the chosen name over the X's, so it needs a writable, terminated copy.
    path.push_back('\0');
    const int fd = mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::unlink(path.data()) != 0) {
        // close may change errno, which must still tell the caller why unlink failed.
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
        // Ignored, the signal leaves the write to fail with EFBIG, which `flush` turns into a
        // `failure`; a handler does not count as ignoring.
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

bool spool::finish()
{
    try {
        out_.flush();
        return true;
    } catch (const message::failure&) {
        return false;
    }
}

block_source spool::reader()
{
    // Only bytes already flushed are in the file; without `finish` first, the tail would be
    // missing.
    if (::lseek(fd_, 0, SEEK_SET) != 0)
        message::fail({"temporary file", "read error", std::strerror(errno)});
    return block_source(fd_);
}

} // namespace io
