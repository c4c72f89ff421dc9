// Every scheduler as built, on batches whose turnaround total passes 2^53
// and whose processes with the lowest ids complete last: the averages it
// prints are those of adding the times up in order of completion, which
// in id order would print otherwise. gantt and the model of a report take
// those reports, with and without slices, and refuse them with the
// averages of id order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/child.h"
#include "tests/oracle/report_model.h"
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

// Where the averages line of `report` starts.
std::size_t averages_at(std::string_view report)
{
    return report.find("\navg:") + 1;
}

struct written {
    const char* name;
    command writer;
};

void PrintTo(const written& w, std::ostream* os)
{
    *os << w.name;
}

class gantt_past_2_to_the_53 : public testing::TestWithParam<written> {};

// The averages checked in order of completion: the order of the rows'
// runs in time without slices, that of the last slices with them.
TEST_P(gantt_past_2_to_the_53, takes_the_averages_of_completion_order_alone)
{
    const command& c = GetParam().writer;
    const oracle::rounding_batch made = oracle::make_rounding_batch(c.shape, c.with_priorities);
    ASSERT_NE(made.completion_order_line, made.id_order_line) << "the order must show in this batch's averages";
    const std::string report = testing_child::run(c.path, made.text, {.arguments = c.arguments}).out;
    ASSERT_EQ(report.substr(averages_at(report), made.completion_order_line.size()), made.completion_order_line);
    const std::string prefix = c.with_priorities ? "avg:\t\t\t\t\t" : "avg:\t\t\t\t";
    const std::string figures = made.completion_order_line.substr(prefix.size());
    const std::string average_turnaround = "  average turnaround  " + figures.substr(0, figures.find('\t')) + "\n";

    const testing_child::outcome taken = testing_child::run(GANTT_PATH, report);
    EXPECT_EQ(taken.status, 0) << taken.err;
    EXPECT_NE(taken.out.find(average_turnaround), std::string::npos) << taken.out;

    std::string id_order = report;
    id_order.replace(averages_at(report), made.completion_order_line.size(), made.id_order_line);
    const std::int64_t line = made.count + 3; // after the prompts' line, the header and the rows
    // The model, which takes as long as the rest, reads the refused report
    // alone: it names the averages it wants.
    const model::report_reading modelled = model::read_report(id_order);
    EXPECT_EQ(modelled.fault_line, line);
    EXPECT_EQ(modelled.why,
              "the averages should read \"" +
                  made.completion_order_line.substr(0, made.completion_order_line.size() - 1) + "\"");
    const testing_child::outcome refused = testing_child::run(GANTT_PATH, id_order);
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.starts_with("gantt: stdin:" + std::to_string(line) + ": \"avg:")) << refused.err;
    EXPECT_TRUE(refused.err.ends_with("does not match the rows, whose averages are " +
                                      figures.substr(0, figures.find('\t')) + " and " +
                                      figures.substr(figures.find('\t') + 1)))
        << refused.err;
}

INSTANTIATE_TEST_SUITE_P(sums, gantt_past_2_to_the_53,
                         testing::Values(written{"fcfs_without_slices", commands[0]},
                                         written{"priority_p_with_slices", commands[5]}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
