// Batches whose turnaround total passes 2^53 and whose printed average
// tells completion order from id order.
//
// Past 2^53 a double steps by 2, and adding 1 to a sum that is a multiple
// of 4 rounds back to the sum. The batch has a few million processes whose
// turnaround times are even, and then, with the lowest ids, a hundred
// thousand that arrive after all of them and take one unit each, with a
// turnaround of 1. In completion order those ones come last and are all
// lost; in id order they come first and are all kept. The twist: the
// difference is then too small for "%lg" to show unless the average lies
// just under one of its rounding points, so the batch is tuned, by the
// arrival times of a few processes, to put it there.
#pragma once

#include <cstdint>
#include <string>

namespace oracle {

struct rounding_batch {
    std::string text; // the count, then one pair or triple a line
    std::int64_t count = 0;
    double tat_in_completion_order = 0; // the sums as adding them in that order gives them
    double tat_in_id_order = 0;
    double wt = 0; // the same in either order
    std::string completion_order_line; // the averages line of each
    std::string id_order_line;
};

enum class rounding_shape {
    // One long job at 0, then millions of empty ones arriving while it runs,
    // which complete at its end: for every scheduler but srtf, where an
    // empty job preempts at once (roundrobin with a quantum past the job).
    behind_one_long_job,
    // Millions of equal jobs at 0, run one after another: for srtf, whose
    // waits are only behind shorter work (twice the processes).
    equal_jobs,
};

// With priorities: the triples of priority, the long job's priority best.
rounding_batch make_rounding_batch(rounding_shape shape, bool with_priorities);

} // namespace oracle
