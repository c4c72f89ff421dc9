// The schedulers against the literal loops, over many random batches.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "sched/dialogue.h"
#include "sched/fcfs.h"
#include "sched/sjf.h"
#include "sched/sums.h"
#include "tests/oracle/oracle.h"
#include "tests/oracle/rounding_batch.h"

namespace {

using oracle::arrival;

struct shape {
    const char* name;
    int max_count;
    int max_arrival;
    int max_burst;
};

// Narrow ranges give ties and simultaneous arrivals, wide ones idle gaps;
// bursts from 0 give zero-length jobs.
constexpr shape shapes[] = {
    {"ties", 12, 3, 3},
    {"gaps", 30, 1000, 10},
    {"all_at_zero", 30, 0, 20},
    {"busy", 60, 50, 30},
    {"wide_times", 40, 2'000'000'000, 100},
};

std::vector<arrival> random_batch(std::mt19937& random, const shape& s)
{
    std::uniform_int_distribution<int> count(0, s.max_count);
    std::uniform_int_distribution<int> at(0, s.max_arrival);
    std::uniform_int_distribution<int> bt(0, s.max_burst);
    std::vector<arrival> batch(static_cast<std::size_t>(count(random)));
    for (arrival& a : batch)
        a = {at(random), bt(random)};
    return batch;
}

struct policy {
    const char* name;
    sched::scheduler schedule;
    std::string (*expected)(std::span<const arrival>);
};

constexpr policy policies[] = {
    {"fcfs", fcfs::schedule, oracle::fcfs_output},
    {"sjf", sjf::schedule, oracle::sjf_output},
};

// Rows from the shortest, six one-digit fields, to five of ten digits: the
// lengths the row formatter copies out in blocks of 8, 16 and 32 bytes.
TEST(schedulers, rows_of_every_width)
{
    std::vector<arrival> batch;
    for (std::int32_t at = 1; at < 1'000'000'000; at *= 10)
        for (const std::int32_t bt : {0, 9, 99999, 99999999})
            batch.push_back({at - 1, bt});
    batch.push_back({2'147'483'647, 0});
    const std::string input = oracle::batch_text(batch);
    for (const policy& p : policies) {
        std::string out;
        std::string err;
        ASSERT_EQ(sched::run_program(p.name, p.schedule, input, out, err), 0) << err;
        EXPECT_EQ(out, p.expected(batch)) << p.name;
    }
}

void PrintTo(const shape& s, std::ostream* os)
{
    *os << s.name;
}

class random_batches : public ::testing::TestWithParam<shape> {};

// Each shape from the same seed, so that one can be run alone.
TEST_P(random_batches, match_the_literal_loops)
{
    const shape& s = GetParam();
    std::mt19937 random(20261222);
    for (int round = 0; round < 2000; ++round) {
        const std::vector<arrival> batch = random_batch(random, s);
        const std::string input = oracle::batch_text(batch);
        for (const policy& p : policies) {
            std::string out;
            std::string err;
            const int status = sched::run_program(p.name, p.schedule, input, out, err);
            ASSERT_EQ(status, 0) << p.name << " " << s.name << ":\n" << input << err;
            ASSERT_EQ(out, p.expected(batch)) << p.name << " " << s.name << ":\n" << input;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(schedulers, random_batches, ::testing::ValuesIn(shapes),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// The comparators of the table against the order each names, on pairs of
// rows that tie, differ by one and lie at the ends of the range.
TEST(comparators, order_by_the_field_each_names)
{
    struct comparator {
        const char* name;
        int (*compare)(const void*, const void*);
        std::int32_t proc::*field;
    };
    const comparator comparators[] = {
        {"proc_cmp_id", proc_cmp_id, &proc::id},
        {"fcfs::proc_cmp", fcfs::proc_cmp, &proc::at},
        {"sjf::proc_cmp", sjf::proc_cmp, &proc::bt},
    };
    const std::int32_t values[] = {0, 1, 2, 1'000'000, 2'147'483'646, 2'147'483'647};
    for (const comparator& c : comparators)
        for (const std::int32_t a : values)
            for (const std::int32_t b : values) {
                // The other fields in the opposite order, so that a
                // comparator of the wrong field shows.
                proc first{b, b, b, 0, 0, 0};
                proc second{a, a, a, 0, 0, 0};
                first.*c.field = a;
                second.*c.field = b;
                const int sign = (c.compare(&first, &second) > 0) - (c.compare(&first, &second) < 0);
                EXPECT_EQ(sign, (a > b) - (a < b)) << c.name << " of " << a << " and " << b;
            }
}

// Past 2^53 a double cannot hold every whole number, so the sums depend on
// the order of the additions, and must be those of completion order. In
// this batch the processes with the lowest ids complete last, and adding
// them up in id order gives other bits.
TEST(sjf_sums, past_2_to_the_53_follow_completion_order)
{
    const oracle::rounding_batch made = oracle::make_rounding_batch(oracle::rounding_shape::behind_one_long_job, false);
    ASSERT_NE(made.tat_in_completion_order, made.tat_in_id_order) << "the order must matter for this batch";
    std::string prompts;
    io::output out(prompts);
    io::input in(made.text);
    const sched::batch batch = sched::read_batch(in, out, false);
    for (const sched::scheduler schedule : {fcfs::schedule, sjf::schedule}) {
        const sched::running_sums sums = sched::sums_in_completion_order(batch, schedule(batch));
        EXPECT_EQ(sums.tat, made.tat_in_completion_order);
        EXPECT_EQ(sums.wt, made.wt);
    }
}

// The batch's arena grows a chunk at a time: the ids on both sides of a
// chunk's edge keep their times, and the sorts see every one.
TEST(batch, keeps_every_pair_across_chunk_edges)
{
    constexpr std::size_t size = 2 * sched::batch::chunk_size + 3;
    sched::batch batch;
    for (std::size_t id = 0; id < size; ++id)
        batch.push_back({static_cast<std::int32_t>(size - id), static_cast<std::int32_t>(id % 7)});
    ASSERT_EQ(batch.size(), size);
    for (const std::size_t id : {sched::batch::chunk_size - 1, sched::batch::chunk_size, size - 1})
        EXPECT_EQ(batch[id].at, static_cast<std::int32_t>(size - id));
    const auto arrivals = sched::by_arrival(batch);
    ASSERT_EQ(arrivals.size(), size);
    for (std::size_t i = 0; i < size; ++i)
        ASSERT_EQ(arrivals[i].process, size - 1 - i);
}

} // namespace
