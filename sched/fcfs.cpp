#include "sched/fcfs.h"

#include <algorithm>

namespace fcfs {

int proc_cmp(const void* a, const void* b)
{
    return static_cast<const proc*>(a)->at - static_cast<const proc*>(b)->at;
}

// The processes run in order of arrival; the processor idles until a
// process arrives when it is free before then.
sched::schedule schedule(const sched::batch& b)
{
    // Sorted first, so that the completion times can take the memory the
    // sort is done with.
    sched::large_vector<sched::keyed> runs = sched::by_arrival(b);
    sched::schedule s{sched::large_vector<std::int32_t>(b.size()), std::move(runs)};
    // The processes are visited out of id order: their times are fetched a
    // few turns ahead.
    constexpr std::size_t ahead = sched::prefetch_ahead;
    std::int64_t clock = 0;
    for (std::size_t i = 0; i < s.runs.size(); ++i) {
        if (i + ahead < s.runs.size()) {
            __builtin_prefetch(&b[s.runs[i + ahead].index]);
            __builtin_prefetch(&s.completion[s.runs[i + ahead].index], 1);
        }
        const sched::keyed& next = s.runs[i];
        clock = std::max<std::int64_t>(clock, next.key) + b[next.index].bt;
        s.completion[next.index] = sched::completion_time(clock, next.index);
    }
    return s;
}

} // namespace fcfs
