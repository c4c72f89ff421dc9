/*
 * Computes the output, message and exit status expected for an input. `numbers` is a cursor over
 * the text that classifies one number per call; `scheduler` and `resize` call it in the order of
 * the prompts, gather the text printed so far, and return early with status 1 at the first number
 * they reject. They differ on an unreadable count: `scheduler` rejects it, while `resize` goes on
 * with 0.
 */
#include "tests/dialogue_model.h"

#include <charconv>
#include <string>
#include <vector>

namespace model {

namespace {

constexpr std::string_view white_space = " \t\n\v\f\r";

// False for empty text, which is what ends the digit loop in `next` at the end of the input.
bool starts_with_digit(std::string_view text)
{
    return !text.empty() && text.front() >= '0' && text.front() <= '9';
}

std::string text_of(const number& n)
{
    switch (n.result) {
    case console::scan::ok:
        // Callers ask for the text of an ok number only after finding it below zero.
        return std::to_string(n.value) + " is negative";
    case console::scan::end_of_input:
        return "missing (end of input)";
    case console::scan::not_a_number:
        return "not a number";
    case console::scan::out_of_range:
        return "out of range (-2147483648 to 2147483647)";
    }
    return "";
}

bool usable(const number& n)
{
    return n.result == console::scan::ok && n.value >= 0;
}

} // namespace

number numbers::next()
{
    // When only white space is left the search gives npos, and the minimum then drops all that
    // remains.
    rest_.remove_prefix(std::min(rest_.find_first_not_of(white_space), rest_.size()));
    if (rest_.empty())
        return {console::scan::end_of_input};
    const bool negative = rest_.front() == '-';
    if (rest_.front() == '-' || rest_.front() == '+')
        rest_.remove_prefix(1);
    // A sign with nothing after it counts as the end of the input, not as a bad number.
    if (rest_.empty())
        return {console::scan::end_of_input};
    if (!starts_with_digit(rest_))
        return {console::scan::not_a_number};

    std::size_t length = 0;
    while (starts_with_digit(rest_.substr(length)))
        ++length;
    std::string_view digits = rest_.substr(0, length);
    // The digits are consumed before the range is checked, so the read after an out_of_range one
    // starts behind the whole number.
    rest_.remove_prefix(length);
    // Leading zeros must not count towards the length limit, but one digit has to stay: "009"
    // becomes "9" and "000" becomes "0".
    digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size() - 1));
    // Ten digits are the most a 32-bit value needs, and any ten fit in 64 bits, so from_chars
    // below cannot overflow.
    if (digits.size() > 10)
        return {console::scan::out_of_range};
    std::int64_t magnitude = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    // The sign is applied in 64 bits, so -2147483648 is accepted while 2147483648 is not.
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX)
        return {console::scan::out_of_range};
    return {console::scan::ok, static_cast<std::int32_t>(value)};
}

oracle::outcome scheduler(std::string_view input, bool shortest_first)
{
    numbers in(input);
    std::string out = "Number of processes: ";
    const number count = in.next();
    if (!usable(count))
        return {out, "number of processes: " + text_of(count), 1};
    out += "Arrival time and Burst time:\n";
    std::vector<oracle::arrival> batch;
    for (std::int32_t id = 0; id < count.value; ++id) {
        const std::string where = "process " + std::to_string(id) + ": ";
        const number at = in.next();
        if (!usable(at))
            return {out, where + "arrival time: " + text_of(at), 1};
        const number bt = in.next();
        if (!usable(bt))
            return {out, where + "burst time: " + text_of(bt), 1};
        batch.push_back({at.value, bt.value});
    }
    // The text gathered in `out` serves only the early returns; a complete batch gets the oracle's
    // outcome as it is.
    return shortest_first ? oracle::sjf_run(batch) : oracle::fcfs_run(batch);
}

std::optional<oracle::outcome> resize(std::string_view input, std::int32_t largest_count)
{
    numbers in(input);
    std::string out = "Enter original array size:";
    // A count that cannot be read is 0.
    const auto read = [&](const char* what, std::int32_t& count) -> std::optional<std::string> {
        const number n = in.next();
        count = 0;
        // A missing or non-numeric count passes this test and leaves `count` at 0.
        if ((n.result == console::scan::ok && n.value < 0) || n.result == console::scan::out_of_range)
            return "resize: " + std::string(what) + ": " + text_of(n) + "\n";
        if (n.result == console::scan::ok)
            count = n.value;
        return std::nullopt;
    };

    std::int32_t original = 0;
    if (auto rejected = read("original array size", original))
        return oracle::outcome{out, *rejected, 1};
    // Checked after the rejection, so a negative or out-of-range count still has an outcome, and
    // before the loop that would build the long row.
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
    // With 3 and then 5, indexes 0 to 2 give "100 " and 3 and 4 give "0 ".
    for (std::int32_t i = 0; i < wanted; ++i)
        out += i < original ? "100 " : "0 ";
    return oracle::outcome{out + "\n", "", 0};
}

} // namespace model
