// schedsim's engine against the unit-time model of its rules
// (tests/oracle/unit_simulation.h), on thousands of random job lists under
// every policy, with I/O on unlimited devices and on the shared one, back
// at the queue's tail and at its head, on one to three processors, with
// and without a switch cost; and against the schedulers' own dialogues, in
// memory, on thousands of random batches.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/fair.h"
#include "engine/lottery.h"
#include "engine/policies.h"
#include "engine/stride.h"
#include "engine/waiting.h"
#include "engine/workload.h"
#include "io/runner.h"
#include "sched/fcfs.h"
#include "sched/sjf.h"
#include "schedsim/simulator.h"
#include "schedsim/story.h"
#include "tests/oracle/oracle.h"
#include "tests/oracle/programs.h"
#include "tests/oracle/unit_simulation.h"

namespace {

using unit_simulation::job;
using unit_simulation::rules;

schedsim::options options_of(const rules& r)
{
    schedsim::options o;
    const schedsim::policy policies[] = {schedsim::policy::fcfs,   schedsim::policy::sjf,      schedsim::policy::srtf,
                                         schedsim::policy::rr,     schedsim::policy::priority, schedsim::policy::hrrn,
                                         schedsim::policy::stride, schedsim::policy::lottery,  schedsim::policy::mlfq,
                                         schedsim::policy::fair};
    o.which = policies[static_cast<int>(r.which)];
    o.quantum = r.quantum;
    o.quantum_given = true;
    o.aging = r.aging;
    o.draws.assign(r.draws.begin(), r.draws.end());
    o.listed = r.which == rules::policy::lottery;
    o.preempted_first = r.preempted_first;
    o.preemptive = r.preemptive;
    if (r.which == rules::policy::mlfq) {
        o.levels = static_cast<std::int32_t>(r.quanta.size());
        o.quanta = r.quanta;
        o.allotments = r.allotments;
        o.boost = r.boost;
        o.io_resets = r.io_resets;
    }
    if (r.which == rules::policy::fair) {
        o.latency = r.latency;
        o.granularity = r.granularity;
    }
    o.jobs = true;
    o.setup.cpus = static_cast<std::uint32_t>(r.cpus);
    o.setup.switch_cost = r.switch_cost;
    o.setup.devices = r.shared_device ? engine::io_devices::shared : engine::io_devices::unlimited;
    o.setup.io_back_first = r.back_at_head;
    return o;
}

std::string simulated(const std::vector<job>& jobs, const rules& r)
{
    std::string out;
    std::string err;
    const schedsim::options o = options_of(r);
    const int status = io::run_in_memory(
        "schedsim", [&](io::input& in, io::output& output) { schedsim::run(o, in, output); },
        unit_simulation::job_list_text(jobs), out, err);
    EXPECT_EQ(status, 0) << err;
    return out;
}

std::vector<job> random_jobs(std::mt19937& random)
{
    const auto draw = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    std::vector<job> jobs(static_cast<std::size_t>(draw(1, 6)));
    const int span = draw(0, 12);
    for (job& j : jobs) {
        j.at = draw(0, span);
        const int cpu_bursts = draw(1, 3);
        for (int k = 0; k < 2 * cpu_bursts - 1; ++k)
            j.bursts.push_back(draw(1, k % 2 == 0 ? 6 : 8));
        j.pr = draw(0, 3);
        j.tickets = draw(0, 1) == 0 ? 1 : draw(1, 5) * 50;
    }
    return jobs;
}

rules random_rules(std::mt19937& random, rules::policy which)
{
    const auto draw = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    rules r;
    r.which = which;
    r.quantum = draw(1, 4);
    r.preempted_first = which == rules::policy::rr && draw(0, 1) == 1;
    r.preemptive = which == rules::policy::priority && draw(0, 1) == 1;
    r.aging = which == rules::policy::priority && draw(0, 1) == 1 ? draw(1, 4) : 0;
    if (which == rules::policy::lottery)
        for (int k = 0; k < 400; ++k)
            r.draws.push_back(static_cast<unsigned long>(draw(0, 1 << 30)));
    r.cpus = draw(1, 3);
    r.switch_cost = draw(0, 3) == 0 ? 0 : draw(1, 2);
    r.shared_device = draw(0, 1) == 1;
    r.back_at_head = draw(0, 1) == 1;
    return r;
}

std::string described(const rules& r)
{
    std::string text;
    for (const std::string& a : r.arguments())
        text += a + " ";
    return text;
}

// Whether schedsim's engine and the unit model give other reports of the
// jobs under the rules, said as a failure when they do.
int disagrees(const std::vector<job>& jobs, const rules& r)
{
    const std::string want = unit_simulation::report(jobs, r);
    const std::string got = simulated(jobs, r);
    if (got == want)
        return 0;
    ADD_FAILURE() << described(r) << "\n"
                  << unit_simulation::job_list_text(jobs) << "want:\n"
                  << want << "got:\n"
                  << got;
    return 1;
}

TEST(schedsim_engine, agrees_with_the_unit_model_on_random_job_lists)
{
    const rules::policy all[] = {rules::policy::fcfs,   rules::policy::sjf,      rules::policy::srtf,
                                 rules::policy::rr,     rules::policy::priority, rules::policy::hrrn,
                                 rules::policy::stride, rules::policy::lottery};
    std::mt19937 random(26);
    int disagreements = 0;
    for (int round = 0; round < 1500 && disagreements < 3; ++round) {
        for (const rules::policy which : all) {
            const std::vector<job> jobs = random_jobs(random);
            const rules r = random_rules(random, which);
            disagreements += disagrees(jobs, r);
        }
    }
}

// Mlfq's levels and fair's latency drawn, and the nice values, from a
// stream of their own.
TEST(schedsim_engine, agrees_with_the_unit_model_on_mlfq_and_fair)
{
    std::mt19937 random(28);
    const auto draw = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    int disagreements = 0;
    for (int round = 0; round < 2000 && disagreements < 3; ++round) {
        for (const rules::policy which : {rules::policy::mlfq, rules::policy::fair}) {
            std::vector<job> jobs = random_jobs(random);
            for (job& j : jobs)
                j.nice = draw(0, 2) == 0 ? 0 : draw(-20, 19);
            rules r = random_rules(random, which);
            const std::size_t levels = static_cast<std::size_t>(draw(1, 4));
            r.quanta.assign(levels, 0);
            r.allotments.assign(levels, 0);
            for (std::size_t k = 0; k < levels; ++k) {
                r.quanta[k] = draw(1, 4);
                r.allotments[k] = draw(0, 1) == 0 ? r.quanta[k] : draw(1, 9);
            }
            r.boost = draw(0, 2) == 0 ? draw(1, 15) : 0;
            r.io_resets = draw(0, 1) == 1;
            r.latency = draw(1, 16);
            r.granularity = draw(1, 4);
            disagreements += disagrees(jobs, r);
        }
    }
}

// One processor with no I/O and no switch has a loop of its own: every
// policy on it, the jobs of one CPU burst each, mlfq's levels and fair's
// latency drawn as above.
TEST(schedsim_engine, agrees_with_the_unit_model_on_one_processor)
{
    const rules::policy all[] = {rules::policy::fcfs,   rules::policy::sjf,      rules::policy::srtf,
                                 rules::policy::rr,     rules::policy::priority, rules::policy::hrrn,
                                 rules::policy::stride, rules::policy::lottery,  rules::policy::mlfq,
                                 rules::policy::fair};
    std::mt19937 random(29);
    const auto draw = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    int disagreements = 0;
    for (int round = 0; round < 1500 && disagreements < 3; ++round) {
        for (const rules::policy which : all) {
            std::vector<job> jobs = random_jobs(random);
            for (job& j : jobs) {
                j.bursts.resize(1);
                j.nice = draw(0, 2) == 0 ? 0 : draw(-20, 19);
            }
            rules r = random_rules(random, which);
            r.cpus = 1;
            r.switch_cost = 0;
            const std::size_t levels = static_cast<std::size_t>(draw(1, 3));
            r.quanta.assign(levels, 0);
            r.allotments.assign(levels, 0);
            for (std::size_t k = 0; k < levels; ++k) {
                r.quanta[k] = draw(1, 4);
                r.allotments[k] = draw(0, 1) == 0 ? r.quanta[k] : draw(1, 9);
            }
            r.boost = which == rules::policy::mlfq && draw(0, 2) == 0 ? draw(1, 15) : 0;
            r.latency = draw(1, 16);
            r.granularity = draw(1, 4);
            disagreements += disagrees(jobs, r);
        }
    }
}

// Fair's ready queue against an ordered set, under joins that the engine
// makes: at or above the least (a newcomer, one back from its slice on one
// processor), with many ties, and below it (one back from its slice on
// several), across the settling of its buckets, wide virtual runtimes
// among them; and its first n in order, for the story.
TEST(schedsim_engine, fair_queue_takes_the_least_virtual_runtime_then_id)
{
    std::mt19937 random(29);
    const auto draw = [&](std::int64_t low, std::int64_t high) {
        return std::uniform_int_distribution<std::int64_t>(low, high)(random);
    };
    constexpr std::uint32_t ids = 300;
    for (int round = 0; round < 200; ++round) {
        engine::vruntime_queue q(ids);
        std::set<std::pair<std::int64_t, std::uint32_t>> want;
        std::vector<std::uint32_t> out(ids);
        for (std::uint32_t id = 0; id < ids; ++id)
            out[id] = id;
        std::int64_t last = 0;
        const std::int64_t spread = round % 2 == 0 ? 8 : std::int64_t{1} << draw(1, 52);
        for (int step = 0; step < 600; ++step) {
            if (!out.empty() && (want.empty() || draw(0, 2) > 0)) {
                const auto at = static_cast<std::size_t>(draw(0, static_cast<std::int64_t>(out.size()) - 1));
                const std::uint32_t id = out[at];
                out[at] = out.back();
                out.pop_back();
                const std::int64_t least = want.empty() ? last : want.begin()->first;
                const std::int64_t low = draw(0, 4) == 0 ? std::max<std::int64_t>(0, least - spread) : least;
                const std::int64_t v = draw(0, 1) == 0 ? least : draw(low, least + spread);
                q.push({v, {id, static_cast<std::int32_t>(id) + 1, id + 2}});
                want.emplace(v, id);
            } else {
                ASSERT_EQ(q.least().id, want.begin()->second);
                ASSERT_EQ(q.least_vruntime(), want.begin()->first);
                const engine::vruntime_queue::entry e = q.pop();
                ASSERT_EQ(std::make_pair(e.vruntime, e.r.id), *want.begin()) << "round " << round << " step " << step;
                ASSERT_EQ(e.r.left, static_cast<std::int32_t>(e.r.id) + 1);
                last = e.vruntime;
                want.erase(want.begin());
                out.push_back(e.r.id);
            }
            ASSERT_EQ(q.size(), want.size());
        }
        const std::size_t n = want.size() - want.size() / 4;
        std::vector<std::pair<std::int64_t, std::uint32_t>> listed;
        q.first(n, [&](const engine::ready& r, std::int64_t vruntime) { listed.emplace_back(vruntime, r.id); });
        std::vector<std::pair<std::int64_t, std::uint32_t>> in_order(want.begin(), want.end());
        in_order.resize(n);
        EXPECT_EQ(listed, in_order) << "round " << round;
    }
}

// Fair's ready queue in rounds, as one processor drives it: the least taken
// comes back a slice later, mostly the same slice for all, so that a round
// rejoins at one virtual runtime; newcomers join tied at the least, below
// the ties' front, between them and above them, so that the next round has
// ties out of id order; some leave. Against an ordered set.
TEST(schedsim_engine, fair_queue_keeps_its_order_over_rounds_of_slices)
{
    std::mt19937 random(37);
    const auto draw = [&](std::int64_t low, std::int64_t high) {
        return std::uniform_int_distribution<std::int64_t>(low, high)(random);
    };
    constexpr std::uint32_t ids = 400;
    for (int round = 0; round < 60; ++round) {
        engine::vruntime_queue q(ids);
        std::set<std::pair<std::int64_t, std::uint32_t>> want;
        std::vector<std::uint32_t> out(ids);
        for (std::uint32_t id = 0; id < ids; ++id)
            out[id] = id;
        std::shuffle(out.begin(), out.end(), random);
        const std::int64_t slice = draw(1, 12);
        const int odd_slices = round % 3 == 0 ? 0 : static_cast<int>(draw(1, 20)); // in 100
        std::int64_t last = 0;
        for (int step = 0; step < 4000; ++step) {
            if (!out.empty() && (want.empty() || draw(0, 9) < 3)) {
                const std::uint32_t id = out.back();
                out.pop_back();
                const std::int64_t least = want.empty() ? last : want.begin()->first;
                q.push({least, {id, 1, 0}});
                want.emplace(least, id);
                continue;
            }
            ASSERT_EQ(q.least_vruntime(), want.begin()->first) << "round " << round << " step " << step;
            const engine::vruntime_queue::entry e = q.pop();
            ASSERT_EQ(std::make_pair(e.vruntime, e.r.id), *want.begin()) << "round " << round << " step " << step;
            want.erase(want.begin());
            last = e.vruntime;
            if (draw(0, 9) == 0) {
                out.insert(out.begin() + draw(0, static_cast<std::int64_t>(out.size())), e.r.id);
                continue;
            }
            const std::int64_t ran = draw(0, 99) < odd_slices ? draw(1, slice) : slice;
            q.push({e.vruntime + ran, e.r});
            want.emplace(e.vruntime + ran, e.r.id);
            ASSERT_EQ(q.size(), want.size());
        }
    }
}

// The groups of waiting processes against a map of ordered sets: keys
// small, negative and large, groups that empty and open again, many joins
// at one instant with ids falling, queues that wrap and grow; where each
// joins, each group's head, and the first n in order.
TEST(schedsim_engine, waiting_groups_keep_each_group_by_time_then_id)
{
    std::mt19937 random(31);
    const auto draw = [&](std::int64_t low, std::int64_t high) {
        return std::uniform_int_distribution<std::int64_t>(low, high)(random);
    };
    using member = std::pair<std::int64_t, std::uint32_t>; // since, id
    const std::vector<std::int32_t> keys{0, 1, 7, 1023, 1024, 5000, -1, -300, 2147483647};
    for (int round = 0; round < 100; ++round) {
        engine::waiting_groups g;
        std::map<std::int32_t, std::set<member>> want;
        std::size_t count = 0;
        std::int64_t now = 0;
        std::uint32_t next_id = 1000;
        for (int step = 0; step < 800; ++step) {
            if (draw(0, 3) == 0)
                now += draw(1, 3);
            if (count == 0 || draw(0, 9) < (round % 2 == 0 ? 6 : 4)) {
                const std::int32_t key = keys[static_cast<std::size_t>(draw(0, round % 3 == 0 ? 2 : 8))];
                const std::uint32_t id = next_id--; // later joins at an instant have lower ids
                const engine::waiting_groups::joined where =
                    g.join(key, {id, static_cast<std::int32_t>(id) + 1, id + 2}, now);
                const bool alone = want[key].empty();
                want[key].emplace(now, id);
                const bool ahead = want[key].begin()->second == id;
                ASSERT_EQ(where,
                          alone       ? engine::waiting_groups::joined::first
                              : ahead ? engine::waiting_groups::joined::ahead
                                      : engine::waiting_groups::joined::behind);
                ++count;
            } else {
                const auto heads = g.heads();
                const auto slot = static_cast<std::size_t>(draw(0, static_cast<std::int64_t>(heads.size()) - 1));
                const std::int32_t key = heads[slot].key;
                const engine::waiting_process w = g.take(slot);
                ASSERT_EQ(w.key, key);
                ASSERT_EQ(member(w.since, w.r.id), *want[key].begin()) << "round " << round << " step " << step;
                ASSERT_EQ(w.r.left, static_cast<std::int32_t>(w.r.id) + 1);
                ASSERT_EQ(w.r.burst, w.r.id + 2);
                want[key].erase(want[key].begin());
                if (want[key].empty())
                    want.erase(key);
                --count;
            }
            ASSERT_EQ(g.size(), count);
            std::map<std::int32_t, member> heads;
            for (const engine::waiting_process& h : g.heads())
                heads.emplace(h.key, member(h.since, h.r.id));
            std::map<std::int32_t, member> firsts;
            for (const auto& [key, members] : want)
                firsts.emplace(key, *members.begin());
            ASSERT_EQ(heads, firsts) << "round " << round << " step " << step;
        }
        // The first n by since, then id, then key.
        std::vector<std::tuple<std::int64_t, std::uint32_t, std::int32_t>> in_order;
        for (const auto& [key, members] : want)
            for (const member& m : members)
                in_order.emplace_back(m.first, m.second, key);
        std::sort(in_order.begin(), in_order.end());
        in_order.resize(count - count / 3);
        std::vector<std::tuple<std::int64_t, std::uint32_t, std::int32_t>> listed;
        const auto earlier = [](const engine::waiting_process& a, const engine::waiting_process& b) {
            return std::tie(a.since, a.r.id, a.key) < std::tie(b.since, b.r.id, b.key);
        };
        g.first(in_order.size(), earlier,
                [&](const engine::waiting_process& w) { listed.emplace_back(w.since, w.r.id, w.key); });
        EXPECT_EQ(listed, in_order) << "round " << round;
    }
}

// `ids` processes arriving at 0 with a burst of 9, each with the tickets
// `tickets()` gives.
template <class Tickets>
engine::workload with_tickets(std::uint32_t ids, Tickets&& tickets)
{
    engine::workload w;
    for (std::uint32_t id = 0; id < ids; ++id) {
        w.add(0, std::vector<std::int32_t>{9});
        w.set_tickets(tickets());
    }
    return w;
}

// Stride's ready processes against an ordered set of passes and ids, under
// the engine's calls: a newcomer at the least pass, one taken back at the
// end of its quantum a stride on, or stopped and back later at the least,
// several running at once; with equal tickets, where the picks of a pass
// come in id order, and with varied ones; and its first n in order, for
// the story. Some rounds have ids enough for the newcomers' bitmap to
// have three levels.
TEST(schedsim_engine, stride_takes_the_lowest_pass_then_id)
{
    std::mt19937 random(30);
    const auto draw = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int round = 0; round < 200; ++round) {
        const std::uint32_t ids = round % 4 < 2 ? 200 : 9000;
        const engine::workload w = with_tickets(ids, [&] { return round % 2 == 0 ? 4 : draw(1, 100); });
        engine::stride_policy p(w, 1);
        std::set<std::pair<std::int64_t, std::uint32_t>> want;
        std::vector<std::uint32_t> out(ids);
        for (std::uint32_t id = 0; id < ids; ++id)
            out[id] = id;
        std::vector<std::pair<std::uint32_t, std::int64_t>> running; // with the pass each goes on at
        std::int64_t last = 0;
        for (int step = 0; step < 800; ++step) {
            const int choice = draw(0, 5);
            if (choice == 0 && !out.empty()) {
                const auto at = static_cast<std::size_t>(draw(0, static_cast<int>(out.size()) - 1));
                const std::uint32_t id = out[at];
                out[at] = out.back();
                out.pop_back();
                want.emplace(want.empty() ? last : want.begin()->first, id);
                p.join({id, 9, 0}, false);
            } else if (choice <= 2 && !running.empty()) {
                // The oldest taken most often, as with a quantum for all.
                const auto at =
                    static_cast<std::size_t>(draw(0, 3) > 0 ? 0 : draw(0, static_cast<int>(running.size()) - 1));
                const auto [id, pass] = running[at];
                running.erase(running.begin() + static_cast<std::ptrdiff_t>(at));
                if (choice == 1) {
                    p.stopped({id, 0, 0});
                    out.push_back(id);
                } else {
                    want.emplace(pass, id);
                    p.join({id, 5, 0}, false);
                }
            } else if (!want.empty() && running.size() < 4) {
                const auto [pass, id] = *want.begin();
                std::vector<std::string> figure;
                p.first(1, [&](const engine::ready&, const std::string& f) { figure.push_back(f); });
                ASSERT_EQ(figure, std::vector<std::string>{"pass " + std::to_string(pass)}) << "round " << round;
                ASSERT_EQ(p.take().id, id) << "round " << round << " step " << step;
                want.erase(want.begin());
                last = pass;
                running.emplace_back(id, pass + p.stride(id));
            }
            ASSERT_EQ(p.size(), want.size());
        }
        const std::size_t n = want.size() - want.size() / 4;
        std::vector<std::pair<std::int64_t, std::uint32_t>> listed;
        p.first(n, [&](const engine::ready& r, const std::string& f) {
            listed.emplace_back(std::stoll(f.substr(5)), r.id);
        });
        std::vector<std::pair<std::int64_t, std::uint32_t>> in_order(want.begin(), want.end());
        in_order.resize(n);
        EXPECT_EQ(listed, in_order) << "round " << round;
    }
}

