#include "engine/simulation.h"

#include "sort/radix.h"

#include <array>
#include <string>
#include <utility>

namespace engine {

std::vector<arrival> arrival_order(const workload& w)
{
    const std::size_t size = w.size();
    // Every digit counted in one pass over the times.
    std::vector<radix::counts> counts(radix::passes);
    for (std::size_t id = 0; id < size; ++id)
        for (int pass = 0; pass < radix::passes; ++pass)
            ++counts[static_cast<std::size_t>(pass)][radix::digit(w.arrival(id), pass)];
    std::vector<arrival> items(size);
    for (std::size_t id = 0; id < size; ++id)
        items[id] = {w.arrival(id), static_cast<std::uint32_t>(id)};
    std::vector<arrival> spare(size);
    for (int pass = 0; pass < radix::passes; ++pass) {
        radix::counts& count = counts[static_cast<std::size_t>(pass)];
        if (size == 0 || count[radix::digit(items[0].at, pass)] == size)
            continue; // every time shares the digit
        radix::to_starts(count);
        for (const arrival& a : items)
            spare[count[radix::digit(a.at, pass)]++] = a;
        items.swap(spare);
    }
    return items;
}

void reject_late(std::uint32_t id)
{
    message::fail({"process " + std::to_string(id), "completion time exceeds 2147483647"});
}

} // namespace engine
