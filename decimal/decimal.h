// Decimal text of integers that are not negative, two digits at a time
// from a table of the hundred pairs "00" to "99": the lines of the reports
// and of the batches.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace decimal {

// The most digits a 32-bit value has.
inline constexpr std::size_t most_digits = 10;

inline constexpr std::array<char, 200> digit_pairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// Writes `value` so that it ends at `end`, and returns where it starts.
// The last one or two digits are a pair written whole, whose leading '0'
// is then left out for a single digit: no branch on whether the count of
// digits is odd, which varies from field to field.
inline char* put_backwards(char* end, std::uint32_t value)
{
    while (value >= 100) {
        const std::size_t pair = value % 100;
        value /= 100;
        end -= 2;
        std::memcpy(end, &digit_pairs[2 * pair], 2);
    }
    end -= 2;
    std::memcpy(end, &digit_pairs[2 * std::size_t{value}], 2);
    return end + static_cast<int>(value < 10);
}

// Writes `value` from `at` and returns its end: its digits counted first,
// then written from the last, two at a time.
inline char* put(char* at, std::uint32_t value)
{
    int digits = 1;
    for (std::uint64_t power = 10; power <= value; power *= 10)
        ++digits;
    char* const end = at + digits;
    char* p = end;
    while (value >= 100) {
        p -= 2;
        std::memcpy(p, &digit_pairs[std::size_t{2} * (value % 100)], 2);
        value /= 100;
    }
    if (value >= 10) {
        std::memcpy(p - 2, &digit_pairs[std::size_t{2} * value], 2);
    } else {
        *(p - 1) = static_cast<char>('0' + value);
    }
    return end;
}

} // namespace decimal
