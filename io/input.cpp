#include "io/input.h"

#include <algorithm>
#include <array>
#include <sys/stat.h>
#include <unistd.h>

#include "io/ascii.h"

namespace io {

input::input(int fd, output* tie) : source_(fd), tie_(tie)
{
    begin_ = next_ = end_ = source_.data();
    if (tie == nullptr)
        return;
    const bool typed_at_output = same_terminal(fd, tie->fd());
    typed_at_terminal_ = same_terminal(fd, tie->err_fd());
    if (typed_at_terminal_ && !typed_at_output)
        tie->show_prompts_on_err();
    echoed_by_tie_ = typed_at_output || typed_at_terminal_;
}

input::input(std::string_view memory) : source_(memory)
{
    begin_ = next_ = source_.data();
    end_ = begin_ + source_.size();
}

input::~input()
{
    // Fails harmlessly on a pipe or a terminal, which cannot seek.
    if (source_.fd() >= 0 && next_ != end_)
        ::lseek(source_.fd(), -static_cast<off_t>(end_ - next_), SEEK_CUR);
}

bool input::refill()
{
    if (source_.fd() < 0 || ended_)
        return false;
    if (tie_ != nullptr)
        tie_->flush();
    // The buffer is read into again: keep the start of a number split here.
    const std::size_t carried = carried_.size();
    std::int64_t token_line = token_line_;
    if (token_ != nullptr) {
        if (token_line == 0)
            token_line = line_at(token_);
        const std::size_t room = message::quoted_bytes + 1 - std::min(carried, message::quoted_bytes + 1);
        carried_.append(token_, std::min(room, static_cast<std::size_t>(end_ - token_)));
    }
    const std::int64_t lines = std::count(begin_, end_, '\n');
    // Nothing is kept: the block read replaces the one used up. A read
    // that fails is named with the source, as in "batch.txt: read error: ...".
    std::size_t got = 0;
    try {
        got = source_.read_more(source_.size());
    } catch (const message::failure& problem) {
        message::fail({source_name_, problem.what()});
    }
    // At the end the buffer is left empty: what it held is gone, so the
    // number split here is kept whole in `carried_`, and the last line's
    // end is remembered for `where`.
    if (got == 0) {
        ended_ = true;
        if (end_ != begin_)
            ended_in_newline_ = end_[-1] == '\n';
    }
    lines_before_ += lines;
    begin_ = next_ = source_.data();
    end_ = next_ + got;
    if (echoed_by_tie_ && got > 0)
        tie_->echoed(end_[-1]);
    if (token_ != nullptr) {
        token_ = begin_;
        token_line_ = token_line;
    }
    return got > 0;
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
        const bool final_newline = end_ == begin_ ? ended_in_newline_ : end_[-1] == '\n';
        if (line > 1 && final_newline)
            --line;
    }
    return source_name_ + ":" + std::to_string(line);
}

std::string input::typed_number()
{
    std::string text = carried_;
    if (token_ != nullptr)
        text.append(token_,
                    static_cast<std::size_t>(std::min<std::ptrdiff_t>(next_ - token_, message::quoted_bytes + 1)));
    token_ = nullptr; // what follows is read here, not carried
    return text.substr(0, message::quoted_bytes + 1);
}

std::string input::typed_word()
{
    std::string text = typed_number();
    for (int c = peek(); c >= 0 && !is_space(c) && text.size() <= message::quoted_bytes; c = peek()) {
        text += static_cast<char>(c);
        ++next_;
    }
    return text;
}

void input::ask_again(std::string_view message, std::string_view what)
{
    // A terminal gives a line a read: the rest of it is what the buffer
    // holds up to its newline.
    const char* const newline = std::find(next_, end_, '\n');
    next_ = newline == end_ ? end_ : newline + 1;
    token_ = nullptr;
    tie_->ask_again(message, std::string(what) + " again: ");
}

