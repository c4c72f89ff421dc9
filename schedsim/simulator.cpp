#include "schedsim/simulator.h"

#include <exception>

#include "batch_format/batch_reading.h"
#include "engine/policies.h"
#include "job_list/job_list.h"
#include "report_format/report_format.h"
#include "schedsim/report.h"
#include "schedsim/story.h"

namespace schedsim {

namespace {

// The batch as its scheduler reads it, with its prompts: pairs, or with
// `priorities` triples.
engine::workload read_batch(io::input& in, io::output& out, bool priorities)
{
    engine::workload w;
    batch_format::read_batch(in, out, priorities, [&](std::int32_t at, std::int32_t bt, std::int32_t pr) {
        w.add(at, bt);
        if (priorities)
            w.set_priority(pr);
    });
    return w;
}

// Calls `f` with a fresh policy of `o`'s for `w`.
template <class F>
void with_policy(const options& o, const engine::workload& w, F&& f)
{
    switch (o.which) {
    case policy::none:
    case policy::fcfs: {
        engine::fcfs_policy p(w);
        f(p);
        return;
    }
    case policy::sjf:
    case policy::srtf: {
        engine::shortest_policy p(w, o.which == policy::srtf);
        f(p);
        return;
    }
    case policy::rr: {
        engine::round_robin_policy p(w, o.quantum);
        f(p);
        return;
    }
    case policy::priority: {
        engine::priority_policy p(w, o.preemptive);
        f(p);
        return;
    }
    }
}

template <class Sink>
void pass(const options& o, const engine::workload& w, Sink& sink)
{
    with_policy(o, w, [&](auto& p) { engine::simulate(w, o.setup, p, sink); });
}

// A story pass, its text written out even when the run is rejected.
template <class Teller>
void tell(const options& o, const engine::workload& w, io::output& out, Teller teller)
{
    try {
        pass(o, w, teller);
    } catch (...) {
        out.flush();
        throw;
    }
    out.flush();
}

} // namespace

policy policy_named(const std::string& name)
{
    if (name == "fcfs")
        return policy::fcfs;
    if (name == "sjf")
        return policy::sjf;
    if (name == "srtf")
        return policy::srtf;
    if (name == "rr")
        return policy::rr;
    if (name == "priority")
        return policy::priority;
    return policy::none;
}

std::string check(const options& o)
{
    if (o.which == policy::none)
        return "no policy: -a POLICY is needed";
    return {};
}

void run(const options& given, io::input& in, io::output& out, const tellers& t)
{
    options o = given;
    o.setup.expired_first = o.preempted_first;
    const bool priorities = o.which == policy::priority;
    const engine::workload w = o.jobs ? job_list::read(in) : read_batch(in, out, priorities);
    const bool extended = o.jobs || o.setup.cpus > 1 || o.setup.switch_cost > 0;

    if (t.story != nullptr)
        tell(o, w, *t.story, story(*t.story, o.setup.cpus > 1));
    if (t.events != nullptr)
        tell(o, w, *t.events, event_lines(*t.events));

    std::int64_t makespan = 0;
    {
        // The slices need none of it.
        recorder r(w, o.jobs);
        pass(o, w, r);
        r.finish();
        sums s(w, r, o.jobs);
        if (s.inexact()) {
            s.restart();
            pass(o, w, s);
        }
        write_table(out, w, r, s, priorities && !o.jobs, o.jobs);
        makespan = r.makespan;
    }
    if (extended) {
        extended_slices slices(out, o.setup.cpus);
        pass(o, w, slices);
        slices.finish(makespan);
        return;
    }
    const bool with_slices = o.which == policy::srtf || o.which == policy::rr || (priorities && o.preemptive);
    if (!with_slices)
        return;
    plain_slices slices(out);
    pass(o, w, slices);
    slices.finish();
}

} // namespace schedsim
