// The orders of a batch that the policies work through: by arrival, by
// burst and by priority, each sorted by the radix sort of sort/.
#pragma once

#include <cstdint>

#include "sched/batch.h"

namespace sched {

// A process with the time, or the priority, that an order sorts by. The
// orders name the process by its id; two owners renumber the processes
// once such an array is sorted and name each by that number instead: sjf
// by its rank among the bursts (sjf.cpp), best_first by its place in the
// ready set's order (best_first.h).
struct timed_id {
    std::int32_t time;
    std::uint32_t process;
};

// The processes in ascending order of their arrival times, of their burst
// times or of their priorities, each with that number and its id; equal
// numbers keep input order.
large_vector<timed_id> by_arrival(const batch& b);
// With `places`, also the place of each process in that order, by id.
large_vector<timed_id> by_burst(const batch& b, large_vector<std::uint32_t>* places = nullptr);
large_vector<timed_id> by_priority(const batch& b, large_vector<std::uint32_t>* places = nullptr);

} // namespace sched
