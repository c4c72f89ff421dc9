// Preemptive shortest-remaining-time-first: whenever the processor is to
// be given, the ready process with the least time left to run gets it,
// ties to the lower id; a process that arrives with strictly less time to
// run than the running one has left preempts it, and on equal times the
// running one keeps the processor. With none ready, the processor idles
// until the next arrival.
#pragma once

#include "io/input.h"
#include "io/output.h"

namespace srtf {

// The whole dialogue: reads the batch, writes the table, the averages and
// the slices.
void run_batch(io::input& in, io::output& out);

} // namespace srtf