// The ready queues of priority and of the shortest time left against an
// ordered set of ranks and ids, joined in no order of id and taken in
// turns: ranks with many ties, in the buckets and past them (up to the
// largest), in runs where buckets empty and fill again; each process with
// its burst and its place; and the first n in order, for the story. Each
// process's time left is its priority, so that both queues take the same.
TEST(schedsim_engine, ranked_queues_take_the_best_rank_then_id)
{
    std::mt19937 random(31);
    const auto draw = [&](std::int32_t low, std::int32_t high) {
        return std::uniform_int_distribution<std::int32_t>(low, high)(random);
    };
    constexpr std::uint32_t ids = 300;
    const std::int32_t highest[] = {3, 99, 5000, 2147483647};
    for (int round = 0; round < 200; ++round) {
        const std::int32_t high = highest[round % 4];
        engine::workload w;
        for (std::uint32_t id = 0; id < ids; ++id) {
            w.add(0, 1);
            w.set_priority(draw(0, 3) == 0 ? draw(4090, 4100) : draw(0, high));
        }
        engine::priority_policy by_priority(w, true);
        engine::shortest_policy by_left(w, true);
        std::set<std::pair<std::int32_t, std::uint32_t>> want;
        std::vector<std::uint32_t> out(ids);
        for (std::uint32_t id = 0; id < ids; ++id)
            out[id] = id;
        const int joins = draw(1, 3); // of 4 steps
        for (int step = 0; step < 900; ++step) {
            if (!out.empty() && (want.empty() || draw(0, 3) < joins)) {
                const auto at = static_cast<std::size_t>(draw(0, static_cast<std::int32_t>(out.size()) - 1));
                const std::uint32_t id = out[at];
                out[at] = out.back();
                out.pop_back();
                want.emplace(w.priority(id), id);
                by_priority.join({id, w.priority(id), id + 2, id + 3}, false);
                by_left.join({id, w.priority(id), id + 2, id + 3}, false);
            } else {
                const std::uint32_t id = want.begin()->second;
                for (auto* q :
                     {static_cast<engine::bucket_queue*>(&by_priority), static_cast<engine::bucket_queue*>(&by_left)}) {
                    ASSERT_EQ(q->peek().id, id) << "round " << round << " step " << step;
                    const engine::ready r = q->take();
                    ASSERT_EQ(r.id, id) << "round " << round << " step " << step;
                    EXPECT_EQ(std::make_tuple(r.left, r.burst, r.place),
                              std::make_tuple(w.priority(id), id + 2, id + 3));
                }
                want.erase(want.begin());
                out.push_back(id);
            }
            ASSERT_EQ(by_priority.size(), want.size());
            ASSERT_EQ(by_left.empty(), want.empty());
            if (step % 50 == 0) {
                std::vector<std::uint32_t> listed;
                by_priority.first(engine::listed_ready, [&](const engine::ready& r) { listed.push_back(r.id); });
                std::vector<std::uint32_t> in_order;
                for (auto i = want.begin(); i != want.end() && in_order.size() < engine::listed_ready; ++i)
                    in_order.push_back(i->second);
                ASSERT_EQ(listed, in_order) << "round " << round << " step " << step;
            }
        }
    }
}

