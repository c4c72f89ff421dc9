// schedsim's extended report read back: a job list's table, the slices
// with their processor and kind, the processors' section. Each fault is
// named at its line; the figures count each processor, and the switches
// apart from busy and idle time.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "message/message.h"
#include "report_reader/report.h"
#include "tests/refusal.h"

namespace {

// schedsim -a rr -q 2 --cpus=2 --switch=1 on three jobs, two with I/O.
const std::vector<std::string> jobs_report = {
    "ID\tAT\tBT\tIO\tPR\tET\tTAT\tWT\tIOW", // 1
    "0\t0\t6\t3\t0\t12\t12\t3\t0",
    "1\t1\t4\t5\t2\t14\t13\t4\t0",
    "2\t2\t2\t0\t1\t5\t3\t1\t0",
    "avg:\t\t\t\t\t\t9.33333\t2.66667\t0", // 5
    "slices:",
    "ID\tSTART\tEND\tCPU\tKIND",
    "0\t0\t2\t0\trun", // 8
    "1\t1\t3\t1\trun",
    "2\t2\t3\t0\tswitch", // 10
    "0\t3\t4\t1\tswitch",
    "2\t3\t5\t0\trun",
    "0\t4\t6\t1\trun",
    "1\t5\t6\t0\tswitch",
    "1\t6\t7\t0\trun", // 15
    "0\t6\t9\t-\tio",
    "0\t9\t10\t0\tswitch",
    "1\t7\t12\t-\tio",
    "0\t10\t12\t0\trun",
    "1\t12\t13\t0\tswitch", // 20
    "1\t13\t14\t0\trun",
    "processors:",
    "CPU\tBUSY\tSWITCH\tIDLE",
    "0\t8\t4\t2",
    "1\t4\t1\t9", // 25
};

// schedsim -a srtf --cpus=2 on a batch: the schedulers' table, the
// extended slices.
const std::vector<std::string> batch_report = {
    "Number of processes: Arrival time and Burst time:",
    "ID\tAT\tBT\tET\tTAT\tWT",
    "0\t0\t8\t8\t8\t0",
    "1\t1\t4\t5\t4\t0",
    "2\t2\t9\t17\t15\t6", // 5
    "3\t3\t5\t10\t7\t2",
    "avg:\t\t\t\t8.5\t2",
    "slices:",
    "ID\tSTART\tEND\tCPU\tKIND",
    "1\t1\t5\t1\trun", // 10
    "0\t0\t8\t0\trun",
    "3\t5\t10\t1\trun",
    "2\t8\t17\t0\trun",
    "processors:",
    "CPU\tBUSY\tSWITCH\tIDLE", // 15
    "0\t17\t0\t0",
    "1\t9\t0\t8",
};

// The lines joined, line `line` (from 1) replaced by `by` unless `line` is
// 0, removed when `by` is null; a line `by` added past the end for `line`
// one past it.
std::string text_of(const std::vector<std::string>& lines, std::size_t line = 0, const char* by = "")
{
    // `line` counts from 1 as the messages do, so it is compared with `i + 1`, and the default 0
    // matches no index: `text_of(jobs_report)` gives the report unchanged. A number more than one
    // past the end also changes nothing, so a case with a mistyped line would test the intact
    // report.
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i + 1 != line)
            text += lines[i] + "\n";
        else if (by != nullptr)
            text += std::string(by) + "\n";
    }
    if (line == lines.size() + 1 && by != nullptr)
        text += std::string(by) + "\n";
    return text;
}

// The first `count` lines, joined.
std::string first_lines(const std::vector<std::string>& lines, std::size_t count)
{
    return text_of({lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(count)});
}

// The lines joined with lines `a` and `a + 1` (from 1) swapped.
std::string swapped(std::vector<std::string> lines, std::size_t a)
{
    std::swap(lines[a - 1], lines[a]);
    return text_of(lines);
}

using report_refusals::bad_case;
using report_refusals::report_refusal;

