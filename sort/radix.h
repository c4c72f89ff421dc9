// The digits of the LSD radix sorts of times, shared by the schedulers and
// gantt: 13 bits a digit, so that times below 2^26 take two passes, and
// three digits for the 31 bits of a time that is not negative.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace radix {

inline constexpr int digit_bits = 13;
inline constexpr int passes = 3;
inline constexpr std::size_t values = std::size_t{1} << digit_bits;

// How many times have each value of one digit.
using counts = std::array<std::uint32_t, values>;

inline std::size_t digit(std::int32_t time, int pass)
{
    return (static_cast<std::uint32_t>(time) >> (pass * digit_bits)) & (values - 1);
}

// The counts of a digit made into the place where the first item of each
// value goes (an exclusive prefix sum).
inline void to_starts(counts& count)
{
    std::uint32_t offset = 0;
    for (std::uint32_t& c : count)
        offset += std::exchange(c, offset);
}

} // namespace radix
