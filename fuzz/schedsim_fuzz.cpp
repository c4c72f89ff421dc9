// schedsim's engine on any bytes, two ways. As a batch, under each policy
// on one processor: exactly the bytes of the dedicated scheduler's dialogue
// (its report, or its message with schedsim's name and its status). As a
// job list: a list that reads and is small enough gives exactly the report
// of the unit-time model, under every policy, the rules drawn from the first
// byte and from the sum of the rest; one that does not read, status 1 and
// one message.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/workload.h"
#include "io/input.h"
#include "io/runner.h"
#include "job_list/job_list.h"
#include "message/message.h"
#include "sched/fcfs.h"
#include "sched/sjf.h"
#include "schedsim/simulator.h"
#include "tests/oracle/programs.h"
#include "tests/oracle/unit_simulation.h"

namespace {

using schedsim::policy;

int simulate(const schedsim::options& o, std::string_view input, std::string& out, std::string& err)
{
    return io::run_in_memory(
        "schedsim", [&](io::input& in, io::output& output) { schedsim::run(o, in, output); }, input, out, err);
}

void same(const oracle::outcome& want, const char* name, const schedsim::options& o, std::string_view input)
{
    std::string out;
    std::string err;
    const int status = simulate(o, input, out, err);
    // Each line's "NAME: " made schedsim's: a note on input after the batch
    // may come before the failure.
    const std::string prefix = std::string(name) + ": ";
    std::string want_err;
    for (std::size_t at = 0; at < want.err.size();) {
        const std::size_t end = std::min(want.err.find('\n', at), want.err.size() - 1) + 1;
        const std::string_view line = std::string_view(want.err).substr(at, end - at);
        want_err +=
            line.starts_with(prefix) ? "schedsim: " + std::string(line.substr(prefix.size())) : std::string(line);
        at = end;
    }
    if (status != want.status || out != want.out || err != want_err)
        std::abort();
}

// The sum of the numbers in `input`, read loosely, at most `most` + 1: a
// bound on the bursts, past which round robin's small quanta would take
// billions of slices.
std::int64_t numbers_sum(std::string_view input, std::int64_t most)
{
    std::int64_t sum = 0;
    std::int64_t number = 0;
    for (const char c : input) {
        if (c >= '0' && c <= '9') {
            number = std::min<std::int64_t>(number * 10 + (c - '0'), most + 1);
            continue;
        }
        sum = std::min(sum + number, most + 1);
        number = 0;
    }
    return std::min(sum + number, most + 1);
}

void against_schedulers(std::string_view input)
{
    schedsim::options o;
    struct scheduler {
        const char* name;
        sched::scheduler schedule;
        policy which;
    };
    for (const auto& [name, schedule, which] :
         {scheduler{"fcfs", fcfs::schedule, policy::fcfs}, scheduler{"sjf", sjf::schedule, policy::sjf}}) {
        oracle::outcome want;
        want.status = sched::run_program(name, schedule, input, want.out, want.err);
        o.which = which;
        same(want, name, o, input);
    }
    using rule = oracle::rule;
    const rule rules[] = {{rule::policy::srtf},
                          {.which = rule::policy::roundrobin, .quantum = 1},
                          {.which = rule::policy::roundrobin, .quantum = 3, .preempted_first = true},
                          {.which = rule::policy::roundrobin, .quantum = 2147483647},
                          {rule::policy::priority},
                          {.which = rule::policy::priority, .preemptive = true}};
    const bool long_bursts = numbers_sum(input, 1000000) > 1000000;
    for (const rule& r : rules) {
        if (long_bursts && r.which == rule::policy::roundrobin && r.quantum < 2147483647)
            continue;
        o.which = r.which == rule::policy::srtf   ? policy::srtf
            : r.which == rule::policy::roundrobin ? policy::rr
                                                  : policy::priority;
        o.quantum = r.quantum;
        o.preempted_first = r.preempted_first;
        o.preemptive = r.preemptive;
        same(programs::run(r, input), programs::name(r), o, input);
    }
}

// The rules of the policies' own numbers, from `extra`: aging, the levels
// of mlfq, fair's latency, and lottery's draws.
void draw_the_rest(unit_simulation::rules& r, std::uint8_t extra)
{
    using policy = unit_simulation::rules::policy;
    if (r.which == policy::priority && (extra & 8) != 0)
        r.aging = 1 + (extra & 3);
    const std::size_t levels = 1 + (extra & 3);
    r.quanta.assign(levels, 0);
    r.allotments.assign(levels, 0);
    for (std::size_t k = 0; k < levels; ++k) {
        r.quanta[k] = 1 + static_cast<int>(((extra >> 2) + k) % 4);
        r.allotments[k] = (extra & 0x10) != 0 ? r.quanta[k] : 1 + static_cast<int>((extra + 3 * k) % 7);
    }
    r.boost = (extra & 0x40) != 0 ? 3 + (extra >> 3 & 7) : 0;
    r.io_resets = (extra & 0x80) != 0;
    r.latency = 1 + (extra & 15);
    r.granularity = 1 + (extra >> 4 & 3);
    // More draws than quanta: each takes at least a unit of the work bound.
    std::uint64_t state = extra + 1;
    r.draws.resize(20100);
    for (unsigned long& d : r.draws) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        d = static_cast<unsigned long>(state >> 33);
    }
}