const std::vector<bad_case> bad_cases = {
    // The job list's table.
    {"wait_not_less_io", text_of(jobs_report, 2, "0\t0\t6\t3\t0\t12\t12\t6\t0"),
     "2: P0: waiting time 6 is not TAT - BT - IO - IOW = 3"},
    {"wait_less_the_device", text_of(jobs_report, 3, "1\t1\t4\t5\t2\t14\t13\t4\t1"),
     "3: P1: waiting time 4 is not TAT - BT - IO - IOW = 3"},
    {"negative_io", text_of(jobs_report, 4, "2\t2\t2\t-1\t1\t5\t3\t2\t0"), "4: P2: I/O time -1 is negative"},
    {"turnaround", text_of(jobs_report, 4, "2\t2\t2\t0\t1\t5\t4\t2\t0"), "4: P2: turnaround time 4 is not ET - AT = 3"},
    {"eight_fields", text_of(jobs_report, 4, "2\t2\t2\t0\t1\t5\t3\t1"),
     "4: \"2\\x092\\x092\\x090\\x091\\x095\\x093\\x091\" is not a row of nine integers (8 of its 9 fields: a "
     "terminal's wrapped or cut line?)"},
    {"job_averages", text_of(jobs_report, 5, "avg:\t\t\t\t\t\t9.33333\t2.66667\t1"),
     "5: \"avg:\\x09\\x09\\x09\\x09\\x09\\x099.33333\\x092.6666...\" does not match the rows, whose averages "
     "are 9.33333, 2.66667 and 0"},
    {"no_slices", first_lines(jobs_report, 5), "5: the slices are missing (end of input)"},
    {"plain_slices_header", text_of(jobs_report, 7, "ID\tSTART\tEND"),
     "7: \"ID\\x09START\\x09END\" is not the slices' header line"},
    // The slices.
    {"not_a_kind", text_of(jobs_report, 8, "0\t0\t2\t0\tran"),
     "8: \"0\\x090\\x092\\x090\\x09ran\" is not a slice \"ID START END CPU KIND\""},
    {"io_on_a_processor", text_of(jobs_report, 16, "0\t6\t9\t1\tio"),
     "16: P0 does I/O from 6 to 9: I/O has no processor, CPU -"},
    {"a_run_on_no_processor", text_of(jobs_report, 8, "0\t0\t2\t-\trun"),
     "8: P0 runs from 0 to 2 on CPU -1: only I/O has no processor"},
    {"out_of_order", swapped(jobs_report, 8),
     "9: this slice comes before the one on line 8 in the slices' order (by end, then start, processors before "
     "I/O)"},
    {"by_start_at_one_end", swapped(jobs_report, 18),
     "19: this slice comes before the one on line 18 in the slices' order (by end, then start, processors before "
     "I/O)"},
    {"io_before_a_processor",
     text_of({"ID\tAT\tBT\tIO\tPR\tET\tTAT\tWT\tIOW", "0\t0\t2\t1\t0\t3\t3\t0\t0", "1\t0\t1\t0\t0\t2\t2\t1\t0",
              "avg:\t\t\t\t\t\t2.5\t0.5\t0", "slices:", "ID\tSTART\tEND\tCPU\tKIND", "0\t0\t1\t0\trun",
              "0\t1\t2\t-\tio", "1\t1\t2\t0\trun", "0\t2\t3\t0\trun", "processors:", "CPU\tBUSY\tSWITCH\tIDLE",
              "0\t3\t0\t0"}),
     "9: this slice comes before the one on line 8 in the slices' order (by end, then start, processors before "
     "I/O)"},
    {"overlap_on_a_processor", text_of(jobs_report, 10, "2\t2\t3\t1\tswitch"),
     "10: P2 is switched to from 2 to 3 on CPU 1 while P1 holds it until 3"},
    {"two_on_one_processor", text_of(jobs_report, 9, "1\t1\t3\t0\trun"),
     "9: P1 runs from 1 to 3 on CPU 0 while P0 holds it until 2"},
    {"in_two_places", text_of(jobs_report, 16, "0\t5\t9\t-\tio"),
     "16: P0 does I/O from 5 to 9 while its slice on line 13 lasts until 6"},
    {"more_io_than_the_table", text_of(jobs_report, 18, "1\t7\t13\t-\tio"),
     "18: P1's I/O adds up to 6 by this slice, more than its I/O time 5"},
    {"io_in_a_batch", text_of(batch_report, 10, "1\t1\t5\t-\tio"),
     "10: P1 does I/O from 1 to 5, but a batch's processes do no I/O"},
    {"less_than_the_burst", text_of(batch_report, 12, "3\t6\t10\t1\trun"),
     "12: P3's slices add up to 4, less than its burst time 5"},
    // A switch where its run should be.
    {"last_slice_io", text_of(jobs_report, 21, "1\t13\t14\t0\tswitch"),
     "21: P1 is switched to from 13 to 14 on CPU 0, where P1's run, or a switch to another, should follow its switch "
     "on line 20"},
    {"a_switch_followed_by_nothing", text_of(jobs_report, 21, nullptr),
     "20: the switch to P1 on CPU 0 is followed by nothing"},
    // The processors.
    {"busy", text_of(jobs_report, 24, "0\t9\t4\t1"), "24: CPU 0 is busy for 9, where its slices say 8"},
    {"switching", text_of(jobs_report, 25, "1\t4\t0\t10"), "25: CPU 1 is switching for 0, where its slices say 1"},
    {"idle", text_of(batch_report, 17, "1\t9\t0\t7"), "17: CPU 1 is idle for 7, where its slices say 8"},
    {"a_processor_missing", text_of(batch_report, 17, nullptr),
     "10: a slice on CPU 1, which the processors' section does not list"},
    {"processors_out_of_order", text_of(batch_report, 16, "1\t17\t0\t0"),
     "16: the line of CPU 1 where CPU 0's should be (processors come in order from 0)"},
    {"no_processors_section", text_of(batch_report).substr(0, text_of(batch_report).find("processors:")),
     "13: the processors' section is missing (end of input)"},
};

