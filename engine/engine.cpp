#include "engine/simulation.h"

#include <array>
#include <string>
#include <utility>

namespace engine {

std::vector<std::uint32_t> arrival_order(const workload& w)
{
    const std::size_t size = w.size();
    std::vector<std::uint32_t> ids(size);
    std::vector<std::uint32_t> spare(size);
    for (std::size_t id = 0; id < size; ++id)
        ids[id] = static_cast<std::uint32_t>(id);
    for (int shift = 0; shift < 32; shift += 16) {
        std::vector<std::uint32_t> starts(std::size_t{1} << 16, 0);
        const auto digit = [&](std::uint32_t id) {
            return static_cast<std::uint32_t>(w.arrival(id)) >> shift & 0xffff;
        };
        for (const std::uint32_t id : ids)
            ++starts[digit(id)];
        if (size == 0 || starts[digit(ids[0])] == size)
            continue; // every time shares the digit
        std::uint32_t sum = 0;
        for (std::uint32_t& s : starts)
            sum += std::exchange(s, sum);
        for (const std::uint32_t id : ids)
            spare[starts[digit(id)]++] = id;
        ids.swap(spare);
    }
    return ids;
}

void reject_late(std::uint32_t id)
{
    message::fail({"process " + std::to_string(id), "completion time exceeds 2147483647"});
}

} // namespace engine
