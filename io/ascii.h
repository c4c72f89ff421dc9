// The classes of bytes that the readers of numbers and reports test, as the
// C locale has them, without the locale's lookups.
#pragma once

namespace io {

inline bool is_space(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

inline bool is_digit(int c)
{
    return c >= '0' && c <= '9';
}

} // namespace io