void against_the_model(std::uint8_t choice, std::string_view input)
{
    unit_simulation::rules r;
    r.which = static_cast<unit_simulation::rules::policy>(choice % 10);
    r.quantum = 1 + (choice >> 3 & 3);
    r.preempted_first = (choice & 0x20) != 0 && r.which == unit_simulation::rules::policy::rr;
    r.preemptive = (choice & 0x20) != 0 && r.which == unit_simulation::rules::policy::priority;
    r.cpus = 1 + (choice >> 6);
    r.switch_cost = choice & 1;
    r.shared_device = (choice & 2) != 0;
    r.back_at_head = (choice & 4) != 0;
    std::uint8_t extra = 0;
    for (const char c : input)
        extra = static_cast<std::uint8_t>(extra + static_cast<std::uint8_t>(c));
    draw_the_rest(r, extra);

    std::vector<unit_simulation::job> jobs;
    long work = 0;
    try {
        io::input in(input);
        const engine::workload w = job_list::read(in);
        for (std::size_t id = 0; id < w.size(); ++id) {
            unit_simulation::job j{w.arrival(id), {}, w.priority(id), w.tickets(id), w.nice(id)};
            for (std::size_t k = 0; k < w.burst_count(id); ++k)
                j.bursts.push_back(w.burst(id, k));
            const auto bursts = static_cast<long>(w.burst_count(id));
            work += w.arrival(id) + w.total_cpu(id) + w.total_io(id) + 2L * r.switch_cost * bursts;
            jobs.push_back(j);
        }
    } catch (const message::failure&) {
        jobs.clear();
        work = -1;
    }
    schedsim::options o;
    const policy policies[] = {policy::fcfs, policy::sjf,    policy::srtf,    policy::rr,   policy::priority,
                               policy::hrrn, policy::stride, policy::lottery, policy::mlfq, policy::fair};
    o.which = policies[static_cast<int>(r.which)];
    o.quantum = r.quantum;
    o.quantum_given = true;
    o.preempted_first = r.preempted_first;
    o.preemptive = r.preemptive;
    o.aging = r.aging;
    o.draws.assign(r.draws.begin(), r.draws.end());
    o.listed = o.which == policy::lottery;
    if (o.which == policy::mlfq) {
        o.levels = static_cast<std::int32_t>(r.quanta.size());
        o.quanta = r.quanta;
        o.allotments = r.allotments;
        o.boost = r.boost;
        o.io_resets = r.io_resets;
    }
    if (o.which == policy::fair) {
        o.latency = r.latency;
        o.granularity = r.granularity;
    }
    o.jobs = true;
    o.setup.cpus = static_cast<std::uint32_t>(r.cpus);
    o.setup.switch_cost = r.switch_cost;
    o.setup.devices = r.shared_device ? engine::io_devices::shared : engine::io_devices::unlimited;
    o.setup.io_back_first = r.back_at_head;
    std::string out;
    std::string err;
    const int status = simulate(o, input, out, err);
    if (work < 0) {
        if (status != 1 || !out.empty() || !err.starts_with("schedsim: ") || err.find('\n') + 1 != err.size())
            std::abort();
        return;
    }
    if (work > 20000 || jobs.empty() || jobs.size() > 64)
        return;
    if (status != 0 || !err.empty() || out != unit_simulation::report(jobs, r))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    against_schedulers(input);
    if (size > 0)
        against_the_model(data[0], input.substr(1));
    return 0;
}
