// The text of one line of a report, a row of the table or a slice: fields
// that are not negative, as decimal integers joined by tabs, and a newline.
// The writers build each line here; a reader can check its own parsing
// against the same text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "report_format/report_format.h"

namespace report_format {

// Decimal formatting two digits at a time, from a table of the hundred
// pairs "00" to "99".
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

// The most a line of `count` fields takes: ten digits and a tab or the
// newline each.
constexpr std::size_t line_chars(std::size_t count)
{
    return count * 11;
}

// Backward formatting: the line of `fields` is built so that its newline
// is the last byte before `end`, each field two digits at a time, which
// needs no count of digits; returns where the line starts.
template <std::size_t count>
char* put_line_backwards(char* end, const std::array<std::uint32_t, count>& fields)
{
    char* p = end;
    *--p = '\n';
    for (std::size_t i = count; i-- > 0;) {
        p = put_backwards(p, fields[i]);
        if (i > 0)
            *--p = field_separator;
    }
    return p;
}

} // namespace report_format