// Lottery's draws against the ready processes in ID order with their
// tickets, over thousands of ids in many blocks, under the engine's calls:
// a newcomer, one taken back at the end of its quantum (the last taken the
// most often, as on one processor), or stopped, several running at once.
// Each winner holds the draw's ticket, modulo those ready, in the ranges in
// ID order, also when one alone is ready; and the story's first n, asked
// for now and then, are the lowest ids with their ranges.
TEST(schedsim_engine, lottery_draws_the_owner_of_the_winning_ticket)
{
    std::mt19937 random(31);
    const auto draw = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    constexpr std::uint32_t ids = 5000;
    for (int round = 0; round < 6; ++round) {
        const engine::workload w = with_tickets(ids, [&] { return round % 2 == 0 ? 3 : draw(1, 1000); });
        std::vector<std::uint64_t> draws(4000);
        for (std::uint64_t& d : draws)
            d = static_cast<std::uint64_t>(draw(0, 1 << 30)) << (round < 4 ? 0 : 30);
        engine::lottery_policy p(w, 1, engine::lottery_draws(draws));
        std::map<std::uint32_t, std::int64_t> want; // the ready, by id, with their tickets
        std::vector<std::uint32_t> out(ids);
        for (std::uint32_t id = 0; id < ids; ++id)
            out[id] = id;
        std::vector<std::uint32_t> running; // the last taken at the back
        std::vector<std::int32_t> left(ids); // the burst left each joined with
        std::int64_t total = 0;
        const auto join = [&](std::uint32_t id) {
            want.emplace(id, w.tickets(id));
            total += w.tickets(id);
            left[id] = draw(1, 100);
            p.join({id, left[id], 0}, false);
        };
        const auto check_first = [&] {
            std::vector<std::string> listed;
            p.first(engine::listed_ready, [&](const engine::ready& r, const std::string& range) {
                listed.push_back(std::to_string(r.id) + " " + range);
            });
            std::vector<std::string> in_order;
            std::int64_t from = 0;
            for (auto at = want.begin(); at != want.end() && in_order.size() < engine::listed_ready; ++at) {
                in_order.push_back(std::to_string(at->first) + " tickets " + std::to_string(from) + "-" +
                                   std::to_string(from + at->second - 1));
                from += at->second;
            }
            EXPECT_EQ(listed, in_order) << "round " << round;
        };
        for (std::size_t taken = 0; taken < draws.size();) {
            const int choice = draw(0, 9);
            if (choice < 3 && !running.empty()) {
                // Back at the end of its quantum, or stopped.
                const std::size_t at = draw(0, 3) > 0 ? running.size() - 1 : 0;
                const std::uint32_t id = running[at];
                running.erase(running.begin() + static_cast<std::ptrdiff_t>(at));
                if (choice < 2)
                    join(id);
                else
                    out.push_back(id);
            } else if (choice < 6 && !out.empty()) {
                const auto at = static_cast<std::size_t>(draw(0, static_cast<int>(out.size()) - 1));
                const std::uint32_t id = out[at];
                out[at] = out.back();
                out.pop_back();
                join(id);
            } else if (choice == 6) {
                check_first();
            } else if (!want.empty() && running.size() < 3) {
                auto ticket = static_cast<std::int64_t>(draws[taken++] % static_cast<std::uint64_t>(total));
                auto owner = want.begin();
                for (; ticket >= owner->second; ++owner)
                    ticket -= owner->second;
                const engine::ready r = p.take();
                ASSERT_EQ(r.id, owner->first) << "round " << round << " draw " << taken;
                ASSERT_EQ(r.left, left[r.id]) << "round " << round << " draw " << taken;
                total -= owner->second;
                running.push_back(owner->first);
                want.erase(owner);
            }
            ASSERT_EQ(p.size(), want.size());
        }
        check_first();
    }
}

