// The model of a report against the report reader: hand-made reports, each
// valid or refused at a known line, read by both, with and without the
// slices section; and real reports of random batches, figure by figure.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "message/message.h"
#include "report_reader/report.h"
#include "tests/oracle/oracle.h"
#include "tests/oracle/report_model.h"

namespace {

const std::string prompt = "Number of processes: Arrival time and Burst time:\n";
const std::string header = "ID\tAT\tBT\tET\tTAT\tWT\n";
// P0 from 0 to 2, idle, P1 from 5 to 6.
const std::string rows = "0\t0\t2\t2\t2\t0\n1\t5\t1\t6\t1\t0\n";
const std::string averages = "avg:\t\t\t\t1.5\t0\n";
// P0 from 0 to 4, P1 from 1 to 3.
const std::string overlapping = "0\t0\t4\t4\t4\t0\n1\t1\t2\t3\t2\t0\n";
const std::string overlapping_averages = "avg:\t\t\t\t3\t0\n";

struct report_case {
    const char* name;
    std::string text;
    std::int64_t line; // of the first fault; 0 for a valid report
};

void PrintTo(const report_case& c, std::ostream* out)
{
    *out << c.name;
}

// The line the report reader names, or 0 when it accepts the text.
std::int64_t reader_fault_line(const std::string& text)
{
    try {
        report_reader::read_report(text, "t");
        return 0;
    } catch (const message::failure& problem) {
        const std::string what = problem.what();
        EXPECT_TRUE(what.starts_with("t:")) << what;
        return std::stoll(what.substr(2));
    }
}

class report_model_and_reader : public testing::TestWithParam<report_case> {};

TEST_P(report_model_and_reader, agree_on_the_first_fault)
{
    const report_case& c = GetParam();
    const model::report_reading want = model::read_report(c.text);
    EXPECT_EQ(want.fault_line, c.line) << want.why;
    EXPECT_EQ(want.valid(), c.line == 0) << want.why;
    EXPECT_EQ(reader_fault_line(c.text), c.line);
}

std::string long_row(std::size_t size)
{
    return std::string(size, '1') + "\n";
}

INSTANTIATE_TEST_SUITE_P(
    reports, report_model_and_reader,
    testing::Values(
        report_case{"with_the_prompt", prompt + header + rows + averages, 0},
        report_case{"without_the_prompt", header + rows + averages, 0},
        report_case{"empty_batch", prompt + header + "avg:\t\t\t\t-nan\t-nan\n", 0},
        report_case{"instants_at_the_ends_of_runs",
                    header + "0\t0\t2\t2\t2\t0\n1\t2\t0\t2\t0\t0\n2\t1\t0\t2\t1\t1\n3\t2\t3\t5\t3\t0\n" +
                        "avg:\t\t\t\t1.5\t0.25\n",
                    0},
        report_case{"instants_at_one_time", header + "0\t0\t0\t0\t0\t0\n1\t0\t0\t0\t0\t0\navg:\t\t\t\t0\t0\n", 0},
        report_case{"largest_times",
                    header + "0\t2147483647\t0\t2147483647\t0\t0\n1\t0\t2147483647\t2147483647\t" +
                        "2147483647\t0\navg:\t\t\t\t1.07374e+09\t0\n",
                    0},
        report_case{"nothing", "", 1}, report_case{"the_prompt_alone", prompt, 1},
        report_case{"half_the_prompt", "Number of processes: \n" + header + rows + averages, 1},
        report_case{"the_prompt_twice", prompt + prompt + header + rows + averages, 2},
        // A copy that loses nothing reads as the report: Windows line ends,
        // and blanks of any kind between the fields or words.
        report_case{"header_in_crlf", "ID\tAT\tBT\tET\tTAT\tWT\r\n" + rows + averages, 0},
        report_case{"spaces_for_tabs", "ID AT  BT ET TAT WT\n0 0  2 2 2 0\n1\t5 1 6 1 0\navg:    1.5  0\n", 0},
        report_case{"a_blank_before_a_row", header + " " + rows + averages, 2},
        report_case{"a_blank_after_a_row", header + "0\t0\t2\t2\t2\t0 \n" + averages, 2},
        report_case{"a_last_line_in_cr_without_its_newline", header + rows + "avg:\t\t\t\t1.5\t0\r", 4},
        report_case{"header_without_its_newline", "ID\tAT\tBT\tET\tTAT\tWT", 1},
        report_case{"five_fields", header + "0\t0\t2\t2\t2\n", 2},
        report_case{"seven_fields", header + "0\t0\t2\t0\t2\t2\t0\n", 2},
        report_case{"an_empty_field", header + "0\t0\t2\t\t2\t2\t0\n", 2},
        report_case{"a_tab_at_the_end", header + "0\t0\t2\t2\t2\t0\t\n", 2},
        report_case{"a_plus_sign", header + "0\t0\t2\t+2\t2\t0\n" + averages, 2},
        report_case{"minus_zero", header + "0\t0\t2\t2\t2\t-0\n1\t5\t1\t6\t1\t0\n" + averages, 2},
        report_case{"a_leading_zero", header + "0\t0\t2\t2\t02\t0\n1\t5\t1\t6\t1\t0\n" + averages, 2},
        report_case{"leading_zeros_in_an_id", header + rows + "002\t6\t1\t7\t1\t0\navg:\t\t\t\t1.33333\t0\n", 4},
        report_case{"past_32_bits", header + "0\t0\t2\t2147483648\t2\t0\n", 2},
        report_case{"below_32_bits", header + "0\t0\t2\t-2147483649\t2\t0\n", 2},
        // ET - AT past 32 bits, for a reader that subtracts before it checks.
        report_case{"times_at_both_ends_of_32_bits", header + "0\t-2147483648\t0\t2147483647\t-1\t-1\n", 2},
        report_case{"ids_out_of_order", header + "0\t0\t2\t2\t2\t0\n2\t5\t1\t6\t1\t0\n", 3},
        report_case{"a_negative_burst", header + "0\t0\t-1\t2\t2\t3\n", 2},
        report_case{"turnaround_not_et_less_at", header + "0\t0\t2\t2\t2\t0\n1\t5\t1\t6\t2\t1\n", 3},
        report_case{"waiting_not_tat_less_bt", header + "0\t0\t2\t3\t3\t0\n", 2},
        report_case{"a_run_inside_another", header + overlapping + overlapping_averages, 3},
        report_case{"an_instant_inside_a_run", header + "0\t0\t4\t4\t4\t0\n1\t2\t0\t2\t0\t0\n" + "avg:\t\t\t\t2\t0\n",
                    3},
        // Equal starts are taken shorter first: P0's longer run overlaps.
        report_case{"equal_starts", header + "0\t0\t4\t4\t4\t0\n1\t0\t2\t2\t2\t0\navg:\t\t\t\t3\t0\n", 2},
        // In time order P1 runs first; P0's row is named.
        report_case{"the_later_run_on_an_earlier_line",
                    header + "0\t5\t3\t8\t3\t0\n1\t3\t3\t6\t3\t0\navg:\t\t\t\t3\t0\n", 2},
        report_case{"a_bad_row_after_an_overlap", header + overlapping + "x\n", 4},
        // The end of the input is found before the overlap of P1, then P0.
        report_case{"no_averages_after_an_overlap", header + "0\t5\t3\t8\t3\t0\n1\t3\t3\t6\t3\t0\n", 3},
        report_case{"wrong_averages_after_an_overlap", header + overlapping + "avg:\t\t\t\t9\t9\n", 3},
        report_case{"no_averages", header + rows, 3},
        report_case{"wrong_averages", header + rows + "avg:\t\t\t\t1.5\t0.5\n", 4},
        report_case{"averages_not_as_lg_prints_them", header + rows + "avg:\t\t\t\t1.50\t0\n", 4},
        report_case{"averages_without_their_newline", header + rows + "avg:\t\t\t\t1.5\t0", 4},
        // The newline is missed as the line is read, before the overlap.
        report_case{"averages_without_their_newline_after_an_overlap", header + overlapping + "avg:\t\t\t\t3\t0", 3},
        report_case{"averages_in_crlf", header + rows + "avg:\t\t\t\t1.5\t0\r\n", 0},
        report_case{"avg_without_a_colon_is_a_row", header + rows + "avg\t\t\t\t1.5\t0\n", 4},
        report_case{"nan_for_an_empty_batch", header + "avg:\t\t\t\tnan\tnan\n", 2},
        report_case{"nan_for_rows", header + rows + "avg:\t\t\t\t-nan\t-nan\n", 4},
        report_case{"an_empty_line_after", header + rows + averages + "\n", 5},
        report_case{"a_byte_after", header + rows + averages + "x", 5},
        report_case{"a_second_report", header + rows + averages + header + rows + averages, 5},
        report_case{"slices_with_none_for_a_process", header + rows + averages + "slices:\nID\tSTART\tEND\n", 2},
        report_case{"the_priority_table", "ID\tAT\tBT\tPR\tET\tTAT\tWT\n0\t0\t2\t0\t2\t2\t0\navg:\t\t\t\t\t2\t0\n", 0},
        report_case{"a_line_of_65536_bytes", header + long_row(65536), 2},
        report_case{"a_line_of_65537_bytes", header + long_row(65537), 2}),
    [](const testing::TestParamInfo<report_case>& info) { return std::string(info.param.name); });

// The table with a PR column, and the slices section.
const std::string priority_header = "ID\tAT\tBT\tPR\tET\tTAT\tWT\n";
const std::string slices = "slices:\nID\tSTART\tEND\n";
// Round robin with a quantum of 2: P0 from 0 to 2 and 4 to 5, P1 from 2
// to 4; P2 of burst 0 at 5.
const std::string rotation =
    header + "0\t0\t3\t5\t5\t2\n1\t1\t2\t4\t3\t1\n2\t5\t0\t5\t0\t0\n" + "avg:\t\t\t\t2.66667\t1\n" + slices;

class report_model_with_slices : public testing::TestWithParam<report_case> {};

TEST_P(report_model_with_slices, names_the_first_fault)
{
    const report_case& c = GetParam();
    const model::report_reading want = model::read_report(c.text);
    EXPECT_EQ(want.fault_line, c.line) << want.why;
    EXPECT_EQ(reader_fault_line(c.text), c.line);
}

INSTANTIATE_TEST_SUITE_P(
    reports, report_model_with_slices,
    testing::Values(
        // The rows' runs, ET - BT to ET, would overlap.
        report_case{"rotation", rotation + "0\t0\t2\n1\t2\t4\n0\t4\t5\n2\t5\t5\n", 0},
        report_case{"empty_batch", header + "avg:\t\t\t\t-nan\t-nan\n" + slices, 0},
        report_case{"priority_table",
                    "Number of processes: Arrival time, Burst time and Priority:\n" + priority_header +
                        "0\t0\t2\t7\t2\t2\t0\n1\t0\t1\t3\t3\t3\t2\navg:\t\t\t\t\t2.5\t1\n",
                    0},
        report_case{"priority_table_sliced",
                    priority_header + "0\t0\t2\t7\t3\t3\t1\n1\t1\t1\t3\t2\t1\t0\navg:\t\t\t\t\t2\t0.5\n" + slices +
                        "0\t0\t1\n1\t1\t2\n0\t2\t3\n",
                    0},
        report_case{"priority_averages_with_four_tabs", priority_header + "0\t0\t2\t7\t2\t2\t0\navg:\t\t\t\t2\t0\n", 3},
        report_case{"the_prompt_of_the_other_table", prompt + priority_header + "avg:\t\t\t\t\t-nan\t-nan\n", 2},
        report_case{"a_negative_priority", priority_header + "0\t0\t2\t-1\t2\t2\t0\n", 2},
        report_case{"the_rows_overlap_without_slices", rotation.substr(0, rotation.size() - slices.size()), 2},
        report_case{"no_slice_header", header + "avg:\t\t\t\t-nan\t-nan\nslices:\n", 3},
        report_case{"a_wrong_slice_header", header + "avg:\t\t\t\t-nan\t-nan\nslices:\nID\tFROM\tTO\n", 4},
        report_case{"two_fields", rotation + "0\t0\n", 8}, report_case{"no_such_process", rotation + "3\t0\t2\n", 8},
        report_case{"a_slice_backwards", rotation + "0\t2\t0\n", 8},
        report_case{"out_of_time_order", rotation + "1\t2\t4\n0\t0\t2\n", 9},
        report_case{"before_its_arrival", rotation + "1\t0\t2\n", 8},
        report_case{"longer_than_the_burst", rotation + "0\t0\t2\n0\t2\t4\n", 9},
        report_case{"past_its_completion", rotation + "0\t0\t2\n1\t2\t4\n0\t5\t6\n", 10},
        report_case{"a_process_without_a_slice", rotation + "0\t0\t2\n1\t2\t4\n0\t4\t5\n", 4},
        report_case{"shorter_than_the_burst", rotation + "0\t0\t1\n1\t2\t4\n0\t4\t5\n2\t5\t5\n", 10},
        report_case{"the_last_slice_before_completion",
                    header + "0\t0\t2\t4\t4\t2\navg:\t\t\t\t4\t2\n" + slices + "0\t0\t2\n", 6},
        report_case{"minus_zero_in_a_slice", rotation + "0\t-0\t2\n", 8},
        report_case{"a_line_after_the_slices", rotation + "0\t0\t2\n1\t2\t4\n0\t4\t5\n2\t5\t5\n\n", 12}),
    [](const testing::TestParamInfo<report_case>& info) { return std::string(info.param.name); });

// schedsim's extended report: rr -q 2 on two processors with a switch of
// 1, P0 and P1 with an I/O burst each (the page's example); the lines as
// numbered in it.
const std::vector<std::string> extended_lines = {
    "ID\tAT\tBT\tIO\tPR\tET\tTAT\tWT\tIOW\n", // 1
    "0\t0\t6\t3\t0\t12\t12\t3\t0\n",
    "1\t1\t4\t5\t2\t14\t13\t4\t0\n",
    "2\t2\t2\t0\t1\t5\t3\t1\t0\n",
    "avg:\t\t\t\t\t\t9.33333\t2.66667\t0\n", // 5
    "slices:\n",
    "ID\tSTART\tEND\tCPU\tKIND\n",
    "0\t0\t2\t0\trun\n",
    "1\t1\t3\t1\trun\n",
    "2\t2\t3\t0\tswitch\n", // 10
    "0\t3\t4\t1\tswitch\n",
    "2\t3\t5\t0\trun\n",
    "0\t4\t6\t1\trun\n",
    "1\t5\t6\t0\tswitch\n",
    "1\t6\t7\t0\trun\n", // 15
    "0\t6\t9\t-\tio\n",
    "0\t9\t10\t0\tswitch\n",
    "1\t7\t12\t-\tio\n",
    "0\t10\t12\t0\trun\n",
    "1\t12\t13\t0\tswitch\n", // 20
    "1\t13\t14\t0\trun\n",
    "processors:\n",
    "CPU\tBUSY\tSWITCH\tIDLE\n",
    "0\t8\t4\t2\n",
    "1\t4\t1\t9\n", // 25
};

// The example with line `number` made `text` ("" drops it), and the lines
// from `last` on left out when `last` is not 0.
std::string extended_with(int number, const std::string& text, int last = 0)
{
    std::string report;
    for (int n = 1; n <= static_cast<int>(extended_lines.size()) && (last == 0 || n < last); ++n)
        report += n == number ? text : extended_lines[static_cast<std::size_t>(n - 1)];
    return report;
}

// The example with lines `number` and `number` + 1 swapped.
std::string extended_swapped(int number)
{
    std::vector<std::string> lines = extended_lines;
    std::swap(lines[static_cast<std::size_t>(number - 1)], lines[static_cast<std::size_t>(number)]);
    std::string report;
    for (const std::string& l : lines)
        report += l;
    return report;
}

// priority -p with a switch of 1: P1's switch ends at 3 as P2 arrives
// and preempts it, and the processor switches to P2 at once.
const std::string preempted_in_its_switch =
    "ID\tAT\tBT\tIO\tPR\tET\tTAT\tWT\tIOW\n0\t0\t2\t0\t3\t2\t2\t0\t0\n1\t0\t2\t0\t5\t8\t8\t6\t0\n2\t3\t1\t0\t0\t5\t2\t1"
    "\t0\navg:\t\t\t\t\t\t4\t2.33333\t0\nslices:\nID\tSTART\tEND\tCPU\tKIND\n0\t0\t2\t0\trun\n1\t2\t3\t0\tswitch\n"
    "2\t3\t4\t0\tswitch\n2\t4\t5\t0\trun\n1\t5\t6\t0\tswitch\n1\t6\t8\t0\trun\n"
    "processors:\nCPU\tBUSY\tSWITCH\tIDLE\n0\t5\t3\t0\n";

class report_model_extended : public testing::TestWithParam<report_case> {};

TEST_P(report_model_extended, names_the_first_fault)
{
    const report_case& c = GetParam();
    const model::report_reading want = model::read_report(c.text);
    EXPECT_EQ(want.fault_line, c.line) << want.why;
    EXPECT_EQ(want.extended, c.line == 0 || c.line > 7) << want.why;
    EXPECT_EQ(reader_fault_line(c.text), c.line);
}

INSTANTIATE_TEST_SUITE_P(
    reports, report_model_extended,
    testing::Values(
        report_case{"as_written", extended_with(0, ""), 0},
        // A batch keeps its table and averages: srtf on two processors,
        // bursts of 0 as instants.
        report_case{"a_batch_on_two_processors",
                    prompt + header + "0\t0\t0\t0\t0\t0\n1\t0\t3\t3\t3\t0\n2\t1\t0\t1\t0\t0\n3\t1\t2\t3\t2\t0\n" +
                        "avg:\t\t\t\t1.25\t0\nslices:\nID\tSTART\tEND\tCPU\tKIND\n0\t0\t0\t0\trun\n2\t1\t1\t1\trun\n" +
                        "1\t0\t3\t0\trun\n3\t1\t3\t1\trun\nprocessors:\nCPU\tBUSY\tSWITCH\tIDLE\n0\t3\t0\t0\n" +
                        "1\t2\t0\t1\n",
                    0},
        // A burst of 0 is taken with no switch.
        report_case{"a_switch_to_a_burst_of_0",
                    prompt + header + "0\t0\t2\t2\t2\t0\n1\t0\t0\t3\t3\t3\navg:\t\t\t\t2.5\t1.5\nslices:\n" +
                        "ID\tSTART\tEND\tCPU\tKIND\n0\t0\t2\t0\trun\n1\t2\t3\t0\tswitch\n1\t3\t3\t0\trun\n" +
                        "processors:\nCPU\tBUSY\tSWITCH\tIDLE\n0\t2\t1\t0\n",
                    9},
        report_case{"a_run_on_processor_minus_1", extended_with(8, "0\t0\t2\t-1\trun\n"), 8},
        report_case{"processor_65536", extended_with(9, "1\t1\t3\t65536\trun\n"), 9},
        // The lowest-numbered processor without its line is named.
        report_case{"two_processors_missing", extended_with(8, "0\t0\t2\t2\trun\n", 24) + "0\t6\t4\t4\n", 9},
        report_case{"an_empty_job_list",
                    extended_lines[0] + "avg:\t\t\t\t\t\t-nan\t-nan\t-nan\n" + extended_lines[5] + extended_lines[6] +
                        extended_lines[21] + extended_lines[22] + "0\t0\t0\t0\n",
                    0},
        report_case{"a_job_list_after_a_prompt", prompt + extended_with(0, ""), 2},
        report_case{"tat_not_bt_io_wt_iow", extended_with(2, "0\t0\t6\t3\t0\t12\t12\t4\t0\n"), 2},
        report_case{"averages_without_iow", extended_with(5, "avg:\t\t\t\t\t\t9.33333\t2.66667\n"), 5},
        report_case{"a_job_list_without_slices", extended_with(0, "", 6), 5},
        report_case{"the_plain_slices_header", extended_with(7, "ID\tSTART\tEND\n"), 7},
        report_case{"io_on_a_processor", extended_with(16, "0\t6\t9\t0\tio\n"), 16},
        report_case{"a_run_without_a_processor", extended_with(8, "0\t0\t2\t-\trun\n"), 8},
        report_case{"an_unknown_kind", extended_with(8, "0\t0\t2\t0\tidle\n"), 8},
        report_case{"a_switch_of_length_0", extended_with(10, "2\t3\t3\t0\tswitch\n"), 10},
        report_case{"out_of_order", extended_swapped(17), 18},
        report_case{"overlapping_on_a_processor", extended_with(12, "2\t3\t5\t1\trun\n"), 12},
        report_case{"a_process_on_two_processors", extended_with(12, "0\t3\t5\t0\trun\n"), 12},
        report_case{"running_during_its_io", extended_with(16, "0\t5\t9\t-\tio\n"), 16},
        // A switch is followed on its processor by its process's run, or
        // by a switch to the process that preempts it as it ends.
        report_case{"a_switch_to_a_preempting_process", preempted_in_its_switch, 0},
        report_case{"a_switch_followed_by_nothing",
                    preempted_in_its_switch.substr(0, preempted_in_its_switch.find("2\t3\t4")) +
                        "processors:\nCPU\tBUSY\tSWITCH\tIDLE\n0\t2\t1\t5\n",
                    9},
        report_case{"another_process_after_a_switch", extended_with(12, "1\t3\t5\t0\trun\n"), 12},
        report_case{"a_run_after_a_gap_after_a_switch", extended_with(12, "2\t4\t5\t0\trun\n"), 12},
        report_case{"a_run_dropped", extended_with(21, ""), 20}, report_case{"io_dropped", extended_with(18, ""), 20},
        report_case{"busy_not_its_runs", extended_with(24, "0\t7\t4\t3\n"), 24},
        report_case{"switching_not_its_switches", extended_with(24, "0\t8\t3\t3\n"), 24},
        report_case{"idle_not_the_rest", extended_with(25, "1\t4\t1\t8\n"), 25},
        // Named at the first slice on it.
        report_case{"a_processor_missing", extended_with(0, "", 25), 9},
        report_case{"no_processor_lines", extended_with(0, "", 24), 23},
        report_case{"no_processors", extended_with(0, "", 22), 21},
        // Cut short in the slices: named at the end, before what the
        // slices lack.
        report_case{"cut_in_the_slices", extended_with(0, "", 15), 14},
        report_case{"a_line_after_the_processors", extended_with(0, "") + "\n", 26}),
    [](const testing::TestParamInfo<report_case>& info) { return std::string(info.param.name); });

// Real reports of both policies on random batches, with ties, idle gaps and
// bursts of 0: valid to both, with the same figures and runs.
TEST(report_model_and_reader, agree_on_the_figures_of_real_reports)
{
    std::mt19937 random(16);
    for (int round = 0; round < 400; ++round) {
        std::vector<oracle::arrival> batch(random() % 12);
        const int spread = 1 + static_cast<int>(random() % 30);
        for (oracle::arrival& a : batch)
            a = {static_cast<std::int32_t>(random() % spread), static_cast<std::int32_t>(random() % 6)};
        for (const bool shortest_first : {false, true}) {
            const std::string text = shortest_first ? oracle::sjf_output(batch) : oracle::fcfs_output(batch);
            SCOPED_TRACE(text);
            const model::report_reading want = model::read_report(text);
            ASSERT_TRUE(want.valid()) << want.why;
            const report_reader::report got = report_reader::read_report(text, "t");
            const report_reader::figures& f = got.summary;
            const model::report_figures& m = want.figures;
            EXPECT_EQ(f.processes, m.processes);
            EXPECT_EQ(f.makespan, m.makespan);
            EXPECT_EQ(f.busy, m.busy);
            EXPECT_EQ(f.idle, m.idle);
            ASSERT_EQ(f.utilisation.has_value(), m.utilisation.has_value());
            if (m.utilisation) {
                EXPECT_DOUBLE_EQ(*f.utilisation, *m.utilisation);
                EXPECT_DOUBLE_EQ(*f.throughput, *m.throughput);
            }
            EXPECT_EQ(f.average_turnaround, m.average_turnaround);
            EXPECT_EQ(f.average_waiting, m.average_waiting);
            EXPECT_EQ(f.longest_wait, m.longest_wait);
            EXPECT_EQ(f.longest_waiter, m.longest_waiter);
            ASSERT_EQ(got.runs.size(), want.runs.size());
            for (std::size_t i = 0; i < want.runs.size(); ++i) {
                const report_reader::run& r = got.runs[i];
                EXPECT_EQ((model::report_run{r.start, r.end, r.id, r.arrival}), want.runs[i]) << "run " << i;
            }
        }
    }
}

} // namespace
