// Round robin: the ready processes wait in one first-in-first-out queue,
// and the one at its head runs for at most a quantum. A process that
// finishes within its slice frees the processor at once; one that does not
// goes to the back of the queue. A process that arrives at the instant a
// slice ends joins the queue ahead of the process that slice preempted, or
// with `preempted_first`, after it. Processes that arrive together join in
// input order. With no one else waiting when its quantum ends, the process
// goes on running. With none ready, the processor idles until the next
// arrival.
#pragma once

#include <cstdint>

#include "io/input.h"
#include "io/output.h"

namespace roundrobin {

inline constexpr std::int32_t default_quantum = 4;

struct options {
    std::int32_t quantum = default_quantum; // 1 to 2147483647
    bool preempted_first = false;
};

// The whole dialogue: reads the batch, writes the table, the averages and
// the slices.
void run_batch(io::input& in, io::output& out, const options& o);

} // namespace roundrobin
