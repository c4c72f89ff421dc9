#include "engine/simulation.h"

#include <array>
#include <string>
#include <utility>

namespace engine {

std::vector<arrival> arrival_order(const workload& w)
{
    const std::size_t size = w.size();
    std::vector<arrival> items(size);
    std::vector<arrival> spare(size);
    for (std::size_t id = 0; id < size; ++id)
        items[id] = {w.arrival(id), static_cast<std::uint32_t>(id)};
    for (int shift = 0; shift < 32; shift += 16) {
        std::vector<std::uint32_t> starts(std::size_t{1} << 16, 0);
        const auto digit = [shift](const arrival& a) { return static_cast<std::uint32_t>(a.at) >> shift & 0xffff; };
        for (const arrival& a : items)
            ++starts[digit(a)];
        if (size == 0 || starts[digit(items[0])] == size)
            continue; // every time shares the digit
        std::uint32_t sum = 0;
        for (std::uint32_t& s : starts)
            sum += std::exchange(s, sum);
        for (const arrival& a : items)
            spare[starts[digit(a)]++] = a;
        items.swap(spare);
    }
    return items;
}

void reject_late(std::uint32_t id)
{
    message::fail({"process " + std::to_string(id), "completion time exceeds 2147483647"});
}

} // namespace engine