std::optional<input::unread> input::unread_input() const
{
    unread found{line_at(next_), ""};
    bool started = false;
    // Takes `bytes` in turn; true once the word has ended.
    const auto take = [&](std::string_view bytes) {
        for (const char c : bytes) {
            if (!started && is_space(c)) {
                found.line += c == '\n' ? 1 : 0;
                continue;
            }
            started = true;
            if (is_space(c) || found.word.size() > message::quoted_bytes)
                return true;
            found.word += c;
        }
        return false;
    };
    bool ended = take({next_, static_cast<std::size_t>(end_ - next_)});
    // pread leaves the offset alone, which is just past the buffer's end.
    struct stat status {};
    const int fd = source_.fd();
    if (!ended && !ended_ && fd >= 0 && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        std::array<char, 4096> chunk{};
        for (off_t at = ::lseek(fd, 0, SEEK_CUR); !ended && at >= 0;) {
            const ssize_t got = ::pread(fd, chunk.data(), chunk.size(), at);
            if (got <= 0)
                break;
            ended = take({chunk.data(), static_cast<std::size_t>(got)});
            at += got;
        }
    }
    if (!started)
        return std::nullopt;
    return found;
}

namespace {

// The message for a number `in` just read as `what` that cannot be used.
std::string rejection(input& in, read_result result, std::string_view what)
{
    const std::string place = in.where();
    if (result == read_result::end_of_input)
        return message::joined({place, what, "missing (end of input)"});
    if (result == read_result::not_a_number)
        return message::joined({place, what, message::quoted(in.typed_word()) + " is not a number"});
    const std::string text = message::shortened(in.typed_number());
    if (text.starts_with('-'))
        return message::joined({place, what, text + " is negative"});
    return message::joined({place, what, text + " is too large (at most 2147483647)"});
}

} // namespace

void reject_number(input& in, read_result result, std::string_view what)
{
    throw message::failure(rejection(in, result, what));
}

void reject_or_ask_again(input& in, read_result result, std::string_view what)
{
    if (!in.typed_at_terminal() || result == read_result::end_of_input)
        reject_number(in, result, what);
    in.ask_again(rejection(in, result, what), what);
}

void note_unread(const input& in, output& out, std::string_view count_name, std::int64_t count)
{
    const std::optional<input::unread> rest = in.unread_input();
    if (!rest)
        return;
    out.note(message::joined({in.source_name() + ":" + std::to_string(rest->line),
                              message::quoted(rest->word) + " and what follows not read",
                              "the " + std::string(count_name) + " is " + std::to_string(count)}));
}

read_result input::read_int(std::int32_t& value)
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
            return to_int32(magnitude, negative, value);
        }
    }
    if (p != end_) { // no digit after the sign
        next_ = p;
        begin_token(start);
        return read_result::not_a_number;
    }
    next_ = start;
    return read_int_across_blocks(value);
}

std::int64_t input::long_magnitude(const char* digits, const char* end)
{
    std::int64_t magnitude = 0;
    for (; digits < end; ++digits)
        magnitude = std::min(magnitude * 10 + (*digits - '0'), saturated);
    return magnitude;
}

read_result input::to_int32(std::int64_t magnitude, bool negative, std::int32_t& value)
{
    if (magnitude > limit || (magnitude == limit && !negative))
        return read_result::out_of_range;
    value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return read_result::ok;
}

read_result input::read_int_across_blocks(std::int32_t& value)
{
    int c = peek();
    while (is_space(c)) {
        ++next_;
        c = peek();
    }
    if (c < 0) {
        token_ = nullptr;
        return read_result::end_of_input;
    }
    begin_token(next_);
    const bool negative = c == '-';
    if (c == '-' || c == '+') {
        ++next_;
        c = peek();
    }
    if (!is_digit(c)) {
        if (c >= 0)
            return read_result::not_a_number;
        token_ = nullptr;
        return read_result::end_of_input;
    }

    std::int64_t magnitude = 0;
    do {
        magnitude = std::min(magnitude * 10 + (c - '0'), saturated);
        ++next_;
        c = peek();
    } while (is_digit(c));
    return to_int32(magnitude, negative, value);
}

} // namespace io
