// Priority scheduling: each process has a priority from 0 to 2147483647,
// the lower number first. Whenever the processor is to be given, the ready
// process of the best priority gets it, ties to the lower id. Without
// preemption it runs to completion; with it, a process that arrives with a
// strictly better priority than the running one's preempts it, and on equal
// priorities the running one keeps the processor. With none ready, the
// processor idles until the next arrival.
#pragma once

#include "io/input.h"
#include "io/output.h"

namespace priority {

// The whole dialogue: reads the batch of triples, writes the table with its
// priorities and the averages, and `preemptive`, the slices.
void run_batch(io::input& in, io::output& out, bool preemptive);

} // namespace priority
