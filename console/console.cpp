#include "console/console.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace console {

namespace {

bool is_space(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool is_digit(int c)
{
    return c >= '0' && c <= '9';
}

// Both descriptors are one terminal.
bool same_terminal(int a, int b)
{
    struct stat first {};
    struct stat second {};
    return a >= 0 && b >= 0 && isatty(a) == 1 && isatty(b) == 1 && fstat(a, &first) == 0 && fstat(b, &second) == 0 &&
        first.st_rdev == second.st_rdev;
}

// At most `quoted_bytes` of `text`, "..." after them when it is longer.
std::string shortened(std::string_view text)
{
    std::string result(text.substr(0, quoted_bytes));
    if (text.size() > quoted_bytes)
        result += "...";
    return result;
}

// What `set_aside_for_out_of_memory` keeps: enough for the exception
// object of a std::bad_alloc, with room to spare.
void* set_aside = nullptr;
constexpr std::size_t set_aside_bytes = 4096;

// A new-handler: frees what was set aside and steps down, so that the failed
// allocation throws std::bad_alloc and the exception finds room.
void give_back_set_aside()
{
    std::free(set_aside);
    set_aside = nullptr;
    std::set_new_handler(nullptr);
}

} // namespace

bool set_aside_for_out_of_memory() noexcept
{
    if (set_aside == nullptr)
        set_aside = std::malloc(set_aside_bytes);
    if (set_aside == nullptr)
        return false;
    std::set_new_handler(give_back_set_aside);
    return true;
}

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
    result += printable(shortened(text));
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
    // At a terminal, a message starts on its own line, not after a prompt.
    if (out != nullptr && !out->at_line_start() && same_terminal(out->fd(), err.fd))
        write_all(err.fd, "\n");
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
            fail({"write error", std::strerror(errno)});
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

input::input(int fd, output* tie) : fd_(fd), tie_(tie), buffer_(output::block_size + 1)
{
    begin_ = next_ = end_ = buffer_.data();
    buffer_[0] = '\0';
}

input::input(std::string_view memory) : buffer_(memory.size() + 1)
{
    std::copy(memory.begin(), memory.end(), buffer_.begin());
    begin_ = next_ = buffer_.data();
    end_ = begin_ + memory.size();
    buffer_.back() = '\0';
}

input::~input()
{
    // Fails harmlessly on a pipe or a terminal, which cannot seek.
    if (fd_ >= 0 && next_ != end_)
        ::lseek(fd_, -static_cast<off_t>(end_ - next_), SEEK_CUR);
}

bool input::refill()
{
    if (fd_ < 0 || ended_)
        return false;
    if (tie_ != nullptr)
        tie_->flush();
    // The buffer is read into again: keep the start of a number split here.
    const std::size_t carried = carried_.size();
    std::int64_t token_line = token_line_;
    if (token_ != nullptr) {
        if (token_line == 0)
            token_line = line_at(token_);
        const std::size_t room = quoted_bytes + 1 - std::min(carried, quoted_bytes + 1);
        carried_.append(token_, std::min(room, static_cast<std::size_t>(end_ - token_)));
    }
    const std::int64_t lines = std::count(begin_, end_, '\n');
    for (;;) {
        const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size() - 1);
        if (got > 0) {
            lines_before_ += lines;
            begin_ = next_ = buffer_.data();
            end_ = next_ + got;
            buffer_[static_cast<std::size_t>(got)] = '\0'; // the sentinel
            if (token_ != nullptr) {
                token_ = begin_;
                token_line_ = token_line;
            }
            return true;
        }
        if (got == 0 || errno != EINTR) {
            carried_.resize(carried); // the buffer still holds it
            if (got == 0) {
                ended_ = true;
                return false;
            }
            fail({"read error", std::strerror(errno)});
        }
    }
}

std::int64_t input::line_at(const char* position) const
{
    return lines_before_ + std::count(begin_, position, '\n') + 1;
}