// A batch's dialogue under `o`, in memory.
oracle::outcome schedsim_run(const schedsim::options& o, std::string_view input)
{
    oracle::outcome got;
    got.status = io::run_in_memory(
        "schedsim", [&](io::input& in, io::output& output) { schedsim::run(o, in, output); }, input, got.out, got.err);
    return got;
}

TEST(schedsim_engine, reports_random_batches_as_the_schedulers_do)
{
    std::mt19937 random(27);
    const auto draw = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    using rule = oracle::rule;
    int disagreements = 0;
    for (int round = 0; round < 2000 && disagreements < 3; ++round) {
        // Ties of every kind: arrivals together, equal bursts and
        // priorities, bursts of 0.
        std::vector<oracle::job> batch(static_cast<std::size_t>(draw(0, 12)));
        const int span = draw(0, 20);
        for (oracle::job& j : batch)
            j = {draw(0, span), draw(0, 3) == 0 ? 0 : draw(1, 8), draw(0, 3)};
        const std::string pairs = oracle::batch_text(batch, false);
        const std::string triples = oracle::batch_text(batch, true);
        schedsim::options o;
        const auto check = [&](const oracle::outcome& want, const std::string& input, const std::string& what) {
            const oracle::outcome got = schedsim_run(o, input);
            if (got.out != want.out || got.status != want.status) {
                ++disagreements;
                ADD_FAILURE() << what << " on\n" << input << "want:\n" << want.out << "got:\n" << got.out;
            }
        };
        oracle::outcome fcfs;
        fcfs.status = sched::run_program("fcfs", fcfs::schedule, pairs, fcfs.out, fcfs.err);
        o.which = schedsim::policy::fcfs;
        check(fcfs, pairs, "fcfs");
        oracle::outcome sjf;
        sjf.status = sched::run_program("sjf", sjf::schedule, pairs, sjf.out, sjf.err);
        o.which = schedsim::policy::sjf;
        check(sjf, pairs, "sjf");
        const rule r = {.which = static_cast<rule::policy>(draw(0, 2)),
                        .quantum = draw(1, 4),
                        .preempted_first = draw(0, 1) == 1,
                        .preemptive = draw(0, 1) == 1};
        o.which = r.which == rule::policy::srtf   ? schedsim::policy::srtf
            : r.which == rule::policy::roundrobin ? schedsim::policy::rr
                                                  : schedsim::policy::priority;
        o.quantum = r.quantum;
        o.preempted_first = r.preempted_first;
        o.preemptive = r.preemptive;
        const std::string& input = r.with_priorities() ? triples : pairs;
        check(programs::run(r, input), input, r.name());
    }
}

