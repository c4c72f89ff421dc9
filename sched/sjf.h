// Non-preemptive shortest-job-first: whenever the processor is free, the
// shortest of the processes that have arrived runs to completion; equal
// bursts run in input order. With none arrived, the processor idles until
// the next arrival.
#pragma once

#include "sched/proc_table.h"

namespace sjf {

// Compares two `proc`s by burst time, in the form qsort takes. The
// schedule itself sorts the batch (sched/orders.h).
int proc_cmp(const void* a, const void* b);

sched::completions schedule(const sched::batch& b);

} // namespace sjf