std::string input::where() const
{
    std::int64_t line = 0;
    if (token_ != nullptr) {
        line = token_line_ != 0 ? token_line_ : line_at(token_);
    } else {
        // At the end: the last line, which a final newline ends.
        line = line_at(end_);
        if (line > 1 && (end_ == begin_ || end_[-1] == '\n'))
            --line;
    }
    return "stdin:" + std::to_string(line);
}

std::string input::typed(bool whole_word)
{
    std::string text = carried_;
    if (token_ != nullptr)
        text.append(token_, static_cast<std::size_t>(std::min<std::ptrdiff_t>(next_ - token_, quoted_bytes + 1)));
    token_ = nullptr; // what follows is read here, not carried
    if (whole_word) {
        for (int c = peek(); c >= 0 && !is_space(c) && text.size() <= quoted_bytes; c = peek()) {
            text += static_cast<char>(c);
            ++next_;
        }
    }
    return text.substr(0, quoted_bytes + 1);
}

void reject_number(input& in, scan result, std::string_view what)
{
    const std::string place = in.where();
    if (result == scan::end_of_input)
        fail({place, what, "missing (end of input)"});
    if (result == scan::not_a_number)
        fail({place, what, quoted(in.typed(true)) + " is not a number"});
    const std::string text = shortened(in.typed(false));
    if (text.starts_with('-'))
        fail({place, what, text + " is negative"});
    fail({place, what, text + " is too large (at most 2147483647)"});
}

scan input::read_int(std::int32_t& value)
{
    // Sentinel scanning: the zero byte kept after the buffer's end stops
    // every loop there, so the common case, a whole number within the
    // buffer, takes one pass without a test of the end at each byte.
    // Anything that reaches the end goes again the careful way.
    const char* p = next_;
    while (is_space(*p))
        ++p;
    const char* const start = p;
    const bool negative = *p == '-';
    p += (*p == '-' || *p == '+') ? 1 : 0;
    if (is_digit(*p)) {
        // Eighteen digits cannot overflow the magnitude; more are rare
        // enough to be judged apart.
        const char* const digits = p;
        std::uint64_t wide = 0;
        do
            wide = wide * 10 + static_cast<std::uint64_t>(*p++ - '0');
        while (is_digit(*p));
        const std::int64_t magnitude = p - digits <= 18
            ? static_cast<std::int64_t>(std::min<std::uint64_t>(wide, saturated))
            : long_magnitude(digits, p);
        if (p != end_) [[likely]] {
            next_ = p;
            begin_token(start);
            return judge(magnitude, negative, value);
        }
    }
    if (p != end_) { // no digit after the sign
        next_ = p;
        begin_token(start);
        return scan::not_a_number;
    }
    next_ = start;
    return read_int_at_the_end(value);
}

std::int64_t input::long_magnitude(const char* digits, const char* end)
{
    std::int64_t magnitude = 0;
    for (; digits < end; ++digits)
        magnitude = std::min(magnitude * 10 + (*digits - '0'), saturated);
    return magnitude;
}

scan input::judge(std::int64_t magnitude, bool negative, std::int32_t& value)
{
    if (magnitude > limit || (magnitude == limit && !negative))
        return scan::out_of_range;
    value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return scan::ok;
}

scan input::read_int_at_the_end(std::int32_t& value)
{
    int c = peek();
    while (is_space(c)) {
        ++next_;
        c = peek();
    }
    if (c < 0) {
        token_ = nullptr;
        return scan::end_of_input;
    }
    begin_token(next_);
    const bool negative = c == '-';
    if (c == '-' || c == '+') {
        ++next_;
        c = peek();
    }
    if (!is_digit(c)) {
        if (c >= 0)
            return scan::not_a_number;
        token_ = nullptr;
        return scan::end_of_input;
    }

    std::int64_t magnitude = 0;
    do {
        magnitude = std::min(magnitude * 10 + (c - '0'), saturated);
        ++next_;
        c = peek();
    } while (is_digit(c));
    return judge(magnitude, negative, value);
}

} // namespace console
