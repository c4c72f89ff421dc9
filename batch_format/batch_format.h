// The text of a batch, which batchgen writes and the schedulers read: the
// number of processes on a line, then a line a process with its fields in
// order, "AT BT", or in priority's batch "AT BT PR". Every number is a
// decimal integer from 0 to 2147483647. A reader takes any blanks and line
// ends between the numbers; a writer puts one blank between the fields.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "decimal/decimal.h"

namespace batch_format {

// The largest count, time or priority.
inline constexpr std::int32_t most = 2147483647;

inline constexpr char field_separator = ' ';
inline constexpr char line_end = '\n';

// What each number is, as messages name it.
inline constexpr const char* count_name = "number of processes";
inline constexpr std::array<const char*, 3> field_names = {"arrival time", "burst time", "priority"};

// The fields of a process: 2, or 3 with a priority.
constexpr std::size_t fields(bool with_priorities)
{
    return with_priorities ? 3 : 2;
}

// The most a process's line of `count` fields takes: ten digits and a
// blank or the line end each.
constexpr std::size_t line_chars(std::size_t count)
{
    return count * (decimal::most_digits + 1);
}

// Writes the line of a process's `values` from `at`, line end included,
// and returns its end; inlined, as it is written for every process.
template <std::size_t count>
[[gnu::always_inline]] inline char* put_line(char* at, const std::array<std::uint32_t, count>& values)
{
    static_assert(count == fields(false) || count == fields(true));
    // Written out field by field, which the compiler does not do for a
    // loop over them (batchgen took 8% longer with one).
    at = decimal::put(at, values[0]);
    *at++ = field_separator;
    at = decimal::put(at, values[1]);
    if constexpr (count == 3) {
        *at++ = field_separator;
        at = decimal::put(at, values[2]);
    }
    *at++ = line_end;
    return at;
}

} // namespace batch_format
