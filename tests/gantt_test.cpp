// gantt's library in memory: the reports it refuses, with the line and the
// message, and the figures at their edges.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "gantt/chart_model.h"
#include "gantt/report.h"
#include "gantt/text_chart.h"
#include "io/output.h"
#include "message/message.h"

namespace {

const std::string prompts = "Number of processes: Arrival time and Burst time:\n";
const std::string header = "ID\tAT\tBT\tET\tTAT\tWT\n";

struct bad_case {
    const char* name;
    std::string text;
    std::string message; // after "t:"
};

// Rows of a valid two-process report, then one of them spoilt at a time.
const std::string good_rows = "0\t0\t2\t2\t2\t0\n1\t5\t1\t6\t1\t0\n";
const std::string good_averages = "avg:\t\t\t\t1.5\t0\n";

const std::vector<bad_case> bad_reports = {
    {"empty", "", "1: the header line is missing (end of input)"},
    {"prompts_only", prompts, "1: the header line is missing (end of input)"},
    {"not_a_header", "ID AT BT ET TAT WT\n", "1: \"ID AT BT ET TAT WT\" is not the header line"},
    {"header_after_prompts", prompts + "x\n", "2: \"x\" is not the header line"},
    {"five_fields", header + "0\t0\t2\t2\t2\n", "2: \"0\\x090\\x092\\x092\\x092\" is not a row of six integers"},
    {"spaces_for_tabs", header + "0 0 2 2 2 0\n", "2: \"0 0 2 2 2 0\" is not a row of six integers"},
    {"not_a_number", header + "0\t0\tx\t2\t2\t0\n",
     "2: \"0\\x090\\x09x\\x092\\x092\\x090\" is not a row of six integers"},
    {"too_large", header + "0\t0\t2\t2147483648\t2\t0\n",
     "2: \"0\\x090\\x092\\x092147483648\\x092\\x090\" is not a row of six integers"},
    {"ids_out_of_order", header + "1\t5\t1\t6\t1\t0\n",
     "2: the row of P1 where P0's should be (rows come in id order from 0)"},
    {"negative_arrival", header + "0\t-1\t2\t2\t3\t1\n", "2: P0: arrival time -1 is negative"},
    {"wrong_turnaround", header + "0\t0\t2\t2\t2\t0\n1\t5\t1\t6\t2\t1\n",
     "3: P1: turnaround time 2 is not ET - AT = 1"},
    {"wrong_waiting", header + "0\t0\t2\t3\t3\t0\n", "2: P0: waiting time 0 is not TAT - BT = 1"},
    {"two_at_once", header + "0\t0\t4\t4\t4\t0\n1\t1\t2\t3\t2\t0\n" + "avg:\t\t\t\t3\t0\n",
     "3: P1 runs from 1 to 3 while P0 holds the processor until 4"},
    {"instant_inside_a_run", header + "0\t0\t4\t4\t4\t0\n1\t2\t0\t2\t0\t0\n" + "avg:\t\t\t\t2\t0\n",
     "3: P1 runs from 2 to 2 while P0 holds the processor until 4"},
    {"no_averages", header + good_rows, "3: the averages line is missing (end of input)"},
    {"wrong_averages", header + good_rows + "avg:\t\t\t\t1.5\t0.5\n",
     "4: \"avg:\\x09\\x09\\x09\\x091.5\\x090.5\" does not match the rows, whose averages are 1.5 and 0"},
    {"averages_not_in_lg_form", header + good_rows + "avg:\t\t\t\t1.50\t0\n",
     "4: \"avg:\\x09\\x09\\x09\\x091.50\\x090\" does not match the rows, whose averages are 1.5 and 0"},
    {"text_after_the_averages", header + good_rows + good_averages + "\n", "5: \"\" follows the averages line"},
    {"a_second_report", header + good_rows + good_averages + header,
     "5: \"ID\\x09AT\\x09BT\\x09ET\\x09TAT\\x09WT\" follows the averages line"},
    {"a_line_too_long", header + std::string(70000, '1') + "\n",
     "2: \"111111111111111111111111...\" is not a row of six integers"},
};

TEST(gantt_report, refuses_each_fault_with_its_line)
{
    for (const bad_case& c : bad_reports) {
        try {
            gantt::read_report(c.text, "t");
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const message::failure& problem) {
            EXPECT_EQ(std::string(problem.what()), "t:" + c.message) << c.name;
        }
    }
}

// Read through a file descriptor in blocks, a line too long for a block
// is refused as such.
TEST(gantt_report, refuses_a_line_longer_than_a_block)
{
    const std::string text = header + std::string(70000, '1') + "\n";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::thread writer([&] {
        io::write_all(fds[1], text);
        close(fds[1]);
    });
    gantt::line_source lines(fds[0]);
    try {
        gantt::read_report(lines, "t");
        ADD_FAILURE() << "accepted";
    } catch (const message::failure& problem) {
        EXPECT_EQ(std::string(problem.what()), "t:2: a line longer than 65536 bytes");
    }
    writer.join();
    close(fds[0]);
}

TEST(gantt_report, figures_of_a_schedule_with_idle_time)
{
    // Idle from 0 to 3 and from 5 to 8; P1 waits 1.
    const gantt::report r = gantt::read_report(
        prompts + header + "0\t3\t2\t5\t2\t0\n1\t7\t1\t9\t2\t1\n2\t8\t0\t9\t1\t1\navg:\t\t\t\t1.66667\t0.666667\n",
        "t");
    const gantt::figures& f = r.summary;
    EXPECT_EQ(f.processes, 3);
    EXPECT_EQ(f.makespan, 9);
    EXPECT_EQ(f.busy, 3);
    EXPECT_EQ(f.idle, 6);
    EXPECT_DOUBLE_EQ(*f.utilisation, 100.0 / 3);
    EXPECT_DOUBLE_EQ(*f.throughput, 3.0 / 9);
    EXPECT_EQ(*f.longest_wait, 1);
    EXPECT_EQ(f.longest_waiter, 1); // the lower id of equal waits
    // In time order, the instant P2 before nothing else at 9.
    ASSERT_EQ(r.runs.size(), 3U);
    EXPECT_EQ(r.runs[0].id, 0);
    EXPECT_EQ(r.runs[1].id, 1);
    EXPECT_EQ(r.runs[2].id, 2);
}

TEST(gantt_report, zero_makespan_has_no_rates)
{
    const gantt::report r = gantt::read_report(header + "0\t0\t0\t0\t0\t0\n1\t0\t0\t0\t0\t0\navg:\t\t\t\t0\t0\n", "t");
    EXPECT_EQ(r.summary.makespan, 0);
    EXPECT_FALSE(r.summary.utilisation);
    EXPECT_FALSE(r.summary.throughput);
    EXPECT_EQ(*r.summary.average_waiting, 0);
    // Both instants are drawn.
    EXPECT_EQ(gantt::text_chart({&r, 1}, 80).substr(0, 12), "t\n|P0|P1|\n0 ");
}

// At the least width the overview's note and the figures are broken to fit.
TEST(gantt_text, every_line_fits_the_least_width)
{
    std::string rows;
    for (int id = 0; id < 30; ++id)
        rows += std::to_string(id) + "\t0\t0\t0\t0\t0\n";
    const gantt::report r = gantt::read_report(header + rows + "avg:\t\t\t\t0\t0\n", "a-rather-long-file-name.txt");
    const std::string chart = gantt::text_chart({&r, 1}, gantt::least_width);
    std::istringstream lines(chart);
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), static_cast<std::size_t>(gantt::least_width)) << line;
    EXPECT_NE(chart.find("time 0"), std::string::npos) << chart;
}

