// The scheduling loops exactly as first written: a stable sort of the table
// by the policy's order, compared here and not by the programs' own
// comparators, then a walk over it, quadratic for `sjf`. The programs must
// give the same bytes for every batch.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace oracle {

struct arrival {
    std::int32_t at;
    std::int32_t bt;
};

// The batch as a user types it: the count, then one pair a line.
std::string batch_text(std::span<const arrival> batch);

// What a run on `batch_text(batch)` gives: stdout, and for a batch whose
// clock would pass 2147483647 the rejection on stderr (without the
// program's name) with status 1.
struct outcome {
    std::string out;
    std::string err;
    int status = 0;
};

outcome fcfs_run(std::span<const arrival> batch);
outcome sjf_run(std::span<const arrival> batch);

// The stdout alone.
inline std::string fcfs_output(std::span<const arrival> batch)
{
    return fcfs_run(batch).out;
}
inline std::string sjf_output(std::span<const arrival> batch)
{
    return sjf_run(batch).out;
}

// A process of srtf, roundrobin or priority: its priority is read by
// priority alone.
struct job {
    std::int32_t at;
    std::int32_t bt;
    std::int32_t pr = 0;
};

// A preemptive schedule or priority's, with its options.
struct rule {
    enum class policy { srtf, roundrobin, priority };
    policy which = policy::srtf;
    std::int32_t quantum = 4; // roundrobin's
    bool preempted_first = false; // roundrobin's
    bool preemptive = false; // priority's

    bool with_priorities() const { return which == policy::priority; }
    bool with_slices() const { return which != policy::priority || preemptive; }
    // As the rule's program is named on a command line, for messages.
    std::string name() const;
};

// The batch as a user types it: the count, then one pair, or one triple
// when `with_priorities`, a line.
std::string batch_text(std::span<const job> batch, bool with_priorities);

// What a run under `r` on `batch_text(batch, r.with_priorities())` gives,
// worked out by the textbook loop that advances the clock one time unit at
// a time (jumping only over idle stretches, where nothing happens): the
// processor is given at every instant anew, and the slices are the units
// each process ran, joined. Meant for small batches.
outcome unit_run(std::span<const job> batch, const rule& r);

} // namespace oracle
