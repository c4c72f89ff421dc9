/*
 * Predicts stdout, stderr and exit status for a run on arbitrary input bytes. One reader walks the
 * input with a single position, and each dialogue asks it for numbers in the order the prompts do,
 * adding to the expected stdout as it goes. The first number that cannot be used ends the run with
 * the output so far, a message and status 1. A batch read in full goes to the literal scheduling
 * loops, and leftover input adds a note in front of what they report.
 */
#include "tests/oracle/dialogue_model.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace model {

namespace {

constexpr std::string_view white_space = " \t\n\v\f\r";

bool starts_with_digit(std::string_view text)
{
    return !text.empty() && text.front() >= '0' && text.front() <= '9';
}

bool usable(const number& n)
{
    return n.result == io::read_result::ok && n.value >= 0;
}

// `text` as a message quotes it: at most 24 bytes, cut with "...", each
// byte that is not printable ASCII, and '"' and '\', as \xNN.
std::string quoted(std::string_view text)
{
    constexpr std::size_t shown = 24;
    std::string escaped;
    for (const char c : text.substr(0, shown)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7e || c == '"' || c == '\\') {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            escaped += hex;
        } else {
            escaped += c;
        }
    }
    return "\"" + escaped + (text.size() > shown ? "..." : "") + "\"";
}

// "name: message" lines, as stderr holds them.
std::string line(std::string_view name, std::string_view message)
{
    return std::string(name) + ": " + std::string(message) + "\n";
}

// A rejection: stdout so far, stderr in full and status 1.
oracle::outcome rejected(std::string out, std::string_view name, const std::string& message)
{
    return {std::move(out), line(name, message), 1};
}

// The run of a batch read in full: the note on the input after it, if any,
// before what the run gives.
oracle::outcome after_the_batch(const numbers& in, std::int32_t count, std::string_view name, oracle::outcome run)
{
    // The run's message gets the program's name put before it here; an empty one stays empty, so
    // that no bare name is printed.
    std::string err = run.err.empty() ? "" : line(name, run.err);
    if (const std::optional<number> rest = in.rest())
        err = line(name, unread_note(*rest, count)) + err;
    run.err = err;
    return run;
}

} // namespace

std::size_t numbers::line_of(std::size_t position) const
{
    return 1 +
        static_cast<std::size_t>(std::count(all_.begin(), all_.begin() + static_cast<std::ptrdiff_t>(position), '\n'));
}

number numbers::next()
{
    at_ = std::min(all_.find_first_not_of(white_space, at_), all_.size());
    const std::size_t start = at_;
    // The input ended on its last line; a final newline ends that line.
    const auto ended = [&] {
        std::size_t line = line_of(all_.size());
        if (line > 1 && all_.back() == '\n')
            --line;
        return number{io::read_result::end_of_input, 0, line};
    };
    if (at_ == all_.size())
        return ended();
    const bool negative = all_[at_] == '-';
    if (all_[at_] == '-' || all_[at_] == '+')
        ++at_;
    // A sign with nothing after it counts as the end of the input, not as a bad number.
    if (at_ == all_.size())
        return ended();
    if (!starts_with_digit(all_.substr(at_))) {
        // The quoted word starts at the sign, as in "-x", while `at_` stays on the 'x', so the
        // next call fails at the same place.
        const std::size_t word_end = std::min(all_.find_first_of(white_space, at_), all_.size());
        return {io::read_result::not_a_number, 0, line_of(start), all_.substr(start, word_end - start)};
    }
    std::size_t length = 0;
    while (starts_with_digit(all_.substr(at_ + length)))
        ++length;
    std::string_view digits = all_.substr(at_, length);
    at_ += length;
    const number typed{io::read_result::out_of_range, 0, line_of(start), all_.substr(start, at_ - start)};
    // Leading zeros go before the length is judged, but one digit stays: "000" becomes "0" and
    // "0000000000012" becomes "12".
    digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size() - 1));
    if (digits.size() > 10)
        return typed;
    // At most ten digits are left, so the magnitude fits in 64 bits and the 32-bit range can be
    // checked after the sign is applied. This lets -2147483648 through as a readable number.
    std::int64_t magnitude = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX)
        return typed;
    return {io::read_result::ok, static_cast<std::int32_t>(value), typed.line, typed.text};
}

std::optional<number> numbers::rest() const
{
    // The search starts right where the last number stopped, so after reading 3 from "3abc" the
    // rest is "abc".
    const std::size_t start = all_.find_first_not_of(white_space, at_);
    if (start == std::string_view::npos)
        return std::nullopt;
    const std::size_t end = std::min(all_.find_first_of(white_space, start), all_.size());
    return number{io::read_result::ok, 0, line_of(start), all_.substr(start, end - start)};
}

std::string unread_note(const number& rest, std::int32_t count)
{
    return "stdin:" + std::to_string(rest.line) + ": " + quoted(rest.text) +
        " and what follows not read: the number of processes is " + std::to_string(count);
}

