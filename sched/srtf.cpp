/*
 * Reads a batch, has a best-first policy ranked by remaining time schedule it, and reports it with
 * its slices.
 */
#include "sched/srtf.h"

#include "sched/best_first.h"
#include "sched/timeline.h"

namespace srtf {

void run_batch(io::input& in, io::output& out)
{
    const sched::batch b = sched::read_batch(in, out, false);
    sched::best_first<sched::ranked_by::remaining_time> policy(b, true);
    sched::report_in_passes(out, b, policy, true);
}

} // namespace srtf
