#include "sched/priority.h"

#include "sched/best_first.h"
#include "sched/timeline.h"

namespace priority {

void run_batch(io::input& in, io::output& out, bool preemptive)
{
    const sched::batch b = sched::read_batch(in, out, true);
    sched::best_first<sched::ranked_by::priority> policy(b, preemptive);
    // Without preemption each process runs in one piece: the table says it
    // all.
    sched::report_in_passes(out, b, policy, preemptive);
}

} // namespace priority
