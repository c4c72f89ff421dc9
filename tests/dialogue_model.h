// What the programs must answer to any input bytes, worked out apart from
// their own code: a reader of decimal integers of its own, the dialogue's
// checks and messages spelled out again, and the literal scheduling loops.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "console/console.h"
#include "tests/oracle.h"

namespace model {

struct number {
    console::scan result;
    std::int32_t value = 0;
};

// Decimal integers as the "%d" conversion reads them.
class numbers {
public:
    explicit numbers(std::string_view text) : rest_(text) {}
    // After `not_a_number` the offending character stays in place; a sign
    // before it is consumed.
    number next();

private:
    std::string_view rest_;
};

// The whole run of `fcfs` (or `sjf` when `shortest_first`) on `input`, with
// stderr given without the program's name.
oracle::outcome scheduler(std::string_view input, bool shortest_first);

// The whole run of `resize` on `input`, with stderr in full; nothing when a
// count is above `largest_count`, to keep the output small.
std::optional<oracle::outcome> resize(std::string_view input, std::int32_t largest_count);

} // namespace model
