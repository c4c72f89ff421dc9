// What the programs must answer to any input bytes, worked out apart from
// their own code: a reader of decimal integers of its own, the dialogue's
// checks and messages spelled out again, and the literal scheduling loops.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "io/input.h"
#include "tests/oracle/oracle.h"

namespace model {

struct number {
    io::read_result result;
    std::int32_t value = 0;
    // For a message: the line where the number's text starts (or where the
    // input ended), and that text up to the next white space.
    std::size_t line = 1;
    std::string_view text{};
};

// Decimal integers as the "%d" conversion reads them.
class numbers {
public:
    explicit numbers(std::string_view text) : all_(text) {}
    // After `not_a_number` the offending character stays in place; a sign
    // before it is consumed.
    number next();
    // The first word after the numbers read and its line, when anything but
    // white space follows them; its result is `ok`.
    std::optional<number> rest() const;

private:
    std::size_t line_of(std::size_t position) const;

    std::string_view all_;
    std::size_t at_ = 0;
};

// The message for a number that cannot be used as `what`, which must be at
// least 0.
std::string rejection(const number& n, const std::string& what);

// The note that input after a batch of `count` processes, `rest`, is not
// read.
std::string unread_note(const number& rest, std::int32_t count);

// The whole run of `fcfs` (or `sjf` when `shortest_first`) on `input`, as
// program `name`, with stderr in full.
oracle::outcome scheduler(std::string_view input, bool shortest_first, std::string_view name);

// The whole run under `r` of srtf, roundrobin or priority on `input`, as
// program `name`, with stderr in full; nothing when the bursts add up to
// more than `most_work` time units, too many for the unit loop.
std::optional<oracle::outcome> policy(std::string_view input, const oracle::rule& r, std::int64_t most_work,
                                      std::string_view name);

// The whole run of `resize` on `input`, with stderr in full; nothing when a
// count is above `largest_count`, to keep the output small.
std::optional<oracle::outcome> resize(std::string_view input, std::int32_t largest_count);

} // namespace model