// The slices of the table's run are kept for the slices section while they
// are few a process; past that, they come from a run of their own. Runs on
// both sides of that line: few processes with many slices each, and many
// processes with a slice or two each.
TEST(schedsim_engine, reports_runs_of_many_slices_as_the_schedulers_do)
{
    using rule = oracle::rule;
    struct batch_case {
        const char* what;
        std::vector<oracle::job> batch;
        rule r;
    };
    std::vector<oracle::job> long_bursts;
    long_bursts.reserve(3);
    for (int id = 0; id < 3; ++id)
        long_bursts.push_back({id, 3000 + id, id});
    std::vector<oracle::job> many;
    many.reserve(6000);
    std::mt19937 random(30);
    const auto draw = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int id = 0; id < 6000; ++id)
        many.push_back({draw(0, 300000), draw(0, 100), draw(0, 9)});
    const batch_case cases[] = {
        {"rr -q 1, three bursts of 3000", long_bursts, {.which = rule::policy::roundrobin, .quantum = 1}},
        {"srtf, three bursts of 3000", long_bursts, {.which = rule::policy::srtf}},
        {"rr -q 10, 6000 processes", many, {.which = rule::policy::roundrobin, .quantum = 10}},
        {"rr -q 2, 6000 processes", many, {.which = rule::policy::roundrobin, .quantum = 2}},
        {"srtf, 6000 processes", many, {.which = rule::policy::srtf}},
        {"priority -p, 6000 processes", many, {.which = rule::policy::priority, .preemptive = true}},
    };
    for (const batch_case& c : cases) {
        const std::string input = oracle::batch_text(c.batch, c.r.with_priorities());
        schedsim::options o;
        o.which = c.r.which == rule::policy::srtf   ? schedsim::policy::srtf
            : c.r.which == rule::policy::roundrobin ? schedsim::policy::rr
                                                    : schedsim::policy::priority;
        o.quantum = c.r.quantum;
        o.preemptive = c.r.preemptive;
        const oracle::outcome want = programs::run(c.r, input);
        const oracle::outcome got = schedsim_run(o, input);
        EXPECT_EQ(got.status, want.status) << c.what;
        EXPECT_TRUE(got.out == want.out) << c.what << ": " << got.out.size() << " bytes, want " << want.out.size();
    }
}

