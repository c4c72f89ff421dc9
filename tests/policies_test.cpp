// srtf, roundrobin and priority against the textbook loop of the oracle,
// which advances one time unit at a time: on random small batches under
// every rule, and on worked cases, each chosen to show one rule, whose
// tables and slices are written out by hand.
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "sched/best_first.h"
#include "sched/timeline.h"
#include "tests/oracle/oracle.h"
#include "tests/oracle/programs.h"
#include "tests/oracle/rounding_batch.h"

namespace oracle {

// A rule shown by its command line: gtest would otherwise print the
// record's bytes, its padding among them, which is never set.
void PrintTo(const rule& r, std::ostream* os)
{
    *os << r.name();
}

} // namespace oracle

namespace {

using oracle::job;
using oracle::rule;
using policy = oracle::rule::policy;

std::string show(const std::vector<job>& batch, const rule& r)
{
    return r.name() + " on:\n" + oracle::batch_text(batch, r.with_priorities());
}

// --- random batches ---

struct shape {
    const char* name;
    int max_count;
    int max_arrival;
    int max_burst;
    int max_priority;
};

// Narrow ranges give ties, simultaneous arrivals and equal priorities, wide
// ones idle gaps; bursts from 0 give zero-length jobs.
constexpr shape shapes[] = {
    {"ties", 8, 3, 3, 1},
    {"zero_bursts", 10, 6, 2, 2},
    {"gaps", 12, 60, 6, 3},
    {"busy", 16, 20, 9, 4},
};

std::vector<job> random_batch(std::mt19937& random, const shape& s)
{
    std::uniform_int_distribution<int> count(0, s.max_count);
    std::uniform_int_distribution<int> at(0, s.max_arrival);
    std::uniform_int_distribution<int> bt(0, s.max_burst);
    std::uniform_int_distribution<int> pr(0, s.max_priority);
    std::vector<job> batch(static_cast<std::size_t>(count(random)));
    for (job& j : batch)
        j = {at(random), bt(random), pr(random)};
    return batch;
}

std::vector<rule> every_rule()
{
    std::vector<rule> rules = {{policy::srtf}, {policy::priority}, {.which = policy::priority, .preemptive = true}};
    for (std::int32_t quantum = 1; quantum <= 5; ++quantum)
        for (const bool preempted_first : {false, true})
            rules.push_back({.which = policy::roundrobin, .quantum = quantum, .preempted_first = preempted_first});
    return rules;
}

class random_preemptive_batches : public testing::TestWithParam<rule> {};

TEST_P(random_preemptive_batches, give_the_tables_and_slices_of_the_unit_loop)
{
    const rule r = GetParam();
    std::mt19937 random(20261222);
    for (const shape& s : shapes) {
        for (int round = 0; round < 1500; ++round) {
            const std::vector<job> batch = random_batch(random, s);
            const oracle::outcome want = oracle::unit_run(batch, r);
            const oracle::outcome got = programs::run(r, oracle::batch_text(batch, r.with_priorities()));
            ASSERT_EQ(got.status, 0) << s.name << ": " << show(batch, r) << got.err;
            ASSERT_EQ(got.out, want.out) << s.name << ": " << show(batch, r);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(every_rule, random_preemptive_batches, testing::ValuesIn(every_rule()),
                         [](const testing::TestParamInfo<rule>& info) {
                             std::string name = info.param.name();
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// --- worked cases ---

struct worked {
    const char* name;
    rule r;
    std::vector<job> batch;
    std::vector<std::vector<int>> rows; // id at bt [pr] et tat wt
    std::string averages; // "TAT\tWT"
    std::vector<std::vector<int>> slices; // id start end
};

void PrintTo(const worked& w, std::ostream* os)
{
    *os << w.name;
}

std::string expected_report(const worked& w)
{
    std::string text = w.r.with_priorities() ? "Number of processes: Arrival time, Burst time and Priority:\n"
                                               "ID\tAT\tBT\tPR\tET\tTAT\tWT\n"
                                             : "Number of processes: Arrival time and Burst time:\n"
                                               "ID\tAT\tBT\tET\tTAT\tWT\n";
    const auto line = [](const std::vector<int>& fields) {
        std::string l;
        for (std::size_t i = 0; i < fields.size(); ++i)
            l += std::to_string(fields[i]) + (i + 1 < fields.size() ? "\t" : "\n");
        return l;
    };
    for (const auto& row : w.rows)
        text += line(row);
    text += (w.r.with_priorities() ? "avg:\t\t\t\t\t" : "avg:\t\t\t\t") + w.averages + "\n";
    if (!w.r.with_slices())
        return text;
    text += "slices:\nID\tSTART\tEND\n";
    for (const auto& slice : w.slices)
        text += line(slice);
    return text;
}

const rule srtf{policy::srtf};
const rule priority{policy::priority};
const rule priority_p{.which = policy::priority, .preemptive = true};
rule rr(std::int32_t quantum, bool preempted_first = false)
{
    return {.which = policy::roundrobin, .quantum = quantum, .preempted_first = preempted_first};
}

const std::vector<worked> worked_cases = {
    // P1 arrives with 4 to run while P0 has 7 left, and takes over; P3's
    // 5 beat P0's 7 at 5; P0 then P2.
    {"srtf_preemption_on_arrival",
     srtf,
     {{0, 8}, {1, 4}, {2, 9}, {3, 5}},
     {{0, 0, 8, 17, 17, 9}, {1, 1, 4, 5, 4, 0}, {2, 2, 9, 26, 24, 15}, {3, 3, 5, 10, 7, 2}},
     "13\t6.5",
     {{0, 0, 1}, {1, 1, 5}, {3, 5, 10}, {0, 10, 17}, {2, 17, 26}}},
    // P1 arrives with 3 when P0 has 3 left: P0 keeps the processor; then P1
    // and P2, both with 3, in id order.
    {"srtf_equal_remaining_times",
     srtf,
     {{0, 4}, {1, 3}, {2, 3}},
     {{0, 0, 4, 4, 4, 0}, {1, 1, 3, 7, 6, 3}, {2, 2, 3, 10, 8, 5}},
     "6\t2.66667",
     {{0, 0, 4}, {1, 4, 7}, {2, 7, 10}}},
    {"srtf_idle_gap",
     srtf,
     {{0, 2}, {5, 1}},
     {{0, 0, 2, 2, 2, 0}, {1, 5, 1, 6, 1, 0}},
     "1.5\t0",
     {{0, 0, 2}, {1, 5, 6}}},
    // A burst of 0 completes as it arrives; P0 goes on.
    {"srtf_zero_burst",
     srtf,
     {{0, 3}, {1, 0}},
     {{0, 0, 3, 3, 3, 0}, {1, 1, 0, 1, 0, 0}},
     "1.5\t0",
     {{0, 0, 1}, {1, 1, 1}, {0, 1, 3}}},
    // A quantum longer than every burst: first come, first served.
    {"roundrobin_long_quantum_is_fcfs",
     rr(10),
     {{0, 5}, {1, 3}, {2, 8}},
     {{0, 0, 5, 5, 5, 0}, {1, 1, 3, 8, 7, 4}, {2, 2, 8, 16, 14, 6}},
     "8.66667\t3.33333",
     {{0, 0, 5}, {1, 5, 8}, {2, 8, 16}}},
    // Two arriving together, in id order, one unit each in turn.
    {"roundrobin_quantum_1",
     rr(1),
     {{0, 3}, {0, 2}},
     {{0, 0, 3, 5, 5, 2}, {1, 0, 2, 4, 4, 2}},
     "4.5\t2",
     {{0, 0, 1}, {1, 1, 2}, {0, 2, 3}, {1, 3, 4}, {0, 4, 5}}},
    // P1 arrives at 2, the instant P0's slice ends: ahead of P0 by default,
    // behind it with --preempted-first.
    {"roundrobin_arrival_as_a_slice_ends",
     rr(2),
     {{0, 4}, {2, 2}},
     {{0, 0, 4, 6, 6, 2}, {1, 2, 2, 4, 2, 0}},
     "4\t1",
     {{0, 0, 2}, {1, 2, 4}, {0, 4, 6}}},
    {"roundrobin_arrival_as_a_slice_ends_preempted_first",
     rr(2, true),
     {{0, 4}, {2, 2}},
     {{0, 0, 4, 4, 4, 0}, {1, 2, 2, 6, 4, 2}},
     "4\t1",
     {{0, 0, 4}, {1, 4, 6}}},
    // Alone, a process goes on from quantum to quantum: one slice.
    {"roundrobin_quantum_ends_with_no_one_waiting",
     rr(2),
     {{0, 7}, {9, 1}},
     {{0, 0, 7, 7, 7, 0}, {1, 9, 1, 10, 1, 0}},
     "4\t0",
     {{0, 0, 7}, {1, 9, 10}}},
    // P1's burst of 0 waits its turn behind nobody: it runs at 2, when
    // P0's slice ends.
    {"roundrobin_zero_burst",
     rr(2),
     {{0, 3}, {1, 0}},
     {{0, 0, 3, 3, 3, 0}, {1, 1, 0, 2, 1, 1}},
     "2\t0.5",
     {{0, 0, 2}, {1, 2, 2}, {0, 2, 3}}},
    // P1 and P2 share the best priority: the lower id first.
    {"priority_ties",
     priority,
     {{0, 2, 1}, {1, 3, 0}, {1, 3, 0}},
     {{0, 0, 2, 1, 2, 2, 0}, {1, 1, 3, 0, 5, 4, 1}, {2, 1, 3, 0, 8, 7, 4}},
     "4.33333\t1.66667",
     {}},
    // Without -p, P0 runs to completion although P1's priority is better.
    {"priority_not_preemptive",
     priority,
     {{0, 4, 2}, {1, 2, 1}},
     {{0, 0, 4, 2, 4, 4, 0}, {1, 1, 2, 1, 6, 5, 3}},
     "4.5\t1.5",
     {}},
    {"priority_preemption_on_arrival",
     priority_p,
     {{0, 4, 2}, {1, 2, 1}},
     {{0, 0, 4, 2, 6, 6, 2}, {1, 1, 2, 1, 3, 2, 0}},
     "4\t1",
     {{0, 0, 1}, {1, 1, 3}, {0, 3, 6}}},
    // An equal priority does not preempt.
    {"priority_equal_priority_keeps_the_processor",
     priority_p,
     {{0, 3, 1}, {1, 2, 1}},
     {{0, 0, 3, 1, 3, 3, 0}, {1, 1, 2, 1, 5, 4, 2}},
     "3.5\t1",
     {{0, 0, 3}, {1, 3, 5}}},
    {"priority_idle_gap",
     priority_p,
     {{3, 1, 5}, {0, 1, 9}},
     {{0, 3, 1, 5, 4, 1, 0}, {1, 0, 1, 9, 1, 1, 0}},
     "1\t0",
     {{1, 0, 1}, {0, 3, 4}}},
    // A burst of 0 with a better priority completes as it arrives; one
    // with a worse priority waits its turn.
    {"priority_zero_bursts",
     priority_p,
     {{0, 3, 1}, {1, 0, 0}, {1, 0, 2}},
     {{0, 0, 3, 1, 3, 3, 0}, {1, 1, 0, 0, 1, 0, 0}, {2, 1, 0, 2, 3, 2, 2}},
     "1.66667\t0.666667",
     {{0, 0, 1}, {1, 1, 1}, {0, 1, 3}, {2, 3, 3}}},
};

class worked_case : public testing::TestWithParam<worked> {};

TEST_P(worked_case, gives_its_table_and_slices)
{
    const worked& w = GetParam();
    const std::string want = expected_report(w);
    EXPECT_EQ(oracle::unit_run(w.batch, w.r).out, want) << "the oracle";
    const oracle::outcome got = programs::run(w.r, oracle::batch_text(w.batch, w.r.with_priorities()));
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(got.out, want) << "the program";
}

INSTANTIATE_TEST_SUITE_P(rules, worked_case, testing::ValuesIn(worked_cases),
                         [](const testing::TestParamInfo<worked>& info) { return std::string(info.param.name); });

// The two rules for an arrival at the instant a slice ends give different
// tables on the same batch.
TEST(roundrobin, the_two_rules_differ_on_an_arrival_as_a_slice_ends)
{
    const std::vector<job> batch = {{0, 4}, {2, 2}};
    const std::string input = oracle::batch_text(batch, false);
    EXPECT_NE(programs::run(rr(2), input).out, programs::run(rr(2, true), input).out);
}

// A quantum longer than every burst gives fcfs's table, on random batches.
TEST(roundrobin, a_quantum_past_every_burst_gives_fcfs_table)
{
    std::mt19937 random(17);
    for (int round = 0; round < 500; ++round) {
        const std::vector<job> batch = random_batch(random, shapes[3]);
        std::vector<oracle::arrival> pairs(batch.size());
        for (std::size_t i = 0; i < batch.size(); ++i)
            pairs[i] = {batch[i].at, batch[i].bt};
        const std::string report = programs::run(rr(100), oracle::batch_text(batch, false)).out;
        ASSERT_EQ(report.substr(0, report.find("slices:\n")), oracle::fcfs_output(pairs)) << show(batch, rr(100));
    }
}

// Past 2^53 the sums depend on the order of the additions, and must be those
// of completion order, which the sums pass runs the policy again to follow:
// in this batch the processes with the lowest ids complete last, and the
// average printed in id order would differ.
TEST(priority_sums, past_2_to_the_53_follow_completion_order)
{
    const oracle::rounding_batch made = oracle::make_rounding_batch(oracle::rounding_shape::behind_one_long_job, true);
    ASSERT_NE(made.completion_order_line, made.id_order_line) << "the order must show in this batch's averages";
    std::string text;
    io::output out(text);
    io::input in(made.text);
    const sched::batch batch = sched::read_batch(in, out, true);
    for (const bool preemptive : {false, true}) {
        text.clear();
        sched::best_first<sched::ranked_by::priority> policy(batch, preemptive);
        sched::report_in_passes(out, batch, policy, false);
        out.flush();
        EXPECT_EQ(text.substr(text.rfind("avg:")), made.completion_order_line) << "preemptive " << preemptive;
    }
}

} // namespace
