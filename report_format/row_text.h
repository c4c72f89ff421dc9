// The text of one line of a report, a row of the table or a slice: fields
// that are not negative, as decimal integers joined by tabs, and a newline.
// The writers build each line here; a reader can check its own parsing
// against the same text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "decimal/decimal.h"
#include "report_format/report_format.h"

namespace report_format {

// The most a line of `count` fields takes: ten digits and a tab or the
// newline each.
constexpr std::size_t line_chars(std::size_t count)
{
    return count * (decimal::most_digits + 1);
}

// The line of `fields`, built backwards so that its newline is the last
// byte before `end`: a field written from its last digit needs no count
// of its digits. Returns where the line starts.
template <std::size_t count>
char* put_line_backwards(char* end, const std::array<std::uint32_t, count>& fields)
{
    char* p = end;
    *--p = '\n';
    for (std::size_t i = count; i-- > 0;) {
        p = decimal::put_backwards(p, fields[i]);
        if (i > 0)
            *--p = field_separator;
    }
    return p;
}

} // namespace report_format
