// gantt's library in memory: the reports it refuses, with the line and the
// message, and the figures at their edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "gantt/chart_model.h"
#include "gantt/svg_chart.h"
#include "gantt/text_chart.h"
#include "io/output.h"
#include "message/message.h"
#include "report_format/report_format.h"
#include "report_reader/report.h"
#include "tests/picture.h"
#include "tests/refusal.h"

namespace {

const std::string prompts = "Number of processes: Arrival time and Burst time:\n";
const std::string header = "ID\tAT\tBT\tET\tTAT\tWT\n";

using report_refusals::bad_case;
using report_refusals::report_refusal;

// Rows of a valid two-process report, then one of them spoilt at a time.
const std::string good_rows = "0\t0\t2\t2\t2\t0\n1\t5\t1\t6\t1\t0\n";
const std::string good_averages = "avg:\t\t\t\t1.5\t0\n";

const std::vector<bad_case> bad_reports = {
    {"empty", "", "1: the header line is missing (end of input)"},
    {"prompts_only", prompts, "1: the header line is missing (end of input)"},
    {"not_a_header", "ID AT BT CT TAT WT\n", "1: \"ID AT BT CT TAT WT\" is not the header line"},
    {"a_batch", "4\n0 5\n",
     "1: \"4\" is not the header line: this is a batch (a count and pairs): run it through fcfs "
     "or sjf first (or srtf, roundrobin or priority)"},
    {"a_batch_on_one_line", "2 0 5 1 3\n",
     "1: \"2 0 5 1 3\" is not the header line: this is a batch (a count and "
     "pairs): run it through fcfs or sjf first (or srtf, roundrobin or priority)"},
    {"header_after_prompts", prompts + "x\n", "2: \"x\" is not the header line"},
    {"five_fields", header + "0\t0\t2\t2\t2\n",
     "2: \"0\\x090\\x092\\x092\\x092\" is not a row of six integers (5 of its 6 fields: a terminal's wrapped or cut "
     "line?)"},
    {"five_fields_by_spaces", header + "0 0 2 2 2\n",
     "2: \"0 0 2 2 2\" is not a row of six integers (5 of its 6 fields, columns separated by spaces: a terminal's "
     "wrapped or cut line?)"},
    {"two_rows_run_together", header + "0 0 2 2 2 0 1 5 1 6 1 0\n",
     "2: \"0 0 2 2 2 0 1 5 1 6 1 0\" is not a row of six integers (12 fields, not 6, columns separated by spaces: two "
     "lines run together?)"},
    {"a_blank_at_the_end", header + "0\t0\t2\t2\t2\t0 \n",
     "2: \"0\\x090\\x092\\x092\\x092\\x090 \" is not a row of six integers (a blank at the start or the end of the "
     "line, which no report has)"},
    {"a_tab_before_the_line", header + "\t0\t0\t2\t2\t2\t0\n",
     "2: \"\\x090\\x090\\x092\\x092\\x092\\x090\" is not a row of six integers (a blank at the start or the end of the "
     "line, which no report has)"},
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
    // Read exactly as the schedulers write: no "-0", no leading zero, a
    // newline at the end of every line.
    {"minus_zero", header + "0\t0\t2\t2\t2\t-0\n",
     "2: \"0\\x090\\x092\\x092\\x092\\x09-0\" is not a row of six integers"},
    {"a_leading_zero", header + "0\t0008\t2\t10\t2\t0\n",
     "2: \"0\\x090008\\x092\\x0910\\x092\\x090\" is not a row of six integers"},
    {"a_zero_before_zero", header + "00\t0\t2\t2\t2\t0\n",
     "2: \"00\\x090\\x092\\x092\\x092\\x090\" is not a row of six integers"},
    {"a_plus_sign", header + "0\t+0\t2\t2\t2\t0\n",
     "2: \"0\\x09+0\\x092\\x092\\x092\\x090\" is not a row of six integers"},
    {"averages_without_newline", header + good_rows + "avg:\t\t\t\t1.5\t0",
     "4: \"avg:\\x09\\x09\\x09\\x091.5\\x090\" ends the input without its newline"},
    {"last_row_without_newline", header + "0\t0\t2\t2\t2\t0",
     "2: \"0\\x090\\x092\\x092\\x092\\x090\" ends the input without its newline"},
    // Windows line ends are read, and named where a line is refused for
    // another fault, however long the line.
    {"crlf_short_row", header + "0\t0\t2\t2\t2\r\n",
     "2: \"0\\x090\\x092\\x092\\x092\\x0d\" is not a row of six integers (5 of its 6 fields: a terminal's wrapped or "
     "cut line?; Windows (CRLF) line ends, which are read as well)"},
    {"crlf_long_row", header + "1000000\t1000000\t1000000\t1000000\t1000000\r\n",
     "2: \"1000000\\x091000000\\x091000000\\x09...\" is not a row of six integers (5 of its 6 fields: a terminal's "
     "wrapped or cut line?; Windows (CRLF) line ends, which are read as well)"},
    {"crlf_wrong_averages", header + good_rows + "avg:\t\t\t\t1.5\t0.5\r\n",
     "4: \"avg:\\x09\\x09\\x09\\x091.5\\x090.5\\x0d\" does not match the rows, whose averages are 1.5 and 0 (Windows "
     "(CRLF) line ends, which are read as well)"},
    {"crlf_without_the_last_newline", header + good_rows + "avg:\t\t\t\t1.5\t0\r",
     "4: \"avg:\\x09\\x09\\x09\\x091.5\\x090\\x0d\" ends the input without its newline (Windows (CRLF) line ends, "
     "which are read as well)"},
    {"spaced_minus_zero", header + "0 0 2 2 2 -0\n", "2: \"0 0 2 2 2 -0\" is not a row of six integers"},
};

TEST_P(report_refusal, names_the_fault_and_its_line)
{
    const bad_case& c = GetParam();
    try {
        report_reader::read_report(c.text, "t");
        ADD_FAILURE() << "accepted";
    } catch (const message::failure& problem) {
        EXPECT_EQ(std::string(problem.what()), "t:" + c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(bad_reports, report_refusal, ::testing::ValuesIn(bad_reports),
                         [](const auto& info) { return std::string(info.param.name); });

// The name of a report reaches a message printable, as in the charts.
TEST(gantt_report, a_name_in_a_message_is_printable)
{
    try {
        report_reader::read_report("x\n", "a\nb\x1b[7m");
        ADD_FAILURE() << "accepted";
    } catch (const message::failure& problem) {
        EXPECT_EQ(std::string(problem.what()), "a\\x0ab\\x1b[7m:1: \"x\" is not the header line");
    }
}

// The one escaping of the SVG chart and the page: text and attribute
// values alike, so '"' too, and nothing else changed.
TEST(gantt_markup, escapes_what_markup_gives_a_meaning_to)
{
    EXPECT_EQ(gantt::markup_escaped("a<b>&\"c'd \\x22"), "a&lt;b&gt;&amp;&quot;c'd \\x22");
    EXPECT_EQ(gantt::markup_escaped(""), "");
}

// `text` read through a pipe, in blocks; the message of its refusal, or
// "" when it is accepted.
std::string refusal_through_a_pipe(const std::string& text)
{
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    std::thread writer([&] {
        io::write_all(fds[1], text);
        close(fds[1]);
    });
    std::string refusal;
    report_reader::line_source lines(fds[0]);
    try {
        report_reader::read_report(lines, "t");
    } catch (const message::failure& problem) {
        refusal = problem.what();
    }
    writer.join();
    close(fds[0]);
    return refusal;
}

// Read through a file descriptor in blocks, a line of 65536 bytes is read
// whole, and one byte more is refused as too long.
TEST(gantt_report, a_line_may_be_65536_bytes_long)
{
    const std::string longest(65536, 'x');
    EXPECT_EQ(refusal_through_a_pipe(header + longest + "\n"),
              "t:2: \"xxxxxxxxxxxxxxxxxxxxxxxx...\" is not a row of six integers");
    EXPECT_EQ(refusal_through_a_pipe(header + longest + "x\n"), "t:2: a line longer than 65536 bytes");
    // Block boundaries anywhere in a long report.
    std::string rows;
    for (int id = 0; id < 20000; ++id)
        rows += std::to_string(id) + "\t0\t0\t0\t0\t0\n";
    EXPECT_EQ(refusal_through_a_pipe(header + rows + "avg:\t\t\t\t0\t0\n"), "");
}

TEST(gantt_report, figures_of_a_schedule_with_idle_time)
{
    // Idle from 0 to 3 and from 5 to 8; P1 waits 1.
    const report_reader::report r = report_reader::read_report(
        prompts + header + "0\t3\t2\t5\t2\t0\n1\t7\t1\t9\t2\t1\n2\t8\t0\t9\t1\t1\navg:\t\t\t\t1.66667\t0.666667\n",
        "t");
    const report_reader::figures& f = r.summary;
    EXPECT_EQ(f.processes, 3);
    EXPECT_EQ(f.makespan, 9);
    EXPECT_EQ(f.busy, 3);
    EXPECT_EQ(f.idle, 6);
    EXPECT_DOUBLE_EQ(*f.utilisation, 100.0 / 3);
    EXPECT_DOUBLE_EQ(*f.throughput, 3.0 / 9);
    EXPECT_EQ(*f.longest_wait, 1);
    EXPECT_EQ(f.longest_waiter, 1); // the lower id of equal waits
}

// Rows in id order whose runs are not in time order: the runs come out
// sorted by start, an instant before the run that starts with it, at
// times of one, two and three radix digits.
TEST(gantt_report, runs_are_put_in_time_order)
{
    for (const std::int64_t scale : {1, 10'000, 10'000'000}) {
        // id, arrival, burst, completion, in units of `scale`.
        const std::vector<std::array<std::int64_t, 4>> rows = {
            {0, 0, 3, 10}, {1, 0, 2, 4}, {2, 0, 2, 2}, {3, 4, 0, 4}, {4, 4, 3, 7}, {5, 1, 0, 10},
        };
        std::string text = header;
        std::int64_t tat = 0;
        std::int64_t wt = 0;
        for (const auto& [id, at, bt, et] : rows) {
            text += std::to_string(id) + "\t" + std::to_string(at * scale) + "\t" + std::to_string(bt * scale) + "\t" +
                std::to_string(et * scale) + "\t" + std::to_string((et - at) * scale) + "\t" +
                std::to_string((et - at - bt) * scale) + "\n";
            tat += (et - at) * scale;
            wt += (et - at - bt) * scale;
        }
        text += report_format::averages_line(static_cast<double>(tat) / 6, static_cast<double>(wt) / 6);
        const report_reader::report r = report_reader::read_report(text, "t");
        std::vector<std::int32_t> order;
        for (const report_reader::run& run : r.runs) {
            order.push_back(run.id);
            EXPECT_EQ(run.end - run.start, rows[static_cast<std::size_t>(run.id)][2] * scale);
        }
        // P3's instant at 4 before P4's run from 4; P5's instant at 10 last.
        EXPECT_EQ(order, (std::vector<std::int32_t>{2, 1, 3, 4, 0, 5})) << "scale " << scale;
    }
}

TEST(gantt_report, zero_makespan_has_no_rates)
{
    const report_reader::report r =
        report_reader::read_report(header + "0\t0\t0\t0\t0\t0\n1\t0\t0\t0\t0\t0\navg:\t\t\t\t0\t0\n", "t");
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
    const report_reader::report r =
        report_reader::read_report(header + rows + "avg:\t\t\t\t0\t0\n", "a-rather-long-file-name.txt");
    const std::string chart = gantt::text_chart({&r, 1}, gantt::least_width);
    // The instants in rows, the last of them at the end.
    EXPECT_NE(chart.find("\n|P27|P28|P29|\n0   0   0   0\n"), std::string::npos) << chart;
    std::istringstream lines(chart);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), static_cast<std::size_t>(gantt::least_width)) << line;
        EXPECT_FALSE(line.ends_with(' ')) << '"' << line << '"';
    }
}

// Many processes, so that the chart is an overview at 60 columns.
std::string many_rows(int count)
{
    std::string rows;
    for (int id = 0; id < count; ++id)
        rows += std::to_string(id) + "\t" + std::to_string(id) + "\t1\t" + std::to_string(id + 1) + "\t1\t0\n";
    return rows;
}

// A report whose makespan is 0, too many processes to label in 200 rows,
// says so in an overview beside another as it does alone.
TEST(gantt_text, a_zero_makespan_beside_an_overview)
{
    std::string instants;
    for (int id = 0; id < 3000; ++id)
        instants += std::to_string(id) + "\t0\t0\t0\t0\t0\n";
    const std::vector<report_reader::report> reports = {
        report_reader::read_report(header + instants + "avg:\t\t\t\t0\t0\n", "instants"),
        report_reader::read_report(header + many_rows(3000) + "avg:\t\t\t\t1\t0\n", "many"),
    };
    const std::string said = "instants\n(all 3000 processes ran for no time, at time 0)\n  processes";
    EXPECT_TRUE(gantt::text_chart({&reports[0], 1}, 60).starts_with(said)) << gantt::text_chart({&reports[0], 1}, 60);
    EXPECT_TRUE(gantt::text_chart(reports, 60).starts_with(said)) << gantt::text_chart(reports, 60);
}

// Busy 99996 of 100000 is not 100%, and the star goes to the real 100%:
// one process of 99996 units, started at 4 or at once.
TEST(gantt_text, utilisation_is_never_rounded_to_a_full_processor)
{
    const std::vector<report_reader::report> reports = {
        report_reader::read_report(header + "0\t0\t99996\t100000\t100000\t4\navg:\t\t\t\t100000\t4\n", "idled"),
        report_reader::read_report(header + "0\t0\t99996\t99996\t99996\t0\navg:\t\t\t\t99996\t0\n", "full"),
    };
    // Wide enough for the whole table, whose rows are looked for.
    const std::string chart = gantt::text_chart(reports, 200);
    EXPECT_NE(chart.find("  CPU utilisation     99.996%\n"), std::string::npos) << chart;
    EXPECT_NE(chart.find("idled   1          100000    99996  4     99.996%  "), std::string::npos) << chart;
    EXPECT_NE(chart.find("full    1          99996*    99996  0*    100%*    "), std::string::npos) << chart;
}

// A process narrower than a pixel merged with idle time keeps its colour,
// and its title says what the rectangle holds.
TEST(gantt_svg, one_process_merged_with_idle_time)
{
    const report_reader::report r = report_reader::read_report(
        header + "0\t0\t2\t2\t2\t0\n1\t10\t10000\t10010\t10000\t0\navg:\t\t\t\t5001\t0\n", "t");
    const std::string svg = gantt::svg_chart({&r, 1});
    EXPECT_NE(svg.find("fill=\"" + gantt::process_colour(0) +
                       "\" fill-opacity=\"0.2\"><title>P0 and idle from 0 to 10</title>"),
              std::string::npos)
        << svg;
    EXPECT_EQ(svg.find(" processes from "), std::string::npos) << svg;
}

TEST(gantt_layout, busy_time_per_bin_is_exact)
{
    const report_reader::report r = report_reader::read_report(
        header + "0\t0\t3\t3\t3\t0\n1\t5\t4\t9\t4\t0\n2\t9\t1\t10\t1\t0\navg:\t\t\t\t2.66667\t0\n", "t");
    // Bins [0,3) [3,6) [6,10).
    EXPECT_EQ(gantt::busy_per_bin(r, {10, 3}), (std::vector<std::int64_t>{3, 1, 4}));
    EXPECT_EQ(gantt::busy_per_bin(r, {10, 10}), (std::vector<std::int64_t>{1, 1, 1, 0, 0, 1, 1, 1, 1, 1}));
}

TEST(gantt_layout, round_ticks)
{
    EXPECT_EQ(gantt::round_ticks(26, 5), (std::vector<std::int64_t>{0, 5, 10, 15, 20, 25}));
    EXPECT_EQ(gantt::round_ticks(0, 5), (std::vector<std::int64_t>{0}));
    EXPECT_EQ(gantt::round_ticks(3, 5), (std::vector<std::int64_t>{0, 1, 2, 3}));
    EXPECT_EQ(gantt::round_ticks(50'509'317, 6).size(), 6U); // 0 to 50000000 by 10000000
}

} // namespace

namespace {

// Round robin with a quantum of 2: P0 (0, 5), P1 (1, 3), P2 (2, 1), the
// textbook rule putting P1 and P2 ahead of the preempted P0.
const std::string rr_table = header + "0\t0\t5\t9\t9\t4\n1\t1\t3\t8\t7\t4\n2\t2\t1\t5\t3\t2\n" +
    "avg:\t\t\t\t6.33333\t3.33333\nslices:\nID\tSTART\tEND\n"; // lines 1 to 7
const std::string rr_slices = "0\t0\t2\n1\t2\t4\n2\t4\t5\n0\t5\t7\n1\t7\t8\n0\t8\t9\n"; // lines 8 to 13

// P0 (0, 4, priority 2) preempted by P1 (1, 2, priority 0), then P2 (2, 1,
// priority 1).
const std::string priority_report = "Number of processes: Arrival time, Burst time and Priority:\n"
                                    "ID\tAT\tBT\tPR\tET\tTAT\tWT\n0\t0\t4\t2\t7\t7\t3\n1\t1\t2\t0\t3\t2\t0\n"
                                    "2\t2\t1\t1\t4\t2\t1\navg:\t\t\t\t\t3.66667\t1.33333\n"
                                    "slices:\nID\tSTART\tEND\n0\t0\t1\n1\t1\t3\n2\t3\t4\n0\t4\t7\n";

const std::vector<bad_case> bad_slices = {
    {"slices_header_missing", header + "0\t0\t2\t2\t2\t0\navg:\t\t\t\t2\t0\nslices:\n",
     "4: the slices' header line is missing (end of input)"},
    {"not_the_slices_header", header + "0\t0\t2\t2\t2\t0\navg:\t\t\t\t2\t0\nslices:\nID\tSTART\n",
     "5: \"ID\\x09START\" is not the slices' header line"},
    {"not_a_slice", rr_table + "0\t0\n",
     "8: \"0\\x090\" is not a slice of three integers (2 of its 3 fields: a terminal's wrapped or cut line?)"},
    {"a_second_section", rr_table + rr_slices + "slices:\n", "14: \"slices:\" is not a slice of three integers"},
    {"a_slice_without_newline", rr_table + "0\t0\t2\n1\t2\t4\n2\t4\t5\n0\t5\t7\n1\t7\t8\n0\t8\t9",
     "13: \"0\\x098\\x099\" ends the input without its newline"},
    {"not_in_the_table", rr_table + "3\t0\t2\n", "8: a slice of P3, which is not in the table"},
    {"negative_start", rr_table + "0\t-1\t2\n", "8: P0: slice start -1 is negative"},
    {"ends_before_it_starts", rr_table + "0\t2\t0\n", "8: P0 runs from 2 to 0, which ends before it starts"},
    {"overlap", rr_table + "0\t0\t2\n1\t1\t4\n", "9: P1 runs from 1 to 4 while P0 holds the processor until 2"},
    {"before_arrival", rr_table + "1\t0\t2\n", "8: P1 runs from 0 to 2 before it arrives at 1"},
    {"past_completion", rr_table + "0\t0\t2\n1\t2\t4\n2\t4\t6\n", "10: P2 runs from 4 to 6 past its completion time 5"},
    // Only a burst of 0 has a slice of length 0, and only one.
    {"a_slice_of_length_0", rr_table + "0\t0\t2\n2\t2\t2\n",
     "9: P2 runs from 2 to 2: a slice of length 0, which only a burst of 0 has"},
    {"a_second_slice_of_a_burst_of_0",
     header + "0\t0\t0\t0\t0\t0\navg:\t\t\t\t0\t0\nslices:\nID\tSTART\tEND\n0\t0\t0\n0\t0\t0\n",
     "7: P0 runs from 0 to 0: a second slice of a burst of 0, which has one"},
    {"more_than_the_burst", rr_table + "0\t0\t2\n2\t2\t3\n2\t3\t4\n",
     "10: P2's slices add up to 2 by this one, more than its burst time 1"},
    {"less_than_the_burst", rr_table + "0\t0\t2\n1\t2\t4\n2\t4\t5\n0\t5\t7\n1\t7\t8\n",
     "11: P0's slices add up to 4, less than its burst time 5"},
    {"last_slice_not_at_completion",
     header + "0\t0\t2\t4\t4\t2\navg:\t\t\t\t4\t2\nslices:\nID\tSTART\tEND\n0\t0\t1\n0\t2\t3\n",
     "7: P0's last slice ends at 3, not at its completion time 4"},
    {"a_process_without_a_slice", rr_table + "0\t0\t2\n1\t2\t4\n0\t5\t7\n1\t7\t8\n0\t8\t9\n", "4: P2 has no slice"},
    // Slices read many at a time, ahead of their checks: a fault amid
    // them is still named at its line, and the first one in the report.
    {"overlap_amid_many", rr_table + "0\t0\t2\n1\t1\t4\n" + rr_slices + rr_slices,
     "9: P1 runs from 1 to 4 while P0 holds the processor until 2"},
    {"not_a_slice_amid_many", rr_table + "0\t0\t2\n1\t2\t4\n2\t4\t5\n0\t5\t7x\n" + rr_slices,
     "11: \"0\\x095\\x097x\" is not a slice of three integers"},
    {"a_fault_before_a_line_not_a_slice", rr_table + "0\t0\t2\n1\t2\t4\n2\t4\t6\nx\n" + rr_slices,
     "10: P2 runs from 4 to 6 past its completion time 5"},
    {"a_fault_after_a_copied_line", rr_table + "0 0 2\n1\t2\t4\n2\t4\t5\n0\t5\t7\n3\t7\t8\n" + rr_slices,
     "12: a slice of P3, which is not in the table"},
    {"averages_of_the_rows_first", header + "0\t0\t2\t2\t2\t0\navg:\t\t\t\t2\t1\nslices:\nID\tSTART\tEND\n0\t5\t9\n",
     "3: \"avg:\\x09\\x09\\x09\\x092\\x091\" does not match the rows, whose averages are 2 and 0"},
    // The table with priorities.
    {"negative_priority", "ID\tAT\tBT\tPR\tET\tTAT\tWT\n0\t0\t2\t-2\t2\t2\t0\n", "2: P0: priority -2 is negative"},
    {"six_fields_under_seven", "ID\tAT\tBT\tPR\tET\tTAT\tWT\n0\t0\t2\t2\t2\t0\n",
     "2: \"0\\x090\\x092\\x092\\x092\\x090\" is not a row of seven integers (6 fields, as in a table without PR)"},
    {"averages_under_the_wrong_columns", "ID\tAT\tBT\tPR\tET\tTAT\tWT\n0\t0\t2\t1\t2\t2\t0\navg:\t\t\t\t2\t0\n",
     "3: \"avg:\\x09\\x09\\x09\\x092\\x090\" does not match the rows, whose averages are 2 and 0"},
};

INSTANTIATE_TEST_SUITE_P(bad_slices, report_refusal, ::testing::ValuesIn(bad_slices),
                         [](const auto& info) { return std::string(info.param.name); });

// What a copy loses nothing by is read as the exact report: Windows line
// ends, and runs of spaces and tabs between fields, as a terminal shows a
// table. The runs and every figure come out the same.
struct lenient_case {
    const char* name;
    std::string exact;
    std::string (*spoilt)(const std::string&);
};

void PrintTo(const lenient_case& c, std::ostream* os)
{
    *os << c.name;
}

std::string with_crlf(const std::string& text)
{
    std::string out;
    for (const char c : text)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// Each tab a run of spaces, as a terminal shows tab stops.
std::string as_on_a_terminal(const std::string& text)
{
    std::string out;
    std::size_t column = 0;
    for (const char c : text) {
        if (c == '\t') {
            do
                out += ' ';
            while (++column % 8 != 0);
        } else {
            out += c;
            column = c == '\n' ? 0 : column + 1;
        }
    }
    return out;
}

std::string both(const std::string& text)
{
    return with_crlf(as_on_a_terminal(text));
}

// Tabs and spaces mixed: each tab after a digit a space and a tab.
std::string mixed(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
        out += text[i] == '\t' && i > 0 && text[i - 1] >= '0' && text[i - 1] <= '9' ? std::string(" \t")
                                                                                    : std::string(1, text[i]);
    return out;
}

class gantt_leniency : public ::testing::TestWithParam<lenient_case> {};

TEST_P(gantt_leniency, reads_as_the_exact_report)
{
    const lenient_case& c = GetParam();
    const report_reader::report exact = report_reader::read_report(c.exact, "t");
    const std::string spoilt = c.spoilt(c.exact);
    ASSERT_NE(spoilt, c.exact);
    const report_reader::report read = report_reader::read_report(spoilt, "t");
    ASSERT_EQ(read.runs.size(), exact.runs.size());
    for (std::size_t i = 0; i < read.runs.size(); ++i) {
        EXPECT_EQ(read.runs[i].start, exact.runs[i].start);
        EXPECT_EQ(read.runs[i].end, exact.runs[i].end);
        EXPECT_EQ(read.runs[i].id, exact.runs[i].id);
    }
    EXPECT_EQ(read.sliced, exact.sliced);
    EXPECT_EQ(gantt::text_chart({&read, 1}, 80), gantt::text_chart({&exact, 1}, 80));
}

const std::string idle_report =
    prompts + header + "0\t3\t2\t5\t2\t0\n1\t7\t1\t9\t2\t1\n2\t8\t0\t9\t1\t1\navg:\t\t\t\t1.66667\t0.666667\n";

// The batch of `idle_report` scheduled otherwise: P1 before P2, whose
// burst is 0.
const std::string idle_report_otherwise =
    header + "0\t3\t2\t5\t2\t0\n1\t7\t1\t8\t1\t0\n2\t8\t0\t8\t0\t0\navg:\t\t\t\t1\t0\n";

const std::vector<lenient_case> lenient_cases = {
    {"crlf", idle_report, with_crlf},
    {"terminal_spaces", idle_report, as_on_a_terminal},
    {"terminal_spaces_and_crlf", idle_report, both},
    {"tabs_and_spaces", idle_report, mixed},
    {"slices_crlf", rr_table + rr_slices, with_crlf},
    {"slices_terminal_spaces_and_crlf", rr_table + rr_slices, both},
    {"priorities_terminal_spaces", priority_report, as_on_a_terminal},
    {"priorities_crlf", priority_report, with_crlf},
};

INSTANTIATE_TEST_SUITE_P(copies, gantt_leniency, ::testing::ValuesIn(lenient_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(gantt_slices, figures_of_a_round_robin)
{
    const report_reader::report r = report_reader::read_report(rr_table + rr_slices, "t");
    const report_reader::figures& f = r.summary;
    EXPECT_TRUE(r.sliced);
    EXPECT_EQ(f.processes, 3);
    EXPECT_EQ(f.makespan, 9);
    EXPECT_DOUBLE_EQ(*f.average_waiting, 10.0 / 3);
    // First starts 0, 2 and 4 against arrivals 0, 1 and 2.
    EXPECT_DOUBLE_EQ(*f.average_response, 1);
    EXPECT_EQ(*f.longest_response, 2);
    EXPECT_EQ(f.longest_responder, 2);
    EXPECT_EQ(f.context_switches, 5);
    ASSERT_EQ(r.runs.size(), 6U);
    const std::string chart = gantt::text_chart({&r, 1}, 60);
    EXPECT_TRUE(chart.starts_with("t\n|P0          |P1          |P2   |P0          |P1   |P0   |\n"
                                  "0            2            4     5            7     8     9\n"))
        << chart;
}

// Without slices the response is the wait, and the switches are between
// the processes that take time: an instant is not a switch, nor is idle
// time between two runs of one process.
TEST(gantt_slices, response_and_switches_without_and_with_slices)
{
    const report_reader::report plain = report_reader::read_report(
        header + "0\t0\t2\t2\t2\t0\n1\t1\t0\t2\t1\t1\n2\t1\t3\t5\t4\t1\navg:\t\t\t\t2.33333\t0.666667\n", "t");
    EXPECT_EQ(plain.summary.average_response, plain.summary.average_waiting);
    EXPECT_EQ(plain.summary.longest_response, plain.summary.longest_wait);
    EXPECT_EQ(plain.summary.context_switches, 1);
    const report_reader::report sliced = report_reader::read_report(
        header +
            "0\t0\t2\t5\t5\t3\n1\t1\t0\t3\t2\t2\navg:\t\t\t\t3.5\t2.5\nslices:\nID\tSTART\tEND\n"
            "0\t0\t1\n1\t3\t3\n0\t4\t5\n",
        "t");
    EXPECT_EQ(sliced.summary.context_switches, 0);
    EXPECT_EQ(*sliced.summary.longest_response, 2);
    EXPECT_EQ(sliced.summary.longest_responder, 1);
}

TEST(gantt_slices, the_table_with_priorities)
{
    const report_reader::report r = report_reader::read_report(priority_report, "t");
    EXPECT_EQ(r.summary.processes, 3);
    EXPECT_DOUBLE_EQ(*r.summary.average_turnaround, 11.0 / 3);
    EXPECT_EQ(r.summary.context_switches, 3);
    // Without its slices it is a schedule of its own, which overlaps.
    const std::string table = priority_report.substr(0, priority_report.find("slices:"));
    try {
        report_reader::read_report(table, "t");
        ADD_FAILURE() << "accepted";
    } catch (const message::failure& problem) {
        EXPECT_EQ(std::string(problem.what()), "t:3: P0 runs from 3 to 7 while P2 holds the processor until 4");
    }
}

// More slices than processes: the runs become the busy stretches, exact for
// the overview, and no process is drawn alone.
TEST(gantt_slices, many_slices_become_busy_stretches)
{
    // P0 and P1 arrive at 0 with bursts of 3000 and take turns of 1, idle
    // from 6000 to 6010, where P2 (burst 5) runs alone.
    std::string text = header + "0\t0\t3000\t5999\t5999\t2999\n1\t0\t3000\t6000\t6000\t3000\n" +
        "2\t6010\t5\t6015\t5\t0\navg:\t\t\t\t4001.33\t1999.67\nslices:\nID\tSTART\tEND\n";
    for (int t = 0; t < 6000; ++t)
        text += std::to_string(t % 2) + "\t" + std::to_string(t) + "\t" + std::to_string(t + 1) + "\n";
    text += "2\t6010\t6015\n";
    const report_reader::report r = report_reader::read_report(text, "t");
    EXPECT_FALSE(r.each_process_shown);
    ASSERT_EQ(r.runs.size(), 2U);
    EXPECT_EQ(r.runs[0].start, 0);
    EXPECT_EQ(r.runs[0].end, 6000);
    EXPECT_EQ(r.runs[1].start, 6010);
    EXPECT_EQ(r.summary.context_switches, 6000);
    EXPECT_EQ(gantt::busy_per_bin(r, {6015, 3}), (std::vector<std::int64_t>{2005, 2005, 1995}));
    const std::string chart = gantt::text_chart({&r, 1}, 80);
    EXPECT_NE(chart.find("overview of 3 processes"), std::string::npos) << chart;
}

} // namespace

namespace {

// A first-come-first-served report of `count` processes from a fixed
// draw, with idle gaps now and then, written as fcfs writes it.
std::string fcfs_report(int count)
{
    std::string rows;
    std::int64_t clock = 0;
    std::int64_t tat = 0;
    std::int64_t wt = 0;
    std::uint32_t state = 7;
    std::int64_t arrival = 0;
    for (int id = 0; id < count; ++id) {
        state = state * 1103515245U + 12345U;
        arrival += (state >> 16) % 7;
        const std::int64_t burst = 1 + (state >> 8) % 9;
        clock = std::max(clock, arrival) + burst;
        rows += std::to_string(id) + "\t" + std::to_string(arrival) + "\t" + std::to_string(burst) + "\t" +
            std::to_string(clock) + "\t" + std::to_string(clock - arrival) + "\t" +
            std::to_string(clock - arrival - burst) + "\n";
        tat += clock - arrival;
        wt += clock - arrival - burst;
    }
    return header + rows +
        report_format::averages_line(static_cast<double>(tat) / count, static_cast<double>(wt) / count);
}

// Reports as a chart is asked for them, under their titles.
struct chart_case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> reports; // title, text
};

void PrintTo(const chart_case& c, std::ostream* os)
{
    *os << c.name;
}

const std::string long_name = "/home/student/operating-systems/week-03/first-come-first-served.txt";

const std::vector<chart_case> chart_cases = {
    {"one", {{"t", idle_report}}},
    {"two_with_long_names", {{long_name, idle_report}, {long_name + ".again", idle_report_otherwise}}},
    {"big_batches", {{"fcfs.txt", fcfs_report(3000)}, {long_name, fcfs_report(2500)}}},
    {"round_robin_slices", {{"rr.txt", rr_table + rr_slices}, {"fcfs.txt", fcfs_report(3)}}},
};

// The columns a line takes at a terminal, a character each.
std::size_t columns_of(const std::string& line)
{
    return static_cast<std::size_t>(
        std::count_if(line.begin(), line.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; }));
}

class gantt_fit : public ::testing::TestWithParam<std::tuple<chart_case, int>> {};

TEST_P(gantt_fit, every_line_fits_the_width_and_none_ends_in_a_blank)
{
    const auto& [c, width] = GetParam();
    std::vector<report_reader::report> reports;
    for (const auto& [title, text] : c.reports)
        reports.push_back(report_reader::read_report(text, title));
    const std::string chart = gantt::text_chart(reports, width);
    ASSERT_TRUE(chart.ends_with('\n'));
    std::istringstream lines(chart);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(columns_of(line), static_cast<std::size_t>(width)) << "\"" << line << "\"\n" << chart;
        EXPECT_FALSE(line.ends_with(' ')) << "\"" << line << "\"\n" << chart;
    }
    // The comparison keeps its mark of the best in whatever form it takes,
    // or, for different batches, says so and marks nothing.
    if (reports.size() > 1 && gantt::batch_difference(reports).empty()) {
        EXPECT_NE(chart.find('*'), std::string::npos) << chart;
    } else if (reports.size() > 1) {
        std::string joined = chart; // the lines broken at the width joined again
        for (std::size_t at = joined.find("\n    "); at != std::string::npos; at = joined.find("\n    ", at))
            joined.replace(at, 5, " ");
        EXPECT_NE(joined.find("comparison (no best is marked: the batches differ)\n"), std::string::npos) << chart;
        EXPECT_EQ(chart.find('*'), std::string::npos) << chart;
    }
}

INSTANTIATE_TEST_SUITE_P(charts, gantt_fit,
                         ::testing::Combine(::testing::ValuesIn(chart_cases), ::testing::Values(20, 40, 80, 200)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_at_" +
                                 std::to_string(std::get<1>(info.param));
                         });

// The overview and the waits at a round number of time units a column: 1,
// 2 or 5 times a power of ten, the least at which the span fits.
TEST(gantt_layout, round_step)
{
    EXPECT_EQ(gantt::round_step(26, 78), 1);
    EXPECT_EQ(gantt::round_step(100, 78), 2);
    EXPECT_EQ(gantt::round_step(50'505'942, 78), 1'000'000);
    EXPECT_EQ(gantt::round_step(50'505'942, 38), 2'000'000);
    EXPECT_EQ(gantt::round_step(391, 78), 10); // 5 would take 79 columns
    EXPECT_EQ(gantt::round_step(390, 78), 5);
}

// The waits of two reports counted in bins of one shared round step, each
// process in the bin of its wait, the longest in the last bin.
TEST(gantt_layout, waits_on_a_shared_axis)
{
    const std::vector<report_reader::report> reports = {report_reader::read_report(idle_report, "a"),
                                                        report_reader::read_report(rr_table + rr_slices, "b")};
    const gantt::wait_histogram h = gantt::waits_of(reports, 3);
    EXPECT_EQ(h.longest, 4); // P0 of the round robin
    EXPECT_EQ(h.step, 2); // 0..4 in 3 bins
    EXPECT_EQ(h.bins, 3);
    EXPECT_EQ(h.counts[0], (std::vector<std::int64_t>{3, 0, 0})); // waits 0, 1, 1
    EXPECT_EQ(h.counts[1], (std::vector<std::int64_t>{0, 1, 2})); // waits 4, 4, 2
}

// The text of each label stands out on its fill by WCAG AA, whatever the
// process's colour.
TEST(gantt_svg, label_colours_meet_aa)
{
    for (std::int32_t id = 0; id < gantt::process_colours; ++id) {
        const std::string fill = gantt::process_colour(id);
        const std::string text = gantt::label_colour(fill);
        EXPECT_GE(picture::contrast(picture::from_hex(fill), picture::from_hex(text)), 4.5)
            << "P" << id << " " << fill << " " << text;
    }
}

// The CIEDE2000 of the tests against pairs that Sharma, Wu and Dalal
// (2005) give with their differences.
TEST(gantt_svg, colour_difference_is_ciede2000)
{
    const std::vector<std::tuple<picture::lab, picture::lab, double>> pairs = {
        {{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
        {{50, 0, 0}, {50, -1, 2}, 2.3669},
        {{50, 2.5, 0}, {73, 25, -18}, 27.1492},
        {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
    };
    for (const auto& [first, second, expected] : pairs)
        EXPECT_NEAR(picture::difference(first, second), expected, 1e-4);
}

// Processes that share a lane or the legend are told apart at a glance:
// any two of the first 20 ids at least 17 apart by CIEDE2000, of the first
// 40 at least 13, of all the colours nearly 11; every colour at least 11 from
// the idle greys, the merged slate and the page; past the palette, the
// colours come round again.
TEST(gantt_svg, process_colours_are_far_apart)
{
    std::vector<picture::rgb> colours;
    colours.reserve(gantt::process_colours);
    for (std::int32_t id = 0; id < gantt::process_colours; ++id)
        colours.push_back(picture::from_hex(gantt::process_colour(id)));
    for (const auto& [count, least] : {std::pair{20, 17.0}, std::pair{40, 13.0}, std::pair{64, 10.9}})
        for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i)
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_GE(picture::difference(colours[i], colours[j]), least) << "P" << i << " and P" << j;
    for (const char* other : {"#e4e4e4", "#b4b4b4", "#37474f", "#ffffff"})
        for (std::size_t i = 0; i < colours.size(); ++i)
            EXPECT_GE(picture::difference(colours[i], picture::from_hex(other)), 11.0) << "P" << i << " and " << other;
    for (const std::int32_t id : {0, 21, 63})
        EXPECT_EQ(gantt::process_colour(id + gantt::process_colours), gantt::process_colour(id));
}

// A report of processes that all arrive at 0 and run back to back in id
// order, with these bursts, as fcfs writes it.
std::string back_to_back(const std::vector<int>& bursts)
{
    std::string rows;
    std::int64_t clock = 0;
    std::int64_t tat = 0;
    std::int64_t wt = 0;
    for (std::size_t id = 0; id < bursts.size(); ++id) {
        clock += bursts[id];
        rows += std::to_string(id) + "\t0\t" + std::to_string(bursts[id]) + "\t" + std::to_string(clock) + "\t" +
            std::to_string(clock) + "\t" + std::to_string(clock - bursts[id]) + "\n";
        tat += clock;
        wt += clock - bursts[id];
    }
    const auto n = static_cast<double>(bursts.size());
    return header + rows + report_format::averages_line(static_cast<double>(tat) / n, static_cast<double>(wt) / n);
}

// The SVG's lines: the chart writes an element a line.
std::vector<std::string> svg_lines(const std::string& svg)
{
    std::vector<std::string> lines;
    std::istringstream in(svg);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The value of attribute `name` in `element`, as text; empty without it.
std::string svg_value(const std::string& element, const std::string& name)
{
    const std::string opening = " " + name + "=\"";
    const std::size_t at = element.find(opening);
    if (at == std::string::npos)
        return "";
    const std::size_t start = at + opening.size();
    return element.substr(start, element.find('"', start) - start);
}

double svg_attribute(const std::string& element, const std::string& name)
{
    const std::string value = svg_value(element, name);
    return value.empty() ? -1 : std::stod(value);
}

// The text between an element's opening tag and the next '<'.
std::string svg_content(const std::string& element)
{
    const std::size_t start = element.find('>') + 1;
    return element.substr(start, element.find('<', start) - start);
}

// The segments' rectangles, those with a title, in the order drawn.
struct drawn_rect {
    double x, width;
    std::string fill, title;
};

std::vector<drawn_rect> drawn_rects(const std::string& svg)
{
    std::vector<drawn_rect> found;
    for (const std::string& line : svg_lines(svg)) {
        const std::size_t title = line.find("><title>");
        if (line.starts_with("<rect ") && title != std::string::npos)
            found.push_back({svg_attribute(line, "x"), svg_attribute(line, "width"), svg_value(line, "fill"),
                             svg_content(line.substr(title + 1))});
    }
    return found;
}

// The text of the elements of class `name` whose baseline is at `y`, or
// above `y` when `above` is set.
std::vector<std::string> texts_at(const std::string& svg, const std::string& name, double y, bool above = false)
{
    std::vector<std::string> found;
    for (const std::string& line : svg_lines(svg)) {
        const double at = svg_attribute(line, "y");
        if (line.starts_with("<text ") && svg_value(line, "class") == name && (above ? at < y : at == y))
            found.push_back(svg_content(line));
    }
    return found;
}

using gantt::svg_layout::bar_height;
using gantt::svg_layout::bar_top;
using gantt::svg_layout::plot_left;

// The bar ends at the chart's right edge at any makespan: under 960 time
// units, at 961 and 2001 (where a pixel holds two), at 2001 in a chart of
// 300 pixels, and at 100000; and the last time unit, narrower than a pixel
// past the width, is still drawn in its process's colour.
TEST(gantt_svg, the_bar_fills_the_chart_at_any_makespan)
{
    for (const auto& [makespan, width] :
         {std::pair{40, 960.0}, {961, 960.0}, {2001, 960.0}, {2001, 300.0}, {100000, 960.0}}) {
        const report_reader::report r = report_reader::read_report(back_to_back({makespan - 1, 1}), "t");
        const std::vector<drawn_rect> rects = drawn_rects(gantt::svg_chart({&r, 1}, width));
        ASSERT_EQ(rects.size(), 2U) << makespan;
        EXPECT_NEAR(rects[0].x + rects[0].width, plot_left + width * (makespan - 1) / makespan, 0.01) << makespan;
        EXPECT_NEAR(rects[1].x + rects[1].width, plot_left + width, 1) << makespan;
        EXPECT_EQ(rects[1].fill, gantt::process_colour(1)) << makespan;
    }
}

// A zero burst first, or between two slices, leaves the times of the
// lane's boundaries in place; its instant is drawn after the rectangles
// beside it, over their edges, which would hide it otherwise.
TEST(gantt_svg, a_zero_burst_keeps_the_boundaries)
{
    const double times_y = bar_top(0) + bar_height + 13;
    for (const std::vector<int>& bursts : {std::vector<int>{0, 3, 4}, std::vector<int>{3, 0, 4}}) {
        const report_reader::report r = report_reader::read_report(back_to_back(bursts), "t");
        const std::string svg = gantt::svg_chart({&r, 1});
        EXPECT_EQ(texts_at(svg, "tick", times_y), (std::vector<std::string>{"0", "3", "7"})) << svg;
        const std::string instant = bursts[0] == 0 ? "<title>P0: 0 to 0</title>" : "<title>P1: 3 to 3</title>";
        const std::size_t at = svg.find(instant);
        ASSERT_NE(at, std::string::npos) << svg;
        EXPECT_GT(at, svg.find("<title>P2: 3 to 7</title>")) << svg;
    }
}

// Zero bursts between narrow slices are merged with them: 10000 of them,
// between slices of 1 unit, over 10000 units, give no more rectangles than
// a few a pixel.
TEST(gantt_svg, zero_bursts_between_narrow_slices_are_merged)
{
    std::vector<int> bursts(20000);
    for (std::size_t i = 0; i < bursts.size(); ++i)
        bursts[i] = static_cast<int>(i % 2);
    const report_reader::report r = report_reader::read_report(back_to_back(bursts), "t");
    const std::string svg = gantt::svg_chart({&r, 1});
    EXPECT_LT(drawn_rects(svg).size(), 3000U);
}

// Boundaries whose times would touch keep their marks: 8 at 9.6 pixels a
// unit leaves no room for 9, nor 10 for 11, and their marks say that a
// slice ends there.
TEST(gantt_svg, a_boundary_without_its_time_keeps_its_mark)
{
    const report_reader::report r = report_reader::read_report(back_to_back({8, 1, 1, 1, 89}), "t");
    const std::string svg = gantt::svg_chart({&r, 1});
    const double bottom = bar_top(0) + bar_height;
    EXPECT_EQ(texts_at(svg, "tick", bottom + 13), (std::vector<std::string>{"0", "8", "10", "100"})) << svg;
    std::vector<double> marks;
    for (const std::string& line : svg_lines(svg))
        if (line.starts_with("<line ") && svg_attribute(line, "y1") == bottom &&
            svg_attribute(line, "y2") == bottom + 3)
            marks.push_back(svg_attribute(line, "x1"));
    const std::vector<double> expected = {20, 20 + 8 * 9.6, 20 + 9 * 9.6, 20 + 10 * 9.6, 20 + 11 * 9.6, 980};
    ASSERT_EQ(marks.size(), expected.size()) << svg;
    for (std::size_t i = 0; i < marks.size(); ++i)
        EXPECT_NEAR(marks[i], expected[i], 0.01);
}

// A name in bold where it fits, smaller where only that fits, none in a
// slice too narrow for either: at 9.6 pixels a unit, P0's 1 unit takes
// none, P1's 2 the small one, P2's 3 and P3's the bold.
TEST(gantt_svg, every_slice_wide_enough_is_named)
{
    const report_reader::report r = report_reader::read_report(back_to_back({1, 2, 3, 94}), "t");
    const std::string svg = gantt::svg_chart({&r, 1});
    const double y = bar_top(0) + bar_height / 2 + 4;
    EXPECT_EQ(texts_at(svg, "label small", y), (std::vector<std::string>{"P1"})) << svg;
    EXPECT_EQ(texts_at(svg, "label", y), (std::vector<std::string>{"P2", "P3"})) << svg;
}

// The swatches of the processes' colours and what each says, in order:
// each swatch is followed by its text.
std::vector<std::pair<std::string, std::string>> process_swatches(const std::string& svg)
{
    std::vector<std::pair<std::string, std::string>> found;
    const std::vector<std::string> lines = svg_lines(svg);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string fill = svg_value(lines[i], "fill");
        if (lines[i].starts_with("<rect ") && lines[i].ends_with("/>") && svg_value(lines[i], "width") == "24" &&
            fill.starts_with('#') && fill != "#37474f")
            found.emplace_back(fill, svg_content(lines[i + 1]));
    }
    return found;
}

// The processes' colours are given when a slice is too narrow for its
// name, and not when every slice is named; processes that share a colour
// are named together under a note; past four a colour, the note alone.
TEST(gantt_svg, a_legend_of_the_processes_colours)
{
    const auto chart = [](const std::vector<int>& bursts) {
        const report_reader::report r = report_reader::read_report(back_to_back(bursts), "t");
        return gantt::svg_chart({&r, 1});
    };
    const std::string named = chart({5, 5});
    EXPECT_TRUE(process_swatches(named).empty()) << named;

    const std::string few = chart({1, 1, 1, 500});
    EXPECT_EQ(process_swatches(few),
              (std::vector<std::pair<std::string, std::string>>{{gantt::process_colour(0), "P0"},
                                                                {gantt::process_colour(1), "P1"},
                                                                {gantt::process_colour(2), "P2"},
                                                                {gantt::process_colour(3), "P3"}}))
        << few;
    EXPECT_EQ(few.find(" colours: "), std::string::npos) << few;

    const std::string hundred = chart(std::vector<int>(100, 1));
    EXPECT_NE(hundred.find(">100 processes and 64 colours: processes 64 ids apart share one, and the swatches name "
                           "them</text>"),
              std::string::npos)
        << hundred;
    const auto shared = process_swatches(hundred);
    ASSERT_EQ(shared.size(), 64U) << hundred;
    EXPECT_EQ(shared[0], std::pair(gantt::process_colour(0), std::string("P0 P64")));
    EXPECT_EQ(shared[35], std::pair(gantt::process_colour(35), std::string("P35 P99")));
    EXPECT_EQ(shared[36], std::pair(gantt::process_colour(36), std::string("P36")));

    const std::string many = chart(std::vector<int>(300, 1));
    EXPECT_NE(many.find(">300 processes and 64 colours: processes 64 ids apart share one; pointed at, a rectangle "
                        "names its process</text>"),
              std::string::npos)
        << many;
    EXPECT_TRUE(process_swatches(many).empty()) << many;
}

// With two lanes or more, the shared axis is drawn above the first lane as
// well as under the last; with one, under it only.
TEST(gantt_svg, the_axis_above_the_lanes)
{
    const std::vector<report_reader::report> reports = {report_reader::read_report(back_to_back({5, 5}), "a"),
                                                        report_reader::read_report(back_to_back({3, 7}), "b")};
    const double first_title = bar_top(0) - 6;
    EXPECT_EQ(texts_at(gantt::svg_chart(reports), "tick", first_title, true),
              (std::vector<std::string>{"0", "2", "4", "6", "8", "10"}));
    EXPECT_TRUE(texts_at(gantt::svg_chart({&reports[0], 1}), "tick", first_title, true).empty());
}

// With a makespan of 0 every wait is 0: said in a line, with no bin as wide
// as the chart and no mark of the longest wait; a step of one time unit
// is "1 time unit".
TEST(gantt_svg, waits_of_a_zero_makespan_and_of_one_unit_a_bin)
{
    const report_reader::report instants = report_reader::read_report(back_to_back({0, 0, 0}), "t");
    const std::string none = gantt::svg_chart({&instants, 1});
    EXPECT_NE(none.find(">waiting times: every wait is 0</text>"), std::string::npos) << none;
    EXPECT_EQ(none.find("a bin"), std::string::npos) << none;
    EXPECT_EQ(none.find("#b71c1c\""), std::string::npos) << none;
    EXPECT_EQ(none.find("fill=\"#455a64\""), std::string::npos) << none;

    // Pairs that arrive together, each a unit long: the second of each
    // waits 1, on 2000 units, so that the lane merges them.
    std::string rows;
    for (int id = 0; id < 2000; ++id) {
        const int arrival = id - id % 2;
        rows += std::to_string(id) + "\t" + std::to_string(arrival) + "\t1\t" + std::to_string(arrival + 1 + id % 2) +
            "\t" + std::to_string(1 + id % 2) + "\t" + std::to_string(id % 2) + "\n";
    }
    const report_reader::report pairs = report_reader::read_report(header + rows + "avg:\t\t\t\t1.5\t0.5\n", "t");
    const std::string one = gantt::svg_chart({&pairs, 1});
    EXPECT_NE(one.find(">waiting times, 1 time unit a bin, heights by the log of the count</text>"), std::string::npos)
        << one;
}

} // namespace

namespace {

// The comparison's form at each width: the whole table where it fits,
// turned (a figure a row) where that fits, columns in groups where even
// that does not, and a list a report at the narrowest; `*` in each.
struct form_case {
    const char* name;
    int reports;
    std::string title; // of each, numbered after
    int width;
    std::string first_lines; // from the comparison's heading
};

void PrintTo(const form_case& c, std::ostream* os)
{
    *os << c.name;
}

class gantt_comparison_form : public ::testing::TestWithParam<form_case> {};

TEST_P(gantt_comparison_form, fits_the_width)
{
    const form_case& c = GetParam();
    std::vector<report_reader::report> reports;
    reports.reserve(static_cast<std::size_t>(c.reports));
    for (int i = 0; i < c.reports; ++i)
        reports.push_back(
            report_reader::read_report(i % 2 == 0 ? idle_report : idle_report_otherwise, c.title + std::to_string(i)));
    const std::string chart = gantt::text_chart(reports, c.width);
    const std::string comparison = chart.substr(chart.find("\ncomparison") + 1);
    EXPECT_EQ(comparison.substr(0, c.first_lines.size()), c.first_lines) << comparison;
    EXPECT_NE(comparison.find('*'), std::string::npos);
}

const std::vector<form_case> forms = {
    {"whole", 2, "r", 200,
     "comparison (* marks the best of each column)\n"
     "report  processes  makespan  busy  idle  util    thruput   avg TAT  avg WT    max WT   avg RT    max RT   "
     "switches\n"},
    {"turned", 2, "r", 40,
     "comparison (* marks the best of each\n    row)\nfigure     r0        r1\nprocesses  3         3\n"},
    {"groups", 6, "report", 60,
     "comparison (* marks the best of each column)\n"
     "report   processes  makespan  busy  idle  util    thruput\n"
     "report0  3          9         3     6     33.33%  0.333333\n"
     "report1  3          8*        3     5*    37.5%*  0.375*\n"},
    {"list", 2, std::string(30, 'x'), 20,
     "comparison (* marks\n    the best of each\n    column)\nxxxxxxxxxxxxxxxxxxxx\n    xxxxxxxxxx0\n"
     "  processes 3\n"},
};

INSTANTIATE_TEST_SUITE_P(widths, gantt_comparison_form, ::testing::ValuesIn(forms),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
