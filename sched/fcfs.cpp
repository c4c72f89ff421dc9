#include "sched/fcfs.h"

#include <algorithm>

namespace fcfs {

int proc_cmp(const void* a, const void* b)
{
    return static_cast<const proc*>(a)->at - static_cast<const proc*>(b)->at;
}

// The processor idles until a process arrives when it is free before then.
void schedule(std::span<proc> table, sched::running_sums& sums)
{
    std::int64_t clock = 0;
    for (const std::uint32_t i : sched::order_by(table, &proc::at)) {
        proc& p = table[i];
        clock = sched::complete(p, std::max<std::int64_t>(clock, p.at) + p.bt, sums);
    }
}

} // namespace fcfs
