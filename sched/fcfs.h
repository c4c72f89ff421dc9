// First-come-first-served: processes run one after another in order of
// arrival, each to completion; equal arrivals run in input order.
#pragma once

#include "sched/proc_table.h"

namespace fcfs {

// Compares two `proc`s by arrival time, in the form qsort takes. The
// schedule itself sorts the batch (sched/orders.h).
int proc_cmp(const void* a, const void* b);

sched::completions schedule(const sched::batch& b);

} // namespace fcfs
