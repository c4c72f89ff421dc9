// Bytes moved in blocks: the size of a block, the source that reads them
// from a file descriptor or holds them in memory, and the sink that writes
// them to a file descriptor or appends them to a string. Every reader and
// writer of these programs goes through these two.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace io {

inline constexpr std::size_t block_size = 1 << 16;

// Bytes read from a file descriptor a block at a time into one buffer, or
// all of a text in memory as one block that nothing follows. A zero byte
// always follows the bytes held, so that a scan for a byte class stops at
// the end without a test of its own.
class block_source {
public:
    // Reads `fd` into a buffer of `capacity` bytes (and the zero byte).
    explicit block_source(int fd, std::size_t capacity = block_size);
    // A copy of `memory`.
    explicit block_source(std::string_view memory);

    const char* data() const { return buffer_.data(); }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return buffer_.size() - 1; }
    // -1 for memory.
    int fd() const { return fd_; }

    // Drops the first `used` bytes, moves the rest to the buffer's start
    // and reads after them, as much as one read gives and the buffer holds;
    // the number of bytes read, 0 at the end of the input (at once, for
    // memory). A read interrupted by a signal is tried again; one that
    // fails throws `message::failure` "read error: ...".
    std::size_t read_more(std::size_t used);

private:
    int fd_ = -1;
    std::vector<char> buffer_;
    std::size_t size_ = 0;
};

// Where bytes are written: a file descriptor, or a string in memory.
// Made for one or the other, so that none is made for neither by mistake.
struct sink {
    explicit sink(int to) : fd(to) {}
    explicit sink(std::string& to) : memory(&to) {}

    int fd = -1;
    std::string* memory = nullptr;

    // All of `text` written out, a write retried when a signal interrupts
    // it; false when a write fails (errno tells why).
    bool put(std::string_view text) const;
};

// Writes all of `text` to `fd`; false when a write fails.
inline bool write_all(int fd, std::string_view text)
{
    return sink{fd}.put(text);
}

} // namespace io
