// Every scheduler as built, on batches whose turnaround total passes 2^53
// and whose processes with the lowest ids complete last: the averages it
// prints are those of adding the times up in order of completion, which
// in id order would print otherwise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/child.h"
#include "tests/oracle/rounding_batch.h"

namespace {

using oracle::rounding_shape;

struct command {
    const char* name;
    const char* path;
    std::vector<std::string> arguments;
    rounding_shape shape;
    bool with_priorities;
};

void PrintTo(const command& c, std::ostream* os)
{
    *os << c.name;
}

// srtf's waits are only behind shorter work, so it gets the batch of equal
// jobs; roundrobin, a quantum past the long job.
const command commands[] = {
    {"fcfs", FCFS_PATH, {}, rounding_shape::behind_one_long_job, false},
    {"sjf", SJF_PATH, {}, rounding_shape::behind_one_long_job, false},
    {"srtf", SRTF_PATH, {}, rounding_shape::equal_jobs, false},
    {"roundrobin", ROUNDROBIN_PATH, {"-q", "2147483647"}, rounding_shape::behind_one_long_job, false},
    {"priority", PRIORITY_PATH, {}, rounding_shape::behind_one_long_job, true},
    {"priority_p", PRIORITY_PATH, {"-p"}, rounding_shape::behind_one_long_job, true},
};

class past_2_to_the_53 : public testing::TestWithParam<command> {};

TEST_P(past_2_to_the_53, the_averages_follow_completion_order)
{
    const command& c = GetParam();
    const oracle::rounding_batch made = oracle::make_rounding_batch(c.shape, c.with_priorities);
    ASSERT_NE(made.completion_order_line, made.id_order_line) << "the order must show in this batch's averages";
    const testing_child::outcome run = testing_child::run(c.path, made.text, {.arguments = c.arguments});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::size_t line = run.out.find("\navg:");
    ASSERT_NE(line, std::string::npos);
    EXPECT_EQ(run.out.substr(line + 1, run.out.find('\n', line + 1) - line), made.completion_order_line);
}

INSTANTIATE_TEST_SUITE_P(sums, past_2_to_the_53, testing::ValuesIn(commands),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
