// The classes of bytes that the readers of numbers, reports and tables of
// answers test, as the C locale has them, without the locale's lookups.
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

inline bool is_letter(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline char to_lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace io
