// gantt run as built on the reports that fcfs and sjf write: the charts
// byte for byte, the SVG checked by an XML parser and rendered, the command
// line, and a million processes in bounded output.
#include <gtest/gtest.h>

#include <filesystem>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gantt/svg_chart.h"
#include "tests/child.h"

namespace {

std::string report(const char* scheduler, const std::string& batch)
{
    const auto got = testing_child::run(scheduler, batch);
    EXPECT_EQ(got.status, 0) << got.err;
    return got.out;
}

testing_child::outcome gantt(const std::string& input, std::vector<std::string> arguments)
{
    return testing_child::run(GANTT_PATH, input, {.arguments = std::move(arguments)});
}

// A scratch directory, removed with what it holds.
struct scratch {
    std::string path;
    scratch()
    {
        char name[] = "/tmp/gantt_test_XXXXXX";
        path = mkdtemp(name);
    }
    scratch(const scratch&) = delete;
    scratch& operator=(const scratch&) = delete;
    ~scratch() { std::filesystem::remove_all(path); }
    std::string file(const std::string& name, const std::string& text) const
    {
        std::ofstream(path + "/" + name, std::ios::binary) << text;
        return path + "/" + name;
    }
};

std::string read_file(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

const std::string readme_batch = "4\n0 8\n1 4\n2 9\n3 5\n";

// The figures of a report without slices, where the response is the wait
// and the processor passes from each process that takes time to the next.
std::string figures(const std::string& processes, const std::string& makespan, const std::string& busy,
                    const std::string& idle, const std::string& utilisation, const std::string& throughput,
                    const std::string& turnaround, const std::string& waiting, const std::string& longest,
                    const std::string& switches)
{
    return "  processes           " + processes + "\n  makespan            " + makespan + "\n  busy                " +
        busy + "\n  idle                " + idle + "\n  CPU utilisation     " + utilisation +
        "\n  throughput          " + throughput + "\n  average turnaround  " + turnaround + "\n  average waiting     " +
        waiting + "\n  longest wait        " + longest + "\n  average response    " + waiting +
        "\n  longest response    " + longest + "\n  context switches    " + switches + "\n";
}

struct chart_case {
    const char* name;
    const char* scheduler;
    std::string batch;
    std::string chart; // at 60 columns, the report on stdin
};

const std::vector<chart_case> charts = {
    {"readme_fcfs", FCFS_PATH, readme_batch,
     "stdin\n"
     "|P0               |P1      |P2                 |P3        |\n"
     "0                 8        12                  21         26\n" +
         figures("4", "26", "26", "0", "100%", "0.153846 processes per time unit", "15.25", "8.75", "18 (P3)", "3")},
    {"readme_sjf", SJF_PATH, readme_batch,
     "stdin\n"
     "|P0               |P1      |P3        |P2                 |\n"
     "0                 8        12         17                  26\n" +
         figures("4", "26", "26", "0", "100%", "0.153846 processes per time unit", "14.25", "7.75", "15 (P2)", "3")},
    {"idle_at_the_start_and_between", FCFS_PATH, "2\n3 2\n8 1\n",
     "stdin\n"
     "|idle              |P0          |idle              |P1   |\n"
     "0                  3            5                  8     9\n" +
         figures("2", "9", "3", "6", "33.33%", "0.222222 processes per time unit", "1.5", "0", "0 (P0)", "1")},
    {"equal_bursts_in_input_order", SJF_PATH, "3\n0 2\n0 2\n0 1\n",
     "stdin\n"
     "|P2         |P0                    |P1                    |\n"
     "0           1                      3                      5\n" +
         figures("3", "5", "5", "0", "100%", "0.6 processes per time unit", "3", "1.33333", "3 (P1)", "2")},
    {"a_zero_burst_at_its_instant", FCFS_PATH, "2\n0 4\n1 0\n",
     "stdin\n"
     "|P0                                                     |P1|\n"
     "0                                                       4  4\n" +
         figures("2", "4", "4", "0", "100%", "0.5 processes per time unit", "3.5", "1.5", "3 (P1)", "0")},
    {"one_process", SJF_PATH, "1\n4 7\n",
     "stdin\n"
     "|idle                |P0                                  |\n"
     "0                    4                                    11\n" +
         figures("1", "11", "7", "4", "63.64%", "0.0909091 processes per time unit", "7", "0", "0 (P0)", "0")},
    // The word agrees with the number as shown.
    {"a_process_a_time_unit", FCFS_PATH, "2\n0 1\n1 1\n",
     "stdin\n"
     "|P0                          |P1                          |\n"
     "0                            1                            2\n" +
         figures("2", "2", "2", "0", "100%", "1 process per time unit", "1", "0", "0 (P0)", "1")},
    {"three_processes_a_time_unit", FCFS_PATH, "3\n0 1\n1 0\n1 0\n",
     "stdin\n"
     "|P0                                                  |P1|P2|\n"
     "0                                                    1  1  1\n" +
         figures("3", "1", "1", "0", "100%", "3 processes per time unit", "0.333333", "0", "0 (P0)", "0")},
    {"an_empty_batch", FCFS_PATH, "0\n",
     "stdin\n(no processes)\n" + figures("0", "0", "0", "0", "-", "-", "-", "-", "-", "0")},
};

TEST(gantt_e2e, text_charts_of_real_reports)
{
    for (const chart_case& c : charts) {
        const auto got = gantt(report(c.scheduler, c.batch), {"--width", "60"});
        EXPECT_EQ(got.out, c.chart) << c.name;
        EXPECT_EQ(got.status, 0) << c.name;
        EXPECT_EQ(got.err, "") << c.name;
    }
}

// fcfs's and sjf's reports of one batch at 50 columns: their charts, and
// the table that compares them.
const std::string fcfs_chart = "fcfs.txt\n"
                               "|P0                          |P1           |P2  |\n"
                               "0                            6             9    10\n";
const std::string sjf_chart = "sjf.txt\n"
                              "|P0                          |P2  |P1           |\n"
                              "0                            6    7             10\n";
const std::string comparison = "\ncomparison (* marks the best of each row)\n"
                               "figure     fcfs.txt  sjf.txt\n"
                               "processes  3         3\n"
                               "makespan   10*       10*\n"
                               "busy       10        10\n"
                               "idle       0*        0*\n"
                               "util       100%*     100%*\n"
                               "thruput    0.3*      0.3*\n"
                               "avg TAT    7.33333   6.66667*\n"
                               "avg WT     4         3.33333*\n"
                               "max WT     7 (P2)    6 (P1)*\n"
                               "avg RT     4         3.33333*\n"
                               "max RT     7 (P2)    6 (P1)*\n"
                               "switches   2*        2*\n";

TEST(gantt_e2e, two_reports_on_one_scale_compared)
{
    const scratch dir;
    const std::string batch = "3\n0 6\n1 3\n2 1\n";
    dir.file("fcfs.txt", report(FCFS_PATH, batch));
    dir.file("sjf.txt", report(SJF_PATH, batch));
    const auto got =
        testing_child::run(GANTT_PATH, "", {.arguments = {"-w", "50", "fcfs.txt", "sjf.txt"}, .directory = dir.path});
    EXPECT_EQ(
        got.out,
        fcfs_chart +
            figures("3", "10", "10", "0", "100%", "0.3 processes per time unit", "7.33333", "4", "7 (P2)", "2") + "\n" +
            sjf_chart +
            figures("3", "10", "10", "0", "100%", "0.3 processes per time unit", "6.66667", "3.33333", "6 (P1)", "2") +
            // The table is wider than 50 columns: turned, a figure a row.
            comparison);
    EXPECT_EQ(got.status, 0) << got.err;
}

// Charts too long for one line, wrapped in rows: each row its own stretch
// of time over its own axis, one scale for all of them, a segment wider
// than a row cut with '>' at the cut. The charts alone, by --compact.
struct wrapped_case {
    const char* name;
    const char* scheduler;
    std::vector<std::string> arguments; // the scheduler's
    std::string batch;
    std::string width;
    std::string chart; // up to the figures
};

// Fifteen processes two units apart, bursts of 1 to 5.
std::string fifteen_batch()
{
    std::string batch = "15\n";
    for (int i = 0; i < 15; ++i)
        batch += std::to_string(2 * i) + " " + std::to_string(i * 7 % 5 + 1) + "\n";
    return batch;
}

const std::vector<wrapped_case> wrapped = {
    // Every slice whole, each row as full as the scale allows: a unit is
    // four columns, the one-unit slices of P1 and P3 included.
    {"round_robin_of_fifteen",
     ROUNDROBIN_PATH,
     {"-q", "2"},
     fifteen_batch(),
     "60",
     "stdin\n"
     "|P0  |idle|P1      |P2      |P1  |P3      |P2      |\n"
     "0    1    2        4        6    7        9        11\n"
     "|P4      |P5  |P2  |P6      |P4      |P7      |P8      |\n"
     "11       13   14   15       17       19       21       23\n"
     "|P6  |P9      |P10 |P7      |P11     |P12     |P13     |\n"
     "23   24       26   27       29       31       33       35\n"
     "|P9      |P14     |P7  |P11 |P12     |P14     |P12 |\n"
     "35       37       39   40   41       43       45   46\n"},
    // P1's 30 units are wider than a row: cut at 18, '>' at both sides.
    {"a_burst_wider_than_a_row",
     SRTF_PATH,
     {},
     "4\n0 2\n1 30\n2 1\n3 4\n",
     "40",
     "stdin\n"
     "|P0 |P2|P3     |P1                   >\n"
     "0   2  3       7                     18\n"
     ">P1                                   |\n"
     "18                                    37\n"},
    // P3 takes more than half a row: cut to fill the first row, where a
    // segment of half a row or less would go whole to the next (and the
    // second row hold P3 and P4 whole).
    {"a_long_burst_fills_its_row",
     FCFS_PATH,
     {},
     "5\n0 1\n0 2\n0 2\n0 9\n0 6\n",
     "40",
     "stdin\n"
     "|P0 |P1    |P2    |P3                >\n"
     "0   1      3      5                  10\n"
     ">P3            |P4                   |\n"
     "10             14                    20\n"},
    // A one-unit slice is never as wide as a longer one: 26 one-unit
    // slices, in rows, where one line would squeeze them.
    {"quanta_of_one",
     ROUNDROBIN_PATH,
     {"-q", "1"},
     readme_batch,
     "40",
     "stdin\n"
     "|P0 |P1 |P0 |P2 |P1 |P3 |P0 |P2 |P1 |\n"
     "0   1   2   3   4   5   6   7   8   9\n"
     "|P3 |P0 |P2 |P1 |P3 |P0 |P2 |P3 |P0 |\n"
     "9   10  11  12  13  14  15  16  17  18\n"
     "|P2 |P3 |P0 |P2 |P0 |P2          |\n"
     "18  19  20  21  22  23           26\n"},
};

TEST(gantt_e2e, long_charts_wrap_in_rows)
{
    for (const wrapped_case& c : wrapped) {
        const auto scheduled = testing_child::run(c.scheduler, c.batch, {.arguments = c.arguments});
        ASSERT_EQ(scheduled.status, 0) << c.name << ": " << scheduled.err;
        const auto full = gantt(scheduled.out, {"--width", c.width});
        EXPECT_EQ(full.out.substr(0, full.out.find("  processes")), c.chart) << c.name;
        const auto compact = gantt(scheduled.out, {"--compact", "--width", c.width});
        EXPECT_EQ(compact.out.substr(0, compact.out.find("\nfigures\n")), c.chart) << c.name;
        EXPECT_EQ(compact.out.find("  processes"), std::string::npos) << c.name;
    }
}

// Class sizes stay charts: 200 processes under round robin at 40 and 80
// columns, in at most 200 rows (two lines each) that name every process;
// two thousand, beyond them, an overview whose marks a line explains.
TEST(gantt_e2e, a_class_stays_a_chart_and_a_crowd_an_overview)
{
    std::string batch = "200\n";
    for (int i = 0; i < 200; ++i)
        batch += std::to_string(i * 11 / 2) + " " + std::to_string(1 + i * 37 % 10) + "\n";
    const auto rr = testing_child::run(ROUNDROBIN_PATH, batch, {.arguments = {"-q", "2"}});
    ASSERT_EQ(rr.status, 0) << rr.err;
    for (const char* width : {"40", "80"}) {
        const auto got = gantt(rr.out, {"--width", width, "--compact"});
        EXPECT_EQ(got.status, 0) << got.err;
        const std::string chart = got.out.substr(0, got.out.find("\nfigures\n"));
        EXPECT_EQ(chart.find("overview"), std::string::npos) << width;
        EXPECT_NE(chart.find("|P199 "), std::string::npos) << width;
        const auto lines = std::count(chart.begin(), chart.end(), '\n');
        EXPECT_LE(lines, 1 + 2 * 200) << width;
        EXPECT_GT(lines, 20) << width;
    }
    std::string crowd = "2000\n";
    for (int i = 0; i < 2000; ++i)
        crowd += std::to_string(i * 11 / 2) + " " + std::to_string(1 + i * 37 % 10) + "\n";
    const auto got = gantt(report(SJF_PATH, crowd), {"--width", "80"});
    EXPECT_NE(got.out.find("overview of 2000 processes, a column to every 200 time units\n"), std::string::npos)
        << got.out;
    EXPECT_NE(got.out.find("10000\n(# busy, . idle, 1-9 tenths busy, 0 under a tenth)\n  processes           2000\n"),
              std::string::npos)
        << got.out;
    EXPECT_NE(got.out.find("\nstdin (the tallest column "), std::string::npos) << got.out;
}

// --compact: the charts together, the figures in the comparison's one
// table; a lone report's table is headed "figures" and marks no best.
TEST(gantt_e2e, compact_charts_and_one_table)
{
    const scratch dir;
    const std::string batch = "3\n0 6\n1 3\n2 1\n";
    dir.file("fcfs.txt", report(FCFS_PATH, batch));
    dir.file("sjf.txt", report(SJF_PATH, batch));
    const auto both = testing_child::run(
        GANTT_PATH, "", {.arguments = {"-c", "-w", "50", "fcfs.txt", "sjf.txt"}, .directory = dir.path});
    EXPECT_EQ(both.out, fcfs_chart + sjf_chart + comparison);
    EXPECT_EQ(both.status, 0) << both.err;
    const auto one = testing_child::run(
        GANTT_PATH, "", {.arguments = {"--compact", "--width", "200", "sjf.txt"}, .directory = dir.path});
    EXPECT_EQ(one.out,
              "sjf.txt\n"
              "|P0" +
                  std::string(116, ' ') + "|P2" + std::string(17, ' ') + "|P1" + std::string(56, ' ') + "|\n" + "0" +
                  std::string(118, ' ') + "6" + std::string(19, ' ') + "7" + std::string(58, ' ') + "10\n" +
                  "\nfigures\n"
                  "report   processes  makespan  busy  idle  util  thruput  avg TAT  avg WT   max WT  avg RT   "
                  "max RT  switches\n"
                  "sjf.txt  3          10        10    0     100%  0.3      6.66667  3.33333  6 (P1)  3.33333  "
                  "6 (P1)  2\n");
}

// --label names the charts, in order, in the text, the comparison and the
// SVG; a report past the last label keeps its file's name, and messages
// name the file.
TEST(gantt_e2e, labels_name_the_charts)
{
    const scratch dir;
    dir.file("fcfs.txt", report(FCFS_PATH, readme_batch));
    dir.file("sjf.txt", report(SJF_PATH, readme_batch));
    const auto run = [&](std::vector<std::string> arguments, const std::string& input = "") {
        return testing_child::run(GANTT_PATH, input, {.arguments = std::move(arguments), .directory = dir.path});
    };
    const auto text =
        run({"-c", "-w", "200", "--label", "first come", "-l", "a\x1b[7m", "fcfs.txt", "sjf.txt", "fcfs.txt"});
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_TRUE(text.out.starts_with("first come\n|P0")) << text.out;
    EXPECT_NE(text.out.find("\na\\x1b[7m\n|P0"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("\nfcfs.txt\n|P0"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("\nfirst come  4          26*"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("\na\\x1b[7m    4          26*"), std::string::npos) << text.out;
    const auto piped = run({"-l", "SJF", "-w", "64"}, report(SJF_PATH, readme_batch));
    EXPECT_TRUE(piped.out.starts_with("SJF\n|P0 ")) << piped.out;
    const auto svg = run({"--svg", "-l", "F&F", "-l", "S<J", "fcfs.txt", "sjf.txt"});
    EXPECT_NE(svg.out.find(">F&amp;F</text>"), std::string::npos) << svg.out;
    EXPECT_NE(svg.out.find(">S&lt;J</text>"), std::string::npos) << svg.out;
    EXPECT_EQ(svg.out.find("fcfs.txt"), std::string::npos);
    dir.file("bad.txt", "x\n");
    const auto refused = run({"-l", "fine", "bad.txt"});
    EXPECT_EQ(refused.err, "gantt: bad.txt:1: \"x\" is not the header line\n");
    EXPECT_EQ(refused.status, 1);
}

// Reports of different batches are compared with no best marked, the
// first difference said under the heading, in the text and the SVG.
struct batches_case {
    const char* name;
    std::string other; // a batch beside readme_batch's, under fcfs
    std::string said;
};

const std::vector<batches_case> different_batches = {
    {"count", "3\n0 8\n1 4\n2 9\n", "a.txt has 4 processes, b.txt 3"},
    {"bursts", "4\n0 8\n1 4\n2 9\n3 6\n", "the bursts add up to 26 in a.txt, 27 in b.txt"},
    {"an_arrival", "4\n0 8\n1 4\n6 9\n3 5\n", "P2 arrives at 2 in a.txt, at 6 in b.txt"},
    // The same sum of bursts, two of them swapped.
    {"a_burst", "4\n0 8\n1 9\n2 4\n3 5\n", "P1's burst is 4 in a.txt, 9 in b.txt"},
};

TEST(gantt_e2e, different_batches_have_no_best)
{
    for (const batches_case& c : different_batches) {
        const scratch dir;
        dir.file("a.txt", report(FCFS_PATH, readme_batch));
        dir.file("b.txt", report(FCFS_PATH, c.other));
        const auto text = testing_child::run(
            GANTT_PATH, "", {.arguments = {"-c", "-w", "200", "a.txt", "b.txt"}, .directory = dir.path});
        const std::string comparison = text.out.substr(text.out.find("\ncomparison") + 1);
        EXPECT_TRUE(comparison.starts_with("comparison (no best is marked: the batches differ)\n" + c.said +
                                           "\nreport  processes  makespan"))
            << c.name << "\n"
            << comparison;
        EXPECT_EQ(comparison.find('*'), std::string::npos) << c.name << "\n" << comparison;
        const auto svg =
            testing_child::run(GANTT_PATH, "", {.arguments = {"--svg", "a.txt", "b.txt"}, .directory = dir.path});
        EXPECT_NE(svg.out.find(">comparison (no best is marked: the batches differ)</text>"), std::string::npos)
            << c.name;
        EXPECT_NE(svg.out.find(">" + c.said + "</text>"), std::string::npos) << c.name;
        EXPECT_EQ(svg.out.find("*<"), std::string::npos) << c.name;
    }
    // The same batch under another policy, with slices: a best.
    const scratch dir;
    dir.file("a.txt", report(FCFS_PATH, readme_batch));
    dir.file("b.txt", report(ROUNDROBIN_PATH, readme_batch));
    const auto same =
        testing_child::run(GANTT_PATH, "", {.arguments = {"-c", "-w", "200", "a.txt", "b.txt"}, .directory = dir.path});
    EXPECT_NE(same.out.find("\ncomparison (* marks the best of each column)\nreport  "), std::string::npos) << same.out;
}

// Reports of more slices than a chart labels are read as busy stretches,
// which do not show each process: the records do, so two such batches that
// differ in one arrival alone still differ.
TEST(gantt_e2e, different_batches_read_as_busy_stretches_have_no_best)
{
    std::string same_start = "5000\n";
    std::string later_start = same_start;
    for (int id = 0; id < 5000; ++id) {
        same_start += "0 9\n";
        later_start += id == 4999 ? "1 9\n" : "0 9\n";
    }
    const scratch dir;
    dir.file("a.txt", report(ROUNDROBIN_PATH, same_start));
    dir.file("b.txt", report(ROUNDROBIN_PATH, later_start));
    const auto text =
        testing_child::run(GANTT_PATH, "", {.arguments = {"-c", "-w", "200", "a.txt", "b.txt"}, .directory = dir.path});
    EXPECT_NE(
        text.out.find("\ncomparison (no best is marked: the batches differ)\nP4999 arrives at 0 in a.txt, at 1 in "
                      "b.txt\n"),
        std::string::npos)
        << text.out;
}

// The figures as a study reads them: a header, then a line a report with
// the summary's figures in its order. The reports are chosen so that no
// two columns agree where a mix-up could hide: an idle gap (busy, idle and
// utilisation apart), round robin (waits apart from responses, the longest
// of each had by another process), an empty batch (undefined figures) and
// a label with a tab in it.
TEST(gantt_e2e, figures_are_one_line_a_report)
{
    const scratch dir;
    dir.file("gap.txt", report(SJF_PATH, "3\n0 2\n5 4\n6 1\n"));
    dir.file("rr.txt", testing_child::run(ROUNDROBIN_PATH, readme_batch, {.arguments = {"-q", "3"}}).out);
    dir.file("empty.txt", report(FCFS_PATH, "0\n"));
    const auto got = testing_child::run(
        GANTT_PATH, "",
        {.arguments = {"--figures", "-l", "idle gap", "-l", "q\t3", "gap.txt", "rr.txt", "empty.txt"},
         .directory = dir.path});
    EXPECT_EQ(got.out,
              "report\tprocesses\tmakespan\tbusy\tidle\tutilisation\tthroughput\taverage_turnaround\taverage_waiting\t"
              "longest_wait\tlongest_waiter\taverage_response\tlongest_response\tlongest_responder\tswitches\n"
              "idle gap\t3\t10\t7\t3\t70\t0.3\t3.33333\t1\t3\t2\t1\t3\t2\t2\n"
              "q 3\t4\t26\t26\t0\t100\t0.153846\t20\t13.5\t15\t0\t3\t6\t3\t9\n"
              "empty.txt\t0\t0\t0\t0\t-\t-\t-\t-\t-\t-\t-\t-\t-\t0\n");
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(got.status, 0);
    // From standard input, as a study's pipeline has it.
    const auto piped = gantt(report(SJF_PATH, readme_batch), {"--figures"});
    EXPECT_TRUE(piped.out.ends_with("\nstdin\t4\t26\t26\t0\t100\t0.153846\t14.25\t7.75\t15\t2\t7.75\t15\t2\t3\n"))
        << piped.out;
}

TEST(gantt_e2e, refusals_leave_stdout_empty)
{
    const scratch dir;
    const std::string good = dir.file("good.txt", report(FCFS_PATH, readme_batch));
    const std::string bad = dir.file("bad.txt", report(FCFS_PATH, readme_batch) + "more\n");
    struct refusal {
        std::vector<std::string> arguments;
        std::string input;
        int status;
        std::string err;
    };
    const std::string usage =
        "Usage: gantt [--svg | --html | --figures] [--width N] [--compact]\n"
        "             [--label TEXT]... [--story FILE]... [FILE]...\nTry 'gantt --help' for more information.\n";
    const std::vector<refusal> refusals = {
        {{good, bad}, "", 1, "gantt: " + bad + ":8: \"more\" follows the averages line\n"},
        {{}, "", 1, "gantt: stdin:1: the header line is missing (end of input)\n"},
        {{"-"}, "hello\n", 1, "gantt: stdin:1: \"hello\" is not the header line\n"},
        {{dir.path + "/none.txt"}, "", 1, "gantt: " + dir.path + "/none.txt: No such file or directory\n"},
        {{dir.path}, "", 1, "gantt: " + dir.path + ": Is a directory\n"},
        {{"--frobnicate"}, "", 2, "gantt: unknown option \"--frobnicate\"\n" + usage},
        {{"--width"}, "", 2, "gantt: option \"--width\" needs a value\n" + usage},
        {{"--width", "19"}, "", 2, "gantt: --width: \"19\" is not a number from 20 to 1000\n" + usage},
        {{"--width=wide"}, "", 2, "gantt: --width: \"wide\" is not a number from 20 to 1000\n" + usage},
        // With --svg, before or after it, the width is the chart's in pixels.
        {{"--svg", "--width", "150"},
         "",
         2,
         "gantt: --width: \"150\" is not a number from 200 to 10000 (pixels, with --svg)\n" + usage},
        {{"--width", "15000", "--svg"},
         "",
         2,
         "gantt: --width: \"15000\" is not a number from 200 to 10000 (pixels, with --svg)\n" + usage},
        // An unknown option inside a cluster is named by its letter.
        {{"-xs"}, "", 2, "gantt: unknown option \"-x\"\n" + usage},
        {{"--width", "30", "-xs"}, "", 2, "gantt: unknown option \"-x\"\n" + usage},
        {{"--svg", "-sx"}, "", 2, "gantt: unknown option \"-x\"\n" + usage},
        {{"--svg=yes"}, "", 2, "gantt: option \"--svg\" takes no value\n" + usage},
        {{"--label", "", good}, "", 2, "gantt: --label: a label cannot be empty\n" + usage},
        {{"-l", "a", "-l", "b", good}, "", 2, "gantt: 2 labels (--label) for 1 report\n" + usage},
        {{"-l", "a", "-l", "b", "-l", "c", good, good}, "", 2, "gantt: 3 labels (--label) for 2 reports\n" + usage},
        {{"--compact", "--svg", good}, "", 2, "gantt: --compact is a form of the text charts, not of --svg\n" + usage},
        {{"--compact", "--html", good},
         "",
         2,
         "gantt: --compact is a form of the text charts, not of --html\n" + usage},
        {{"--figures", "--svg", good}, "", 2, "gantt: --figures draws no chart, and cannot go with --svg\n" + usage},
        {{"--html", "--figures", good}, "", 2, "gantt: --figures draws no chart, and cannot go with --html\n" + usage},
        {{"--figures", "-c", good}, "", 2, "gantt: --figures draws no chart, and cannot go with --compact\n" + usage},
        {{"--figures", "-w", "80", good},
         "",
         2,
         "gantt: --figures draws no chart, and cannot go with --width\n" + usage},
    };
    for (const refusal& r : refusals) {
        const auto got = gantt(r.input, r.arguments);
        EXPECT_EQ(got.out, "") << r.err;
        EXPECT_EQ(got.status, r.status) << r.err;
        EXPECT_EQ(got.err, r.err);
    }
}

TEST(gantt_e2e, help_and_version)
{
    const auto help = gantt("", {"--help"});
    EXPECT_TRUE(help.out.starts_with("Usage: gantt [--svg | --html | --figures] [--width N] [--compact]\n             "
                                     "[--label TEXT]... [--story FILE]... [FILE]...\n"))
        << help.out;
    EXPECT_EQ(help.status, 0);
    const auto version = gantt("", {"--version"});
    EXPECT_TRUE(version.out.starts_with("gantt (schedsim) ")) << version.out;
    EXPECT_EQ(version.status, 0);
}

TEST(gantt_e2e, failed_write_is_reported)
{
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{}, {"--help"}, {"--version"}}) {
        const auto got = testing_child::run(GANTT_PATH, report(FCFS_PATH, readme_batch),
                                            {.stdout_is_full = true, .arguments = arguments});
        EXPECT_EQ(got.status, 1) << (arguments.empty() ? "" : arguments[0]);
        EXPECT_EQ(got.err, "gantt: write error: No space left on device\n");
    }
}

// A file's name reaches the terminal printable everywhere: in the chart's
// title, in the comparison's rows and in a diagnostic.
TEST(gantt_e2e, file_names_reach_the_terminal_printable)
{
    const scratch dir;
    const std::string name = "a\nb\x1b[7m.txt";
    dir.file(name, report(FCFS_PATH, readme_batch));
    // Wide enough for the whole comparison, a report a row.
    const auto charted =
        testing_child::run(GANTT_PATH, "", {.arguments = {"-w", "200", name, name}, .directory = dir.path});
    EXPECT_EQ(charted.status, 0) << charted.err;
    EXPECT_EQ(charted.out.find('\x1b'), std::string::npos) << charted.out;
    EXPECT_NE(charted.out.find("\na\\x0ab\\x1b[7m.txt\n|P0"), std::string::npos) << charted.out;
    EXPECT_NE(charted.out.find("\na\\x0ab\\x1b[7m.txt  4 "), std::string::npos) << charted.out;
    dir.file("bad" + name, "x\n");
    const auto refused = testing_child::run(GANTT_PATH, "", {.arguments = {"bad" + name}, .directory = dir.path});
    EXPECT_EQ(refused.err, "gantt: bada\\x0ab\\x1b[7m.txt:1: \"x\" is not the header line\n");
    const auto missing = testing_child::run(GANTT_PATH, "", {.arguments = {"no" + name}, .directory = dir.path});
    EXPECT_EQ(missing.err, "gantt: noa\\x0ab\\x1b[7m.txt: No such file or directory\n");
}

// A P6 image as rsvg-convert and pngtopnm make it.
struct image {
    int width = 0;
    int height = 0;
    std::string pixels;
    std::array<int, 3> at(double x, double y) const
    {
        const std::size_t i =
            3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x));
        return {static_cast<unsigned char>(pixels[i]), static_cast<unsigned char>(pixels[i + 1]),
                static_cast<unsigned char>(pixels[i + 2])};
    }
};

image read_ppm(const std::string& path)
{
    std::istringstream in(read_file(path));
    std::string magic;
    int depth = 0;
    image result;
    in >> magic >> result.width >> result.height >> depth;
    in.get();
    result.pixels.assign(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(magic, "P6");
    EXPECT_EQ(result.pixels.size(),
              3U * static_cast<std::size_t>(result.width) * static_cast<std::size_t>(result.height));
    return result;
}

std::array<int, 3> rgb(const std::string& hex)
{
    return {std::stoi(hex.substr(1, 2), nullptr, 16), std::stoi(hex.substr(3, 2), nullptr, 16),
            std::stoi(hex.substr(5, 2), nullptr, 16)};
}

bool near(const std::array<int, 3>& a, const std::array<int, 3>& b)
{
    for (std::size_t i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > 3)
            return false;
    return true;
}

bool grey(const std::array<int, 3>& c)
{
    return c[0] == c[1] && c[1] == c[2] && c[0] > 100 && c[0] < 250;
}

// Idle from 0 to 10, P0 from 10 to 20, idle to 30, P1 from 30 to 40: on a
// shared scale of 40 units across 960 pixels.
TEST(gantt_e2e, svg_is_well_formed_and_renders_bars_and_idle_stretches)
{
    const scratch dir;
    const std::string svg = dir.file("chart.svg", gantt(report(SJF_PATH, "2\n10 10\n30 10\n"), {"--svg"}).out);
    ASSERT_EQ(std::system(("xmllint --noout " + svg).c_str()), 0);
    const std::string ppm = dir.path + "/chart.ppm";
    ASSERT_EQ(std::system(("rsvg-convert " + svg + " | pngtopnm > " + ppm).c_str()), 0);
    const image picture = read_ppm(ppm);
    using namespace gantt::svg_layout;
    const double y = bar_top(0) + 3; // above the labels
    const auto x = [](double t) { return plot_left + t * plot_width / 40; };
    EXPECT_TRUE(near(picture.at(x(15), y), rgb(gantt::process_colour(0))));
    EXPECT_TRUE(near(picture.at(x(35), y), rgb(gantt::process_colour(1))));
    for (const double t : {2.0, 5.0, 22.0, 27.0})
        EXPECT_TRUE(grey(picture.at(x(t), y))) << "idle at " << t;
    EXPECT_NE(gantt::process_colour(0), gantt::process_colour(1));
}

// The batch of the benchmark's kind: a million processes.
std::string million_batch()
{
    std::string batch = "1000000\n";
    unsigned state = 1;
    for (int i = 0; i < 1'000'000; ++i) {
        state = state * 1103515245U + 12345U;
        batch += std::to_string(state % 50'000'000) + " " + std::to_string(1 + (state >> 8) % 100) + "\n";
    }
    return batch;
}

TEST(gantt_e2e, a_million_processes_give_bounded_output)
{
    const std::string big = report(SJF_PATH, million_batch());
    const auto text = gantt(big, {"--width", "100"});
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_LT(text.out.size(), 2000U) << text.out;
    EXPECT_NE(text.out.find("overview of 1000000 processes"), std::string::npos) << text.out;
    for (std::istringstream lines(text.out); !lines.eof();) {
        std::string line;
        std::getline(lines, line);
        // Columns, a character each: the waits' blocks take three bytes.
        EXPECT_LE(std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xc0) != 0x80; }), 100) << line;
    }
    // The page says it shows the overview and the figures only, and
    // stays small: no table, no data, no script.
    const auto page = gantt(big, {"--html"});
    EXPECT_EQ(page.status, 0) << page.err;
    EXPECT_LE(page.out.size(), 2'000'000U);
    EXPECT_NE(page.out.find("This page shows the overview and the figures only: stepping through time and the "
                            "tables are for reports of at most 10000 processes, and a report here has more (1000000)."),
              std::string::npos);
    EXPECT_EQ(page.out.find("<script"), std::string::npos);
    EXPECT_EQ(page.out.find("<table"), std::string::npos);
    const auto svg = gantt(big, {"--svg"});
    EXPECT_EQ(svg.status, 0) << svg.err;
    std::size_t elements = 0;
    for (std::size_t at = svg.out.find('<'); at != std::string::npos; at = svg.out.find('<', at + 1))
        ++elements;
    EXPECT_LT(elements, 8000U);
}

