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
    std::vector<arrival> items(size);
    for (std::size_t id = 0; id < size; ++id) {
        items[id] = {w.arrival(id), static_cast<std::uint32_t>(id), w.burst(id, 0)};
        counts.add(static_cast<std::uint32_t>(w.arrival(id)));
    }
    sort::radix_sort(
        items, [](const arrival& a) { return a.at; }, counts);
    return items;
}

void reject_late(std::uint32_t id)
{
    message::fail({"process " + std::to_string(id), "completion time exceeds 2147483647"});
}

} // namespace engine
