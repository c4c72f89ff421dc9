// gantt's names for the digits of the radix sort (sort/radix_sort.h), kept
// until its reader sorts its runs with sort::radix_sort. Nothing else uses
// them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sort/radix_sort.h"

namespace radix {

using sort::counts;
using sort::digit_bits;
using sort::passes;
using sort::to_starts;
using sort::values;

inline std::size_t digit(std::int32_t time, int pass)
{
    return sort::digit(static_cast<std::uint32_t>(time), pass);
}

} // namespace radix
