/*
 * Turns a rule into a scheduler's name and a callable with the rule's options bound in, and runs
 * the two on text in memory. The result has the type the oracle returns, so both can be compared
 * field by field.
 */
#include "tests/oracle/programs.h"

#include "sched/priority.h"
#include "sched/roundrobin.h"
#include "sched/srtf.h"

namespace programs {

sched::dialogue dialogue(const oracle::rule& r)
{
    switch (r.which) {
    case oracle::rule::policy::srtf:
        return srtf::run_batch;
    case oracle::rule::policy::roundrobin:
        // The options are captured by value, so the dialogue stays valid after `r` is gone.
        return [o = roundrobin::options{r.quantum, r.preempted_first}](io::input& in, io::output& out) {
            roundrobin::run_batch(in, out, o);
        };
    case oracle::rule::policy::priority:
        return
            [preemptive = r.preemptive](io::input& in, io::output& out) { priority::run_batch(in, out, preemptive); };
    }
    return {};
}

const char* name(const oracle::rule& r)
{
    switch (r.which) {
    case oracle::rule::policy::srtf:
        return "srtf";
    case oracle::rule::policy::roundrobin:
        return "roundrobin";
    case oracle::rule::policy::priority:
        return "priority";
    }
    return "";
}

oracle::outcome run(const oracle::rule& r, std::string_view input)
{
    oracle::outcome got;
    got.status = sched::run_program(name(r), dialogue(r), input, got.out, got.err);
    return got;
}

} // namespace programs
