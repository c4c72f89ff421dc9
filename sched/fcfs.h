// First-come-first-served: processes run one after another in order of
// arrival, each to completion; equal arrivals run in input order.
#pragma once

#include <span>

#include "sched/proc_table.h"

namespace fcfs {

// qsort comparator: ascending arrival time.
int proc_cmp(const void* a, const void* b);

void schedule(std::span<proc> table, sched::running_sums& sums);

} // namespace fcfs