std::string rejection(const number& n, const std::string& what)
{
    const std::string place = "stdin:" + std::to_string(n.line) + ": " + what + ": ";
    constexpr std::size_t shown = 24;
    if (n.result == io::read_result::end_of_input)
        return place + "missing (end of input)";
    std::string text(n.text.substr(0, shown));
    const std::string cut = n.text.size() > shown ? "..." : "";
    if (n.result == io::read_result::not_a_number)
        return place + quoted(n.text) + " is not a number";
    // What is left is either a readable value below 0 or one out of range. The sign typed tells
    // them apart for the message, so a huge negative number is called negative, not too large.
    if (text.front() == '-')
        return place + text + cut + " is negative";
    return place + text + cut + " is too large (at most 2147483647)";
}

oracle::outcome scheduler(std::string_view input, bool shortest_first, std::string_view name)
{
    numbers in(input);
    std::string out = "Number of processes: ";
    const number count = in.next();
    if (!usable(count))
        return rejected(out, name, rejection(count, "number of processes"));
    out += "Arrival time and Burst time:\n";
    std::vector<oracle::arrival> batch;
    for (std::int32_t id = 0; id < count.value; ++id) {
        const std::string where = "process " + std::to_string(id) + ": ";
        // The arguments are read one at a time and checked at once, so the message names the first
        // bad field and nothing after it is consumed.
        const number at = in.next();
        if (!usable(at))
            return rejected(out, name, rejection(at, where + "arrival time"));
        const number bt = in.next();
        if (!usable(bt))
            return rejected(out, name, rejection(bt, where + "burst time"));
        batch.push_back({at.value, bt.value});
    }
    return after_the_batch(in, count.value, name, shortest_first ? oracle::sjf_run(batch) : oracle::fcfs_run(batch));
}

std::optional<oracle::outcome> policy(std::string_view input, const oracle::rule& r, std::int64_t most_work,
                                      std::string_view name)
{
    numbers in(input);
    std::string out = "Number of processes: ";
    const number count = in.next();
    if (!usable(count))
        return rejected(out, name, rejection(count, "number of processes"));
    out += r.with_priorities() ? "Arrival time, Burst time and Priority:\n" : "Arrival time and Burst time:\n";
    std::vector<oracle::job> batch;
    std::int64_t work = 0;
    for (std::int32_t id = 0; id < count.value; ++id) {
        const std::string where = "process " + std::to_string(id) + ": ";
        const number at = in.next();
        if (!usable(at))
            return rejected(out, name, rejection(at, where + "arrival time"));
        const number bt = in.next();
        if (!usable(bt))
            return rejected(out, name, rejection(bt, where + "burst time"));
        // Without priorities nothing is read here, and the job carries priority 0.
        number pr{io::read_result::ok};
        if (r.with_priorities()) {
            pr = in.next();
            if (!usable(pr))
                return rejected(out, name, rejection(pr, where + "priority"));
        }
        batch.push_back({at.value, bt.value, pr.value});
        work += bt.value;
    }
    // Checked after the whole batch is read, so a bad number is still reported when the bursts
    // before it are already too many. The sum is 64 bits wide because two large bursts can pass
    // the 32-bit limit.
    if (work > most_work)
        return std::nullopt;
    return after_the_batch(in, count.value, name, oracle::unit_run(batch, r));
}

std::optional<oracle::outcome> resize(std::string_view input, std::int32_t largest_count)
{
    numbers in(input);
    std::string out = "Enter original array size:";
    // A count that cannot be read is 0.
    const auto read = [&](const char* what, std::int32_t& count) -> std::optional<std::string> {
        const number n = in.next();
        count = 0;
        // Only a readable negative or an out-of-range number is refused. A word leaves the count
        // at 0 and stays unread, so for "x 5" the second question meets the "x" again and both
        // sizes are 0.
        if ((n.result == io::read_result::ok && n.value < 0) || n.result == io::read_result::out_of_range)
            return "resize: " + rejection(n, what) + "\n";
        if (n.result == io::read_result::ok)
            count = n.value;
        return std::nullopt;
    };

    std::int32_t original = 0;
    if (auto rejected = read("original array size", original))
        return oracle::outcome{out, *rejected, 1};
    if (original > largest_count)
        return std::nullopt;
    for (std::int32_t i = 0; i < original; ++i)
        out += "100 ";
    out += "\nEnter new array size: ";
    std::int32_t wanted = 0;
    if (auto rejected = read("new array size", wanted))
        return oracle::outcome{out, *rejected, 1};
    if (wanted > largest_count)
        return std::nullopt;
    // Growing from 2 to 4 gives "100 100 0 0 "; shrinking prints just the first `wanted` elements.
    for (std::int32_t i = 0; i < wanted; ++i)
        out += i < original ? "100 " : "0 ";
    return oracle::outcome{out + "\n", "", 0};
}

} // namespace model