// A million processes in pairs that take turns of one time unit, three
// each: three million slices, charted as an overview of the width's size.
TEST(gantt_e2e, a_million_processes_in_three_million_slices)
{
    std::string rows;
    std::string slices;
    for (int k = 0; k < 500'000; ++k) {
        const std::string first = std::to_string(2 * k);
        const std::string second = std::to_string(2 * k + 1);
        const int t = 6 * k;
        rows += first + "\t" + std::to_string(t) + "\t3\t" + std::to_string(t + 5) + "\t5\t2\n";
        rows += second + "\t" + std::to_string(t) + "\t3\t" + std::to_string(t + 6) + "\t6\t3\n";
        for (int j = 0; j < 3; ++j) {
            slices += first + "\t" + std::to_string(t + 2 * j) + "\t" + std::to_string(t + 2 * j + 1) + "\n";
            slices += second + "\t" + std::to_string(t + 2 * j + 1) + "\t" + std::to_string(t + 2 * j + 2) + "\n";
        }
    }
    const std::string big =
        "ID\tAT\tBT\tET\tTAT\tWT\n" + rows + "avg:\t\t\t\t5.5\t2.5\nslices:\nID\tSTART\tEND\n" + slices;
    const auto text = gantt(big, {"--width", "100"});
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_LT(text.out.size(), 2000U) << text.out;
    EXPECT_NE(text.out.find("overview of 1000000 processes, a column to every 50000 time units\n|" +
                            std::string(60, '#') + "|\n"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("  average response    0.5\n  longest response    1 (P1)\n  context switches    2999999\n"),
              std::string::npos)
        << text.out;
    const auto svg = gantt(big, {"--svg"});
    EXPECT_EQ(svg.status, 0) << svg.err;
    EXPECT_LT(svg.out.size(), 10000U);
}

// Golden outputs: the charts of the pictures a person reads, byte for
// byte, in tests/golden. GANTT_UPDATE_GOLDEN=1 writes them anew, to be
// looked at before they are committed.
void expect_golden(const std::string& got, const std::string& name)
{
    const std::string path = std::string(SOURCE_DIR) + "/tests/golden/" + name;
    if (const char* update = std::getenv("GANTT_UPDATE_GOLDEN"); update != nullptr && *update == '1')
        std::ofstream(path, std::ios::binary) << got;
    EXPECT_EQ(got, read_file(path)) << "against " << path;
}

// Two thousand processes in a spread of 12,000 units, bursts of 1 to 12.
std::string two_thousand_batch()
{
    std::string batch = "2000\n";
    unsigned state = 3;
    for (int i = 0; i < 2000; ++i) {
        state = state * 1103515245U + 12345U;
        batch += std::to_string(state % 12'000) + " " + std::to_string(1 + (state >> 8) % 12) + "\n";
    }
    return batch;
}

// A golden case: the reports written from one input into files, then
// gantt's output on them, once a run, against each run's golden file.
struct golden_case {
    const char* name;
    std::string (*input)();
    // A file's name, the program that writes it and the program's arguments.
    struct report_file {
        std::string name;
        const char* program;
        std::vector<std::string> arguments;
    };
    std::vector<report_file> reports;
    struct run {
        std::vector<std::string> arguments; // gantt's
        const char* golden;
    };
    std::vector<run> runs;
};

void PrintTo(const golden_case& c, std::ostream* os)
{
    *os << c.name;
}

const std::vector<golden_case::report_file> fcfs_and_sjf = {{"fcfs.txt", FCFS_PATH, {}}, {"sjf.txt", SJF_PATH, {}}};

const std::vector<golden_case> golden_cases = {
    // The benchmark's kind of batch, a million processes, as fcfs and sjf
    // schedule it: the overviews, the waits (sjf's longest far past
    // fcfs's) and the comparison, at two widths; the output's size
    // depends on the width only.
    {"a_million_processes_under_fcfs_and_sjf",
     million_batch,
     fcfs_and_sjf,
     {{{"--width", "40", "fcfs.txt", "sjf.txt"}, "million-fcfs-sjf-w40.txt"},
      {{"--width", "80", "fcfs.txt", "sjf.txt"}, "million-fcfs-sjf-w80.txt"}}},
    // A small batch with idle time, as a picture: the boundaries' times,
    // the labels' colours, the legend of idle time only, and the
    // comparison.
    {"a_small_batch_as_a_picture",
     [] { return std::string("8\n0 3\n1 2\n2 4\n3 1\n20 6\n21 1\n22 5\n23 2\n"); },
     fcfs_and_sjf,
     {{{"--svg", "fcfs.txt", "sjf.txt"}, "small-fcfs-sjf.svg"}}},
    // schedsim's job list on two processors with a switch cost, as a
    // picture: a lane a processor, the switches cross-hatched, an I/O lane
    // with a row a process, and the legend of all three.
    {"an_extended_report_as_a_picture",
     [] {
         return std::string("job 0  cpu 4 io 3 cpu 2  priority 0\njob 1  cpu 3 io 5 cpu 1  priority 2\n"
                            "job 2  cpu 2  priority 1\n");
     },
     {{"rr.txt", SCHEDSIM_PATH, {"-a", "rr", "-q", "2", "--cpus=2", "--switch=1", "-j"}}},
     {{{"--svg", "rr.txt"}, "schedsim-rr-cpus2-switch1.svg"}}},
    // Two thousand processes, as a picture: the merged lanes, their
    // legend, and the waits on a shared axis with the longest marked.
    {"a_big_batch_as_a_picture",
     two_thousand_batch,
     fcfs_and_sjf,
     {{{"--svg", "--width", "300", "fcfs.txt", "sjf.txt"}, "big-fcfs-sjf-w300.svg"}}},
};

class golden_output : public testing::TestWithParam<golden_case> {};

TEST_P(golden_output, is_the_golden_file)
{
    const golden_case& c = GetParam();
    const scratch dir;
    const std::string input = c.input();
    for (const golden_case::report_file& f : c.reports) {
        const auto written = testing_child::run(f.program, input, {.arguments = f.arguments});
        ASSERT_EQ(written.status, 0) << written.err;
        dir.file(f.name, written.out);
    }
    for (const golden_case::run& r : c.runs) {
        const auto got = testing_child::run(GANTT_PATH, "", {.arguments = r.arguments, .directory = dir.path});
        EXPECT_EQ(got.status, 0) << got.err;
        expect_golden(got.out, r.golden);
    }
}

INSTANTIATE_TEST_SUITE_P(gantt_pictures, golden_output, testing::ValuesIn(golden_cases),
                         [](const testing::TestParamInfo<golden_case>& info) { return std::string(info.param.name); });

// The errors of xmllint's HTML parser on `path`. The parser knows HTML 4
// only, so an element of HTML5's or SVG's is "invalid" to it, and those
// are left out; any other error, a tag closed out of turn or a bad entity,
// is kept.
std::vector<std::string> html_errors(const std::string& path)
{
    static const std::set<std::string> newer = {"main", "section", "aside",  "output", "svg",     "g",     "rect",
                                                "line", "text",    "tspan",  "defs",   "pattern", "title", "style",
                                                "nav",  "header",  "footer", "figure", "path"};
    const std::string errors = path + ".errors";
    std::vector<std::string> kept;
    if (std::system(("xmllint --html --noout " + path + " 2> " + errors).c_str()) != 0)
        kept.emplace_back("xmllint failed on " + path);
    std::istringstream lines(read_file(errors));
    const std::regex newer_tag("HTML parser error : Tag ([a-z]+) invalid");
    for (std::string line; std::getline(lines, line);) {
        if (line.find("error") == std::string::npos)
            continue;
        std::smatch tag;
        if (!std::regex_search(line, tag, newer_tag) || newer.count(tag[1]) == 0)
            kept.push_back(line);
    }
    return kept;
}

// A small page, byte for byte: round robin beside FCFS, with idle time,
// under a name that HTML must escape.
// It parses as HTML, and its chart is the SVG chart of the same reports,
// named for the page.
TEST(gantt_golden, a_small_page)
{
    const scratch dir;
    const std::string batch = "5\n0 5\n1 3\n2 1\n3 4\n16 2\n";
    dir.file("fcfs.txt", report(FCFS_PATH, batch));
    const auto rr = testing_child::run(ROUNDROBIN_PATH, batch, {.arguments = {"-q", "2"}});
    ASSERT_EQ(rr.status, 0) << rr.err;
    dir.file("rr&q2.txt", rr.out);
    const auto page =
        testing_child::run(GANTT_PATH, "", {.arguments = {"--html", "fcfs.txt", "rr&q2.txt"}, .directory = dir.path});
    EXPECT_EQ(page.status, 0) << page.err;
    expect_golden(page.out, "small-fcfs-roundrobin.html");
    const std::vector<std::string> errors = html_errors(dir.file("page.html", page.out));
    EXPECT_TRUE(errors.empty()) << errors.front();

    const auto svg =
        testing_child::run(GANTT_PATH, "", {.arguments = {"--svg", "fcfs.txt", "rr&q2.txt"}, .directory = dir.path});
    ASSERT_EQ(svg.status, 0) << svg.err;
    std::string chart = page.out.substr(page.out.find("<svg"));
    chart = chart.substr(0, chart.find("</svg>") + 6);
    const std::string named = " role=\"img\" aria-label=\"Gantt chart of the schedules\"";
    ASSERT_NE(chart.find(named), std::string::npos);
    chart.erase(chart.find(named), named.size());
    EXPECT_EQ(svg.out.substr(svg.out.find("<svg")), chart + "\n");
}

// A page with schedsim's story of an extended report beside a plain
// report without one: the story's lines are the events of its report at
// their times, as it words them; the extended report's panel lists the
// processes in I/O, the plain one's has no such line; and it parses.
TEST(gantt_e2e, html_page_with_a_story)
{
    const scratch dir;
    const std::string jobs = "job 0  cpu 4 io 3 cpu 2\njob 1  cpu 3 io 5 cpu 1\njob 2  cpu 2\n";
    const std::string story = dir.path + "/story.txt";
    const auto sim =
        testing_child::run(SCHEDSIM_PATH, jobs,
                           {.arguments = {"-a", "rr", "-q", "2", "--cpus=2", "--switch=1", "-j", "--story=" + story}});
    ASSERT_EQ(sim.status, 0) << sim.err;
    dir.file("sim.txt", sim.out);
    dir.file("fcfs.txt", report(FCFS_PATH, readme_batch));
    const auto page = testing_child::run(
        GANTT_PATH, "",
        {.arguments = {"--html", "--story", "story.txt", "sim.txt", "fcfs.txt"}, .directory = dir.path});
    ASSERT_EQ(page.status, 0) << page.err;
    std::string events = "\"events\":[";
    std::istringstream lines(read_file(story));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t blanks = line.find("  ");
        events += (events.back() == '[' ? "" : ",") + std::string("{\"time\":") + line.substr(2, blanks - 2) +
            ",\"text\":\"" + line.substr(blanks + 2) + "\"}";
    }
    events += "]}";
    EXPECT_NE(events.find("P1 runs on CPU 1: the head of the queue"), std::string::npos) << events;
    const std::size_t first = page.out.find(events);
    EXPECT_NE(first, std::string::npos) << events;
    EXPECT_EQ(page.out.find("\"events\":[]}", first), page.out.rfind("\"events\":")); // the second report's
    EXPECT_NE(page.out.find("<dt>in I/O (<span id=\"state-0-io-count\">0</span>)</dt><dd id=\"state-0-io\"></dd>"),
              std::string::npos);
    EXPECT_EQ(page.out.find("state-1-io"), std::string::npos);
    const std::vector<std::string> errors = html_errors(dir.file("page.html", page.out));
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// The check keeps what a browser would mend in silence, and only that.
TEST(gantt_e2e, html_errors_are_caught)
{
    const scratch dir;
    const std::string page = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>t</title></head>"
                             "<body><section><svg><rect/></svg><p>a &amp b</div></section></body></html>\n";
    const std::vector<std::string> errors = html_errors(dir.file("page.html", page));
    ASSERT_EQ(errors.size(), 2U);
    EXPECT_NE(errors[0].find("htmlParseEntityRef"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("Unexpected end tag : div"), std::string::npos) << errors[1];
}

// --html with --svg, or with a width out of its range, is a usage error.
TEST(gantt_e2e, html_usage_errors)
{
    const auto both = gantt("", {"--svg", "--html"});
    EXPECT_EQ(both.status, 2);
    EXPECT_EQ(both.err.substr(0, both.err.find('\n')), "gantt: --svg and --html: choose one");
    const auto narrow = gantt("", {"--html", "--width", "100"});
    EXPECT_EQ(narrow.status, 2);
    EXPECT_EQ(narrow.err.substr(0, narrow.err.find('\n')),
              "gantt: --width: \"100\" is not a number from 200 to 10000 (pixels, with --html)");
}

// A story (--story) is read whole before anything is written: each fault at
// its line, named by the story's file, and the report it goes with when it
// cannot be its story.
TEST(gantt_e2e, html_story_refusals)
{
    const scratch dir;
    const std::string good = dir.file("good.txt", report(FCFS_PATH, readme_batch)); // ends at 26
    struct refusal {
        std::string story;
        int status;
        std::string err; // after "gantt: " and the story's name
    };
    const std::string shape = " is not a line of schedsim's story (t=TIME, two blanks, the event)\n";
    const std::vector<refusal> refusals = {
        {"t=0  P0 arrives, burst 8\nt=1 P1 arrives\n", 1, ":2: \"t=1 P1 arrives\"" + shape},
        {"t=5  a\nt=3  b\n", 1, ":2: t=3 comes after t=5: a story's times never go back\n"},
        {"t=26  P2 completes\nt=27  x\n", 1,
         ":2: t=27 is past the end of " + good + " at 26: the story of another run?\n"},
        {"t=0  P0 arrives, burst 8", 1, ":1: \"t=0  P0 arrives, burst 8\" ends the input without its newline\n"},
        {"t=01  x\n", 1, ":1: \"t=01  x\"" + shape},
        {"t=-1  x\n", 1, ":1: \"t=-1  x\"" + shape},
        {"t=-0  x\n", 1, ":1: \"t=-0  x\"" + shape},
        {"t=+1  x\n", 1, ":1: \"t=+1  x\"" + shape},
        {"t=  x\n", 1, ":1: \"t=  x\"" + shape},
        {"t=3  \n", 1, ":1: \"t=3  \"" + shape},
        {"t=99999999999999999999  x\n", 1, ":1: \"t=99999999999999999999  ...\"" + shape},
        {"Number of processes: t=0  P0 arrives, burst 8\n", 1,
         ":1: \"Number of processes: t=0...\" is not a line of schedsim's story (t=TIME, two blanks, the event) "
         "(schedsim's prompts: give it --story=FILE for a story alone)\n"},
    };
    for (const refusal& r : refusals) {
        const std::string story = dir.file("story.txt", r.story);
        const auto got = gantt("", {"--html", "--story", story, good});
        EXPECT_EQ(got.out, "") << r.err;
        EXPECT_EQ(got.status, r.status) << r.err;
        EXPECT_EQ(got.err, "gantt: " + story + r.err);
    }
    const std::string story = dir.file("story.txt", "t=0  P0 arrives, burst 8\r\n");
    const auto usage = [](const std::string& message) {
        return "gantt: " + message +
            "\nUsage: gantt [--svg | --html | --figures] [--width N] [--compact]\n"
            "             [--label TEXT]... [--story FILE]... [FILE]...\nTry 'gantt --help' for more information.\n";
    };
    const std::vector<std::pair<std::vector<std::string>, std::string>> usages = {
        {{"--story", story, good}, usage("--story: the events are shown on the page of --html only")},
        {{"--svg", "--story", story, good}, usage("--story: the events are shown on the page of --html only")},
        {{"--html", "--story", story, "--story", story, good}, usage("2 stories (--story) for 1 report")},
        {{"--html", "--story", dir.path + "/none.txt", good},
         "gantt: " + dir.path + "/none.txt: No such file or directory\n"},
    };
    for (const auto& [arguments, err] : usages) {
        const auto got = gantt("", arguments);
        EXPECT_EQ(got.out, "") << err;
        EXPECT_EQ(got.err, err);
    }
    // A Windows line end is taken as the reader takes it.
    const auto windows = gantt("", {"--html", "--story", story, good});
    EXPECT_EQ(windows.status, 0) << windows.err;
    EXPECT_NE(windows.out.find("\"events\":[{\"time\":0,\"text\":\"P0 arrives, burst 8\"}]}"), std::string::npos);
}

} // namespace
