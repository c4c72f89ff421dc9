#include "schedsim/simulator.h"

#include <algorithm>
#include <exception>

#include "batch_format/batch_reading.h"
#include "engine/aging.h"
#include "engine/fair.h"
#include "engine/hrrn.h"
#include "engine/lottery.h"
#include "engine/mlfq.h"
#include "engine/one_processor.h"
#include "engine/policies.h"
#include "engine/stride.h"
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

// mlfq's levels under `o`: as many as --levels, or as --quanta or
// --allotments list, or 3; the quanta 4 at the top and doubling by default,
// the allotments the quanta.
engine::mlfq_levels levels_of(const options& o)
{
    const std::size_t count = o.levels > 0 ? static_cast<std::size_t>(o.levels)
        : o.quanta.size() > 1              ? o.quanta.size()
        : o.allotments.size() > 1          ? o.allotments.size()
                                           : 3;
    const auto at = [](const std::vector<std::int32_t>& list, std::size_t k) {
        return list.size() == 1 ? list.front() : list[k];
    };
    engine::mlfq_levels l;
    for (std::size_t k = 0; k < count; ++k) {
        const std::int64_t q = o.quanta.empty() ? std::int64_t{4} << std::min<std::size_t>(k, 28) : at(o.quanta, k);
        l.quanta.push_back(q);
        l.allotments.push_back(o.allotments.empty() ? q : at(o.allotments, k));
    }
    l.boost = o.boost;
    l.io_resets = o.io_resets;
    return l;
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
        if (o.aging > 0) {
            engine::aging_policy p(w, o.preemptive, o.aging);
            f(p);
            return;
        }
        engine::priority_policy p(w, o.preemptive);
        f(p);
        return;
    }
    case policy::hrrn: {
        engine::hrrn_policy p(w);
        f(p);
        return;
    }
    case policy::lottery: {
        engine::lottery_policy p(w, o.quantum_given ? o.quantum : 1,
                                 o.listed ? engine::lottery_draws(o.draws) : engine::lottery_draws(o.seed));
        f(p);
        return;
    }
    case policy::stride: {
        engine::stride_policy p(w, o.quantum_given ? o.quantum : 1);
        f(p);
        return;
    }
    case policy::mlfq: {
        engine::mlfq_policy p(w, levels_of(o));
        f(p);
        return;
    }
    case policy::fair: {
        engine::fair_policy p(w, o.latency > 0 ? o.latency : engine::fair_latency,
                              o.granularity > 0 ? o.granularity : engine::fair_granularity);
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

// The slices kept a process, at most, from the run of the table, for the
// slices section: 12 bytes each, within the budget of the memory.
constexpr std::size_t slices_kept_most = 2;

// The passes of the report: on one processor with no I/O and no switch,
// the lean loop, on the arrivals in order worked out once for all of them.
class report_passes {
public:
    report_passes(const options& o, const engine::workload& w)
        : o_(o), w_(w), alone_(engine::runs_on_one_processor(w, o.setup))
    {
        if (alone_)
            arrivals_ = engine::arrival_order(w);
    }
    template <class Sink>
    void operator()(Sink& sink) const
    {
        if (!alone_) {
            pass(o_, w_, sink);
            return;
        }
        with_policy(o_, w_, [&](auto& p) {
            engine::one_processor_run run(w_, o_.setup, arrivals_, p, sink);
            run.run();
        });
    }

private:
    const options& o_;
    const engine::workload& w_;
    bool alone_;
    std::vector<engine::arrival> arrivals_;
};

// The run of the table and of the slices at once: the completions to the
// recorder, the slices to the spool.
struct recorded_and_spooled : engine::null_sink {
    recorder& r;
    slice_spool& slices;
    [[gnu::always_inline]] void completed(const engine::completion& c) { r.completed(c); }
    void sliced(const engine::slice& s) { slices.sliced(s); }
};

// The extended report: the table, from a run that tells the slices to a
// spool when one can be made, then the slices and the processors' figures.
template <class Table>
void write_extended(const options& o, const engine::workload& w, const report_passes& passes, io::output& out,
                    const Table& table)
{
    slice_spool spool;
    std::int64_t makespan = 0;
    {
        // The slices need none of it.
        recorder r(w, o.jobs);
        if (spool.spooling()) {
            recorded_and_spooled both{{}, r, spool};
            makespan = table(both, r);
        } else {
            makespan = table(r, r);
        }
    }
    extended_slices slices(out, o.setup.cpus);
    if (spool.finish())
        spool.tell(slices);
    else
        passes(slices);
    slices.finish(makespan);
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
    if (name == "hrrn")
        return policy::hrrn;
    if (name == "stride")
        return policy::stride;
    if (name == "lottery")
        return policy::lottery;
    if (name == "mlfq")
        return policy::mlfq;
    if (name == "fair")
        return policy::fair;
    return policy::none;
}

std::string check(const options& o)
{
    if (o.which == policy::none)
        return "no policy: -a POLICY is needed";
    if (o.aging > 0 && o.which != policy::priority)
        return "--aging: only for priority";
    if ((o.levels > 0 || !o.quanta.empty() || !o.allotments.empty() || o.boost > 0 || o.io_resets) &&
        o.which != policy::mlfq)
        return "--levels, --quanta, --allotments, --boost and --io-resets: only for mlfq";
    if ((o.latency > 0 || o.granularity > 0) && o.which != policy::fair)
        return "--latency and --granularity: only for fair";
    const std::size_t levels = o.levels > 0 ? static_cast<std::size_t>(o.levels)
        : o.quanta.size() > 1               ? o.quanta.size()
                                            : o.allotments.size();
    if (o.quanta.size() > 1 && o.quanta.size() != levels)
        return "--quanta: " + std::to_string(o.quanta.size()) + " quanta for " + std::to_string(levels) + " levels";
    if (o.allotments.size() > 1 && o.allotments.size() != levels)
        return "--allotments: " + std::to_string(o.allotments.size()) + " allotments for " + std::to_string(levels) +
            " levels";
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

    const report_passes passes(o, w);
    // The table and its averages from the run of `sink`, whose completions
    // go to `r`.
    const auto table = [&](auto& sink, recorder& r) {
        passes(sink);
        r.finish();
        sums s(w, r, o.jobs);
        if (s.inexact()) {
            s.restart();
            passes(s);
        }
        write_table(out, w, r, s, priorities && !o.jobs, o.jobs);
        return r.makespan;
    };
    const bool with_slices = o.which == policy::srtf || o.which == policy::rr || o.which == policy::stride ||
        o.which == policy::lottery || o.which == policy::mlfq || o.which == policy::fair ||
        (priorities && o.preemptive);
    if (!extended && !with_slices) {
        recorder r(w, o.jobs);
        table(r, r);
        return;
    }
    if (extended) {
        write_extended(o, w, passes, out, table);
        return;
    }
    if (o.which == policy::rr) {
        // Round robin's slices, five a process at -q 10, come from a run of
        // their own: a slice is a turn of its loop (engine/one_processor.h),
        // which costs less than spooling it. (At 1e5 processes, rr -q 10
        // took 257 million instructions instead of 308 with the spool.)
        recorder r(w, false);
        table(r, r);
    } else {
        keeping_recorder r(w, slices_kept_most * w.size());
        table(r, r);
        if (r.write_slices(out))
            return;
    }
    plain_slices slices(out);
    passes(slices);
    slices.finish();
}

} // namespace schedsim