TEST(gantt_layout, busy_time_per_slice_is_exact)
{
    const gantt::report r = gantt::read_report(
        header + "0\t0\t3\t3\t3\t0\n1\t5\t4\t9\t4\t0\n2\t9\t1\t10\t1\t0\navg:\t\t\t\t2.66667\t0\n", "t");
    // Slices [0,3) [3,6) [6,10).
    EXPECT_EQ(gantt::busy_per_slice(r, {10, 3}), (std::vector<std::int64_t>{3, 1, 4}));
    EXPECT_EQ(gantt::busy_per_slice(r, {10, 10}), (std::vector<std::int64_t>{1, 1, 1, 0, 0, 1, 1, 1, 1, 1}));
}

TEST(gantt_layout, round_ticks)
{
    EXPECT_EQ(gantt::round_ticks(26, 5), (std::vector<std::int64_t>{0, 5, 10, 15, 20, 25}));
    EXPECT_EQ(gantt::round_ticks(0, 5), (std::vector<std::int64_t>{0}));
    EXPECT_EQ(gantt::round_ticks(3, 5), (std::vector<std::int64_t>{0, 1, 2, 3}));
    EXPECT_EQ(gantt::round_ticks(50'509'317, 6).size(), 6U); // 0 to 50000000 by 10000000
}

} // namespace
