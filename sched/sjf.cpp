#include "sched/sjf.h"

#include <functional>
#include <queue>

namespace sjf {

int proc_cmp(const void* a, const void* b)
{
    return static_cast<const proc*>(a)->bt - static_cast<const proc*>(b)->bt;
}

// The ready queue holds the arrived processes keyed on (burst, id), so its
// smallest entry is the shortest ready job, the earliest in input order among
// equal bursts. Processes join it in order of arrival as the clock passes
// their arrival time: each decision costs O(log n) instead of a scan of the
// whole table.
void schedule(std::span<proc> table, sched::running_sums& sums)
{
    const auto ready_key = [](const proc& p) {
        return (std::uint64_t{static_cast<std::uint32_t>(p.bt)} << 32) | static_cast<std::uint32_t>(p.id);
    };
    std::priority_queue<std::uint64_t, std::vector<std::uint64_t>, std::greater<>> ready;
    const std::vector<std::uint32_t> arrivals = sched::order_by(table, &proc::at);
    auto next = arrivals.begin();
    std::int64_t clock = 0;
    while (next != arrivals.end() || !ready.empty()) {
        for (; next != arrivals.end() && table[*next].at <= clock; ++next)
            ready.push(ready_key(table[*next]));
        if (ready.empty()) {
            clock = table[*next].at; // idle until the next arrival
            continue;
        }
        proc& p = table[static_cast<std::uint32_t>(ready.top())];
        ready.pop();
        clock = sched::complete(p, clock + p.bt, sums);
    }
}

} // namespace sjf
