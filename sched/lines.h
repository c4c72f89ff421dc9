// Writing one line of a report, a row of the table or a slice, as a block
// copy of its text built backwards (report_format/row_text.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "io/output.h"
#include "report_format/row_text.h"

namespace sched {

namespace detail {

// Copies `size` bytes, from 4 to 96, as the first and the last block of
// a fixed size that covers them (a middle one too past 64): the compiler
// turns each into a vector move, where a copy of any size is a call.
template <std::size_t block>
void copy_ends(char* to, const char* from, std::size_t size)
{
    std::memcpy(to, from, block);
    std::memcpy(to + size - block, from + size - block, block);
}

inline void copy_line(char* to, const char* from, std::size_t size)
{
    if (size <= 8) [[unlikely]] {
        copy_ends<4>(to, from, size);
    } else if (size <= 16) {
        copy_ends<8>(to, from, size);
    } else if (size <= 32) {
        copy_ends<16>(to, from, size);
    } else {
        copy_ends<32>(to, from, size);
        if (size > 64)
            std::memcpy(to + 32, from + 32, 32);
    }
}

} // namespace detail

// Writes the line of `fields`, none negative; inlined, as it is written
// for every row and every slice.
template <std::size_t count>
[[gnu::always_inline]] inline void write_line(io::output& out, const std::array<std::uint32_t, count>& fields)
{
    constexpr std::size_t most = report_format::line_chars(count);
    static_assert(count >= 2 && most <= 96, "a line shorter or longer than copy_line copies");
    std::array<char, most> text; // NOLINT(cppcoreguidelines-pro-type-member-init): written before it is read
    char* const end = text.data() + text.size();
    const char* const start = report_format::put_line_backwards(end, fields);
    const auto size = static_cast<std::size_t>(end - start);
    char* room = out.reserve<most>();
    detail::copy_line(room, start, size);
    out.commit(room + size);
}

} // namespace sched
