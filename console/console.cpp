#include "console/console.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace console {

namespace {

std::string system_error(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

bool is_space(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool is_digit(int c)
{
    return c >= '0' && c <= '9';
}

} // namespace

void fail(std::initializer_list<std::string_view> parts)
{
    std::string message;
    for (const std::string_view part : parts) {
        if (!message.empty())
            message += ": ";
        message += part;
    }
    throw failure(message);
}

std::string printable(std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    std::string result;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && byte != '"' && byte != '\\') {
            result += c;
        } else {
            result += "\\x";
            result += hex[byte >> 4];
            result += hex[byte & 0xf];
        }
    }
    return result;
}

std::string quoted(std::string_view text)
{
    std::string result = "\"";
    result += printable(text.substr(0, quoted_bytes));
    if (text.size() > quoted_bytes)
        result += "...";
    return result += "\"";
}

std::string diagnostic(std::string_view program, std::string_view message)
{
    std::string text(program);
    text += ": ";
    text += message;
    text += "\n";
    return text;
}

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

void report_failure(const char* program, const char* message, output* out, error_sink err) noexcept
{
    if (out != nullptr) {
        try {
            out->flush();
        } catch (const failure&) {
            // Already failing; the message below is what matters.
        }
    }
    if (err.memory != nullptr) {
        try {
            *err.memory += diagnostic(program, message);
        } catch (const std::bad_alloc&) {
            // Nowhere left to report to; the status still tells.
        }
        return;
    }
    // The pieces are written one after another, without a buffer that
    // could not be had.
    for (const std::string_view piece :
         {std::string_view(program), std::string_view(": "), std::string_view(message), std::string_view("\n")})
        if (!write_all(err.fd, piece))
            return;
}

output::output(int fd) : fd_(fd), buffer_(block_size) {}

output::output(std::string& memory) : memory_(&memory), buffer_(block_size) {}

void output::write(std::string_view text)
{
    while (!text.empty()) {
        char* room = reserve(1);
        const std::size_t size = std::min(text.size(), buffer_.size() - used_);
        std::memcpy(room, text.data(), size);
        commit(room + size);
        text.remove_prefix(size);
    }
}

void output::flush()
{
    const char* data = buffer_.data();
    std::size_t size = used_;
    used_ = 0;
    if (memory_ != nullptr) {
        memory_->append(data, size);
        return;
    }
    while (size > 0) {
        const ssize_t written = ::write(fd_, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw failure(system_error("write error"));
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

std::string_view describe(scan result)
{
    switch (result) {
    case scan::ok:
        return "ok";
    case scan::end_of_input:
        return "missing (end of input)";
    case scan::not_a_number:
        return "not a number";
    case scan::out_of_range:
        return "out of range (-2147483648 to 2147483647)";
    }
    return "unreadable";
}

input::input(int fd, output* tie) : fd_(fd), tie_(tie), buffer_(output::block_size)
{
    next_ = end_ = buffer_.data();
}

input::input(std::string_view memory) : next_(memory.data()), end_(memory.data() + memory.size()) {}

bool input::refill()
{
    if (fd_ < 0)
        return false;
    if (tie_ != nullptr)
        tie_->flush();
    for (;;) {
        const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
        if (got > 0) {
            next_ = buffer_.data();
            end_ = next_ + got;
            return true;
        }
        if (got == 0)
            return false;
        if (errno != EINTR)
            throw failure(system_error("read error"));
    }
}

scan input::read_int(std::int32_t& value)
{
    int c = peek();
    while (is_space(c)) {
        ++next_;
        c = peek();
    }
    if (c < 0)
        return scan::end_of_input;
    const bool negative = c == '-';
    if (c == '-' || c == '+') {
        ++next_;
        c = peek();
    }
    if (!is_digit(c))
        return c < 0 ? scan::end_of_input : scan::not_a_number;

    // The magnitude saturates just past the largest one allowed, so any run
    // of digits, however long, is consumed and judged once.
    constexpr std::int64_t limit = std::int64_t{1} << 31;
    std::int64_t magnitude = 0;
    do {
        magnitude = std::min(magnitude * 10 + (c - '0'), limit + 1);
        ++next_;
        c = peek();
    } while (is_digit(c));

    if (magnitude > limit || (magnitude == limit && !negative))
        return scan::out_of_range;
    value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return scan::ok;
}

} // namespace console