// The macro pastes the suite's name into identifiers, so it needs the unqualified name that the
// using-declaration above provides. The lambda names the tests after their cases, and googletest
// needs those names unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(extended_reports, report_refusal, ::testing::ValuesIn(bad_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// What a report read back holds: its table's kind, each process's wait
// and I/O, the slices, the processors' times, and the figures they add up
// to.
struct read_case {
    const char* name;
    std::string text;
    // True for a job list with I/O columns, false for a batch; `io` is empty for a batch.
    bool jobs;
    // Indexed by process ID; its size is also the number of processes expected.
    std::vector<std::int32_t> waits; // a process
    std::vector<report_reader::io_times> io; // a process, for a job list
    std::size_t slices;
    std::size_t first_io; // the index of the first I/O slice; `slices` for none
    std::vector<report_reader::processor_time> processors; // without their utilisation
    // In percent of the report's whole length: CPU 0 of the job list is busy for 8 of 14 units.
    std::vector<double> utilisations; // a processor
    // Its own utilisation and average waiting time are not compared; the two fields below hold
    // those.
    report_reader::figures figures; // the counts, switches and longest response
    // In percent of the time of the processors together, so 12 busy units of 2 * 14.
    double utilisation;
    double average_waiting;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// read_case; without it a failure would print the struct's bytes.
void PrintTo(const read_case& c, std::ostream* os)
{
    *os << c.name;
}

// The arguments are integers that convert to one another without an error, so a swapped pair still
// compiles: keep to the order busy, switching, idle, response, responder, switches.
report_reader::figures counts(std::int64_t busy, std::int64_t switching, std::int64_t idle,
                              std::int32_t longest_response, std::int32_t responder, std::int64_t context_switches)
{
    report_reader::figures f;
    f.busy = busy;
    f.switching = switching;
    f.idle = idle;
    f.longest_response = longest_response;
    f.longest_responder = responder;
    f.context_switches = context_switches;
    return f;
}

// The expected values are worked out from the slices by hand. In the batch, P2 arrives at 2 and
// first runs at 8, the longest response, 6; the two processors have 2 * 17 = 34 units, of which 26
// are busy and 8 idle. Its context switches count 2 although the switching time is 0, since a
// change of process counts even when it takes no time.
const std::vector<read_case> read_cases = {
    // On two processors of 14 units: idle 2 * 14 - 12 - 5; P2 responds
    // at 3, after its switch; P0 to P2, P2 to P1, P1 to P0, P0 to P1 on 0.
    {"a_job_list_with_processors_and_switches",
     text_of(jobs_report),
     true,
     {3, 4, 1},
     {{3, 0}, {5, 0}, {0, 0}},
     14,
     8,
     {{8, 4, 2, std::nullopt}, {4, 1, 9, std::nullopt}},
     {100.0 * 8 / 14, 100.0 * 4 / 14},
     counts(12, 5, 11, 1, 2, 5),
     100.0 * 12 / 28,
     8.0 / 3},
    // P0 to P2 on 0, P1 to P3 on 1.
    {"a_batch_on_two_processors",
     text_of(batch_report),
     false,
     {0, 0, 6, 2},
     {},
     4,
     4,
     {{17, 0, 0, std::nullopt}, {9, 0, 8, std::nullopt}},
     {100.0, 100.0 * 9 / 17},
     counts(26, 0, 8, 6, 2, 2),
     100.0 * 26 / 34,
     2.0},
};

class extended_reading : public ::testing::TestWithParam<read_case> {};

TEST_P(extended_reading, gives_the_processes_slices_processors_and_figures)
{
    const read_case& c = GetParam();
    const report_reader::report r = report_reader::read_report(c.text, "t");
    EXPECT_TRUE(r.extended);
    EXPECT_EQ(r.jobs, c.jobs);
    // The size checks here are fatal ones, because the loops after them index the report by the
    // case's sizes and would run past the end of a shorter vector.
    ASSERT_EQ(r.processes.size(), c.waits.size());
    for (std::size_t id = 0; id < c.waits.size(); ++id)
        EXPECT_EQ(report_reader::waiting_time(r, id), c.waits[id]) << "P" << id;
    // For a batch both sides must be empty, and the loop then does nothing.
    ASSERT_EQ(r.io.size(), c.io.size());
    for (std::size_t id = 0; id < c.io.size(); ++id) {
        EXPECT_EQ(r.io[id].io, c.io[id].io) << "P" << id;
        EXPECT_EQ(r.io[id].iow, c.io[id].iow) << "P" << id;
    }
    ASSERT_EQ(r.slices.size(), c.slices);
    // When `first_io` equals `slices`, this covers the whole list and so shows that a batch has no
    // I/O slice.
    for (std::size_t i = 0; i < c.first_io; ++i)
        EXPECT_NE(r.slices[i].kind, report_reader::slice_kind::io) << "slice " << i;
    // Without this guard a batch would read `r.slices[4]` of four slices.
    if (c.first_io < c.slices) {
        // The "-" in the CPU column is read as -1.
        EXPECT_EQ(r.slices[c.first_io].cpu, -1);
        EXPECT_EQ(r.slices[c.first_io].kind, report_reader::slice_kind::io);
    }
    ASSERT_EQ(r.processors.size(), c.processors.size());
    for (std::size_t cpu = 0; cpu < c.processors.size(); ++cpu) {
        EXPECT_EQ(r.processors[cpu].busy, c.processors[cpu].busy) << "CPU " << cpu;
        EXPECT_EQ(r.processors[cpu].switching, c.processors[cpu].switching) << "CPU " << cpu;
        EXPECT_EQ(r.processors[cpu].idle, c.processors[cpu].idle) << "CPU " << cpu;
        // Compared to within a few units in the last place, so the order of multiplying and
        // dividing in the reader does not matter.
        EXPECT_DOUBLE_EQ(*r.processors[cpu].utilisation, c.utilisations[cpu]) << "CPU " << cpu;
    }
    const report_reader::figures& f = r.summary;
    EXPECT_EQ(f.busy, c.figures.busy);
    EXPECT_EQ(f.switching, c.figures.switching);
    EXPECT_EQ(f.idle, c.figures.idle);
    EXPECT_DOUBLE_EQ(*f.utilisation, c.utilisation);
    // The job list expects 8.0 / 3, from waits of 3, 4 and 1. The 2.66667 printed in its averages
    // line would fail here, so the figure has to come from the rows.
    EXPECT_DOUBLE_EQ(*f.average_waiting, c.average_waiting);
    EXPECT_EQ(f.longest_response, c.figures.longest_response);
    // The process ID that goes with the longest response: P2 in both cases, with 3 - 2 = 1 in the
    // job list.
    EXPECT_EQ(f.longest_responder, c.figures.longest_responder);
    EXPECT_EQ(f.context_switches, c.figures.context_switches);
}

// The prefix is the same as for the refusals; the suite's name keeps the full test names apart.
INSTANTIATE_TEST_SUITE_P(extended_reports, extended_reading, ::testing::ValuesIn(read_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
