// The integer fields of a report's rows and slices as the schedulers write
// them: "0", or digits without a leading zero after an optional '-', in 32
// bits, joined by tabs. Two readers that take exactly the same lines and
// give the same values: a plain one, byte by byte, and a vectorised one for
// the millions of lines of a big report, which declines any line it is not
// sure of and leaves it to the plain one.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "io/ascii.h"
#include "report_format/report_format.h"

namespace report_reader::fields {

// One field at `next`, which then moves past it. The byte after the line
// is never a digit (a newline, or the zero after the buffer), so the digits
// need no test of the line's end.
inline bool parse_field(const char*& next, std::int32_t& value)
{
    const bool negative = *next == '-';
    const char* const digits = next + (negative ? 1 : 0);
    // A zero stands alone: "-0" and "007" are not written so.
    if (*digits == '0') {
        if (negative || io::is_digit(digits[1]))
            return false;
        value = 0;
        next = digits + 1;
        return true;
    }
    const char* p = digits;
    std::uint64_t magnitude = 0;
    while (io::is_digit(*p))
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(*p++ - '0');
    // Ten digits fit the magnitude, and more cannot be a time (nor, past
    // nineteen, be judged from it).
    if (p == digits || p - digits > 10)
        return false;
    const std::int64_t signed_value =
        negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    if (signed_value < std::numeric_limits<std::int32_t>::min() ||
        signed_value > std::numeric_limits<std::int32_t>::max())
        return false;
    value = static_cast<std::int32_t>(signed_value);
    next = p;
    return true;
}

// `count` fields joined by tabs at `p`, where the line is sure to end in a
// byte that is neither digit nor tab (its newline, or the zero after the
// buffer): the end of the last, or nothing.
template <std::size_t count>
const char* parse_fields(const char* p, std::array<std::int32_t, count>& values)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0 && *p++ != report_format::field_separator)
            return nullptr;
        if (!parse_field(p, values[i]))
            return nullptr;
    }
    return p;
}

// The bytes the vectorised reader looks at from a line's start: the line
// itself, if it is one it takes, lies within the first 32 bytes for three
// fields and the first 64 for more, and a field is read 8 bytes at a time.
template <std::size_t count>
inline constexpr std::size_t window = (count <= 3 ? 32 : 64) + 8;

#if defined(__SSE2__) && !defined(SCHEDSIM_PORTABLE)

inline constexpr bool vectorised = true;
// A field's first byte is the lowest of a word read from it.
static_assert(std::endian::native == std::endian::little);

// Eight digits to a number in three multiplications (SWAR, as in Lemire's
// "Quickly parsing eight digits"); the twist: a field of `size` digits,
// 1 to 8, is shifted up so that the bytes after it fall out and zeros,
// leading ones, come in. `word` holds the 8 bytes from the field's start.
[[gnu::always_inline]] inline std::uint32_t digits_value(std::uint64_t word, int size)
{
    // Each byte its digit; a borrow from a byte after the field only
    // reaches those after it, which the shift drops.
    word -= 0x3030303030303030;
    word <<= (64 - 8 * size) & 63;
    word = (word * (10 * 256 + 1)) >> 8; // each byte 10 times itself and the next
    constexpr std::uint64_t pairs = 0x000000FF000000FF;
    word = (((word & pairs) * (100 + (1000000ULL << 32))) + (((word >> 16) & pairs) * (1 + (10000ULL << 32)))) >> 32;
    return static_cast<std::uint32_t>(word);
}

