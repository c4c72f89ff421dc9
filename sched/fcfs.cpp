#include "sched/fcfs.h"

#include <algorithm>

namespace fcfs {

int proc_cmp(const void* a, const void* b)
{
    return static_cast<const proc*>(a)->at - static_cast<const proc*>(b)->at;
}

// The processes run in order of arrival; the processor idles until a
// process arrives when it is free before then.
sched::completions schedule(const sched::batch& b)
{
    // Sorted first, so that the completion times can take the memory the
    // sort is done with.
    sched::large_vector<sched::timed_id> arrivals = sched::by_arrival(b);
    sched::large_vector<std::int32_t> et(b.size());
    // The processes are visited out of id order: their times are fetched a
    // few turns ahead.
    constexpr std::size_t ahead = sched::prefetch_ahead;
    std::int64_t clock = 0;
    for (std::size_t i = 0; i < arrivals.size(); ++i) {
        if (i + ahead < arrivals.size()) {
            __builtin_prefetch(&b[arrivals[i + ahead].process]);
            __builtin_prefetch(&et[arrivals[i + ahead].process], 1);
        }
        const sched::timed_id& next = arrivals[i];
        clock = std::max<std::int64_t>(clock, next.time) + b[next.process].bt;
        et[next.process] = sched::completion_time(clock, next.process);
    }
    // They complete in the order they arrive.
    return {std::move(et), sched::completion_order(std::move(arrivals))};
}

} // namespace fcfs