// The story's and the events' lines are written in place, in room reserved
// for the longest: lines at their longest (a full ready list of the largest
// ids and bursts, numbers past 32 bits, a reason of any length) come out
// whole, as the same words joined as strings give them.
TEST(schedsim_story, writes_its_longest_lines_whole)
{
    const std::uint32_t id = 4294967294U;
    const std::int32_t left = 2147483647;
    const std::int64_t time = 9223372036854775807;
    engine::event dispatch{time, engine::event_kind::dispatch, id, 1023, left};
    std::string ready = "ready: ";
    std::string listed;
    for (std::size_t i = 0; i < engine::listed_ready; ++i) {
        dispatch.ready.emplace_back(id - static_cast<std::uint32_t>(i), left);
        ready += i > 0 ? ", P" : "P";
        ready += std::to_string(id - i);
        ready += " (burst 2147483647)";
        listed += i > 0 ? "," : "";
        listed += std::to_string(id - i);
    }
    dispatch.ready.emplace_back(0, 0); // past the list's room: left out
    dispatch.ready_count = 4294967296000;
    dispatch.why = std::string(1000, 'w');
    engine::event preempt{-time - 1, engine::event_kind::preempt, id, 1023, -1, id};
    preempt.ready.emplace_back(id, left);
    preempt.rule = "the best priority";

    std::string text;
    {
        io::output out(text);
        schedsim::story teller(out, true);
        teller.told(dispatch);
        teller.told(preempt);
        schedsim::event_lines lines(out);
        lines.told(dispatch);
        out.flush();
    }
    const std::string p = "P4294967294";
    std::string want = "t=9223372036854775807  ";
    want += ready;
    want += ", ... (4294967296000 in all)  -> ";
    want += p;
    want += " runs on CPU 1023: ";
    want += dispatch.why;
    want += "\nt=-9223372036854775808  ";
    want += p;
    want += " (burst 2147483647) preempts ";
    want += p;
    want += " on CPU 1023 (-1 left): the best priority\n";
    want += "schedsim-events\t1\nTIME\tEVENT\tCPU\tID\tVALUE\tOTHER\tREADY\n";
    want += "9223372036854775807\tdispatch\t1023\t4294967294\t2147483647\t-\t";
    want += listed;
    want += ",...\n";
    EXPECT_EQ(text, want);
}

} // namespace
