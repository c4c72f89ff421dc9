#include "sched/fcfs.h"

#include <algorithm>

namespace fcfs {

int proc_cmp(const void* a, const void* b)
{
    return static_cast<const proc*>(a)->at - static_cast<const proc*>(b)->at;
}

constexpr std::size_t prefetch_distance = 16;

// The processor idles until a process arrives when it is free before then.
void schedule(std::span<proc> table, sched::running_sums& sums)
{
    const std::vector<sched::keyed> arrivals = sched::sort_by(table, &proc::at);
    std::int64_t clock = 0;
    for (std::size_t i = 0; i < arrivals.size(); ++i) {
        // The records are visited out of table order: fetch ahead.
        if (i + prefetch_distance < arrivals.size())
            __builtin_prefetch(&table[arrivals[i + prefetch_distance].index], 1);
        proc& p = table[arrivals[i].index];
        clock = sched::completion_time(std::max<std::int64_t>(clock, p.at) + p.bt, p.id);
        sched::complete(p, static_cast<std::int32_t>(clock), sums);
    }
}

} // namespace fcfs
