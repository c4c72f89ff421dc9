#include "engine/simulation.h"

#include "sort/radix_sort.h"

#include <array>
#include <string>
#include <utility>

namespace engine {

std::vector<arrival> arrival_order(const workload& w)
{
    const std::size_t size = w.size();
    sort::digit_counts counts;
    for (std::size_t id = 0; id < size; ++id)
        counts.add(static_cast<std::uint32_t>(w.arrival(id)));
    // The first pass takes the arrivals from the workload itself: they are
    // not copied out before the sort.
    const auto each = [&](auto&& visit) {
        for (std::size_t id = 0; id < size; ++id)
            visit(arrival{w.arrival(id), static_cast<std::uint32_t>(id), w.burst(id, 0)});
    };
    return sort::radix_sorted<std::vector<arrival>>(
        each, size, [](const arrival& a) { return a.at; }, counts);
}

void reject_late(std::uint32_t id)
{
    message::fail({"process " + std::to_string(id), "completion time exceeds 2147483647"});
}

} // namespace engine