[[gnu::always_inline]] inline std::uint64_t eight_bytes(const char* at)
{
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Where in the bytes at `p` the digits and the tabs are (`fields`), and
// the tabs alone, a bit a byte, 16 bytes a chunk.
struct byte_classes {
    std::uint64_t fields = 0, tabs = 0;
};

// Chunk `i`, the bytes from 16 * i, added to `c`.
[[gnu::always_inline]] inline void add_chunk(byte_classes& c, const char* p, std::ptrdiff_t i)
{
    const __m128i nine = _mm_set1_epi8(9);
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    // A digit's distance from '0' is at most 9, taken unsigned.
    const __m128i digit = _mm_cmpeq_epi8(_mm_max_epu8(_mm_sub_epi8(bytes, _mm_set1_epi8('0')), nine), nine);
    const __m128i tab = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(report_format::field_separator));
    const auto bits = [i](__m128i is) {
        return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(is))} << (16 * i);
    };
    c.fields |= bits(_mm_or_si128(digit, tab));
    c.tabs |= bits(tab);
}

// A whole line of `count` fields at `p` and its newline, with `window<count>`
// bytes readable at `p`: the end of the line, past its newline, or nothing
// when the line is not one of the fields as written without a sign, of at
// most ten digits each, within the window (the plain reader then decides).
// The bytes are classified all at once, so the line's end and each field
// are found from bits, without a branch on the digits.
template <std::size_t count>
[[gnu::always_inline]] inline const char* parse_line_vectorised(const char* p, std::array<std::int32_t, count>& values)
{
    static_assert(count >= 2);
    // A slice within two chunks; a row within three mostly, else four.
    byte_classes c;
    constexpr std::ptrdiff_t chunks = count <= 3 ? 2 : 3;
    for (std::ptrdiff_t i = 0; i < chunks; ++i)
        add_chunk(c, p, i);
    constexpr std::uint64_t classified = (std::uint64_t{1} << (16 * chunks)) - 1;
    if constexpr (count > 3)
        if ((~c.fields & classified) == 0)
            add_chunk(c, p, 3);
    // The line is digits and tabs up to its newline, within the window.
    const std::uint64_t other = ~c.fields;
    if (other == 0)
        return nullptr;
    const int size = std::countr_zero(other);
    if (p[size] != '\n' || size >= static_cast<int>(window<count>) - 8)
        return nullptr;
    const std::uint64_t before = (std::uint64_t{1} << size) - 1;
    const std::uint64_t tabs = c.tabs & before;
    const std::uint64_t ends = tabs | (std::uint64_t{1} << size); // the byte after each field
    const std::uint64_t starts = (tabs << 1) | 1; // the first byte of each field
    // No field empty, and `count - 1` tabs: some are left when the lowest
    // `count - 2` are cleared, and one.
    std::uint64_t last_tab = tabs;
    for (std::size_t i = 0; i + 2 < count; ++i)
        last_tab &= last_tab - 1;
    if ((starts & ends) != 0 || last_tab == 0 || (last_tab & (last_tab - 1)) != 0)
        return nullptr;
    std::uint64_t left = ends;
    int start = 0;
#pragma GCC unroll 8
    for (std::size_t i = 0; i < count; ++i) {
        // `left` holds the ends of this field and those after it, so it is
        // not 0, which the builtin need not test.
        const int end = __builtin_ctzll(left);
        left &= left - 1;
        const int digits = end - start;
        const std::uint64_t word = eight_bytes(p + start);
        // A zero stands alone.
        if ((word & 0xFF) == '0' && digits > 1)
            return nullptr;
        if (digits <= 8) [[likely]] {
            values[i] = static_cast<std::int32_t>(digits_value(word, digits));
        } else {
            if (digits > 10)
                return nullptr;
            const std::uint64_t value =
                std::uint64_t{digits_value(word, digits - 8)} * 100000000 + digits_value(eight_bytes(p + end - 8), 8);
            if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
                return nullptr;
            values[i] = static_cast<std::int32_t>(value);
        }
        start = end + 1;
    }
    return p + size + 1;
}

#else

inline constexpr bool vectorised = false;

template <std::size_t count>
const char* parse_line_vectorised(const char*, std::array<std::int32_t, count>&)
{
    return nullptr;
}

#endif

} // namespace report_reader::fields
