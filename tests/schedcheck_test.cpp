// schedcheck's marking in memory: the reasons and the consequences it gives
// for each wrong cell, the tolerance of the averages, the tables it cannot
// read, and the reports with slices or priorities.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "message/message.h"
#include "schedcheck/answers.h"
#include "schedcheck/marking.h"
#include "schedcheck/schedule.h"

namespace {

using schedcheck::schedule;

// The reports that fcfs and sjf write for the README batch
// (4; 0 8; 1 4; 2 9; 3 5) and for a batch with the processor idle twice
// (3; 0 2; 5 3; 6 1; fcfs).
const std::string fcfs_readme = "ID\tAT\tBT\tET\tTAT\tWT\n"
                                "0\t0\t8\t8\t8\t0\n"
                                "1\t1\t4\t12\t11\t7\n"
                                "2\t2\t9\t21\t19\t10\n"
                                "3\t3\t5\t26\t23\t18\n"
                                "avg:\t\t\t\t15.25\t8.75\n";
// Unlike fcfs_readme it starts with the scheduler's prompt, so both beginnings of a report are
// read here. P3 runs from 12 to 17 and P2 from 17 to 26. The turnaround times add up to 8 + 11 +
// 24 + 14 = 57 and the waiting times to 0 + 7 + 15 + 9 = 31, the sums that the messages about the
// averages quote. Used as answers, the prompt gives it away as a report and it is refused.
const std::string sjf_readme = "Number of processes: Arrival time and Burst time:\n"
                               "ID\tAT\tBT\tET\tTAT\tWT\n"
                               "0\t0\t8\t8\t8\t0\n"
                               "1\t1\t4\t12\t11\t7\n"
                               "2\t2\t9\t26\t24\t15\n"
                               "3\t3\t5\t17\t14\t9\n"
                               "avg:\t\t\t\t14.25\t7.75\n";
// The processor stands idle from 2 to 5, as P1 arrives at 5, three after P0 ends. P2 arrives at 6
// and waits for P1 to end at 8. The start of a run is therefore the later of the arrival and the
// previous end, and the cases on this report test that the reason names the right one.
const std::string fcfs_idle = "ID\tAT\tBT\tET\tTAT\tWT\n"
                              "0\t0\t2\t2\t2\t0\n"
                              "1\t5\t3\t8\t3\t0\n"
                              "2\t6\t1\t9\t3\t2\n"
                              "avg:\t\t\t\t2.66667\t0.666667\n";
// No process, so both averages are 0 / 0, printed as -nan. They are still two cells, the only ones
// of the report.
const std::string empty_report = "ID\tAT\tBT\tET\tTAT\tWT\navg:\t\t\t\t-nan\t-nan\n";
// priority on 3; 0 3 2; 1 2 0; 1 4 1: P0, P1, P2 run in turn.
const std::string priority_report = "ID\tAT\tBT\tPR\tET\tTAT\tWT\n"
                                    "0\t0\t3\t2\t3\t3\t0\n"
                                    "1\t1\t2\t0\t5\t4\t2\n"
                                    "2\t1\t4\t1\t9\t8\t4\n"
                                    "avg:\t\t\t\t\t5\t2\n";
// roundrobin -q 2 on 3; 0 5; 1 3; 2 1: first slices start at 0, 2 and 4.
const std::string roundrobin_report = "ID\tAT\tBT\tET\tTAT\tWT\n"
                                      "0\t0\t5\t9\t9\t4\n"
                                      "1\t1\t3\t8\t7\t4\n"
                                      "2\t2\t1\t5\t3\t2\n"
                                      "avg:\t\t\t\t6.33333\t3.33333\n"
                                      "slices:\n"
                                      "ID\tSTART\tEND\n"
                                      "0\t0\t2\n"
                                      "1\t2\t4\n"
                                      "2\t4\t5\n"
                                      "0\t5\t7\n"
                                      "1\t7\t8\n"
                                      "0\t8\t9\n";

// The path of the program itself without its files: read the table, mark it against the report,
// turn the marks into text. The title "a.txt" is what each message starts with. A table that
// cannot be read or does not fit the report ends in a message::failure, which the caller sees
// instead of a text.
std::string marked(const std::string& answers, const schedule& report)
{
    const auto table = schedcheck::read_answers(answers, "a.txt");
    return schedcheck::marking_text(schedcheck::mark_answers(table, report), table.title);
}

// For a report still in its text form: it is parsed anew for each call, so no state passes from
// one case to the next.
std::string marked(const std::string& answers, const std::string& report)
{
    return marked(answers, schedcheck::read_schedule(report, "r.txt"));
}

struct marking_case {
    const char* name;
    // A pointer to one of the report strings above, shared by many cases, so the cases stay short
    // and the report is not copied into each.
    const std::string* report;
    std::string answers;
    std::string marks; // the whole output
};

// googletest finds this by the argument's type and prints the name in its messages, in place of
// the bytes of the struct.
void PrintTo(const marking_case& c, std::ostream* os)
{
    *os << c.name;
}

// Used by two tables: marking_cases, for batches and priorities, and the job lists further down,
// under the prefix schedcheck_jobs.
class marking : public testing::TestWithParam<marking_case> {};

TEST_P(marking, gives_each_wrong_cell_its_reason)
{
    // The whole text is compared, so the order of the messages, their wording and the counts in
    // the summary are all fixed by a case.
    EXPECT_EQ(marked(GetParam().answers, *GetParam().report), GetParam().marks);
}

// A wrong cell follows from an earlier one when the student's own figures lead to it. In
// a_wrong_et_carries_from_run_to_run P1 ends at 13 instead of 12; P2's 22 is that 13 + 9 and P3's
// 27 is 22 + 5, so neither is a new mistake. The averages follow too: the typed turnaround times
// give (8 + 12 + 20 + 24) / 4 = 16 and the waiting times (0 + 8 + 11 + 19) / 4 = 9.5. One cell of
// the 11 wrong is a mistake of its own.
const std::vector<marking_case> marking_cases = {
    {"all_right_without_averages", &sjf_readme, "0 0 8 8 8 0\n1 1 4 12 11 7\n2 2 9 26 24 15\n3 3 5 17 14 9\n",
     "24 of 24 cells right (no averages given)\n"},
    {"own_tat_and_wt", &sjf_readme, "0 0 8 8 8 0\n1 1 4 12 12 7\n2 2 9 26 24 14\n3 3 5 17 14 9\n",
     "a.txt:2: P1: TAT is ET - AT = 12 - 1 = 11, not 12\n"
     "a.txt:3: P2: WT is TAT - BT = 24 - 9 = 15, not 14\n"
     "22 of 24 cells right; 2 wrong\n"},
    // The student's WT is TAT - BT from the wrong TAT: it follows.
    {"wt_follows_from_an_own_tat", &sjf_readme, "0 0 8 8 8 0\n1 1 4 12 12 8\n2 2 9 26 24 15\n3 3 5 17 14 9\n",
     "a.txt:2: P1: TAT is ET - AT = 12 - 1 = 11, not 12\n"
     "a.txt:2: P1: WT is 7, not 8: it follows from the wrong TAT\n"
     "22 of 24 cells right; 2 wrong, 1 of them following from an earlier wrong cell\n"},
    // P1's ET is one too many and every later run starts one late.
    {"a_wrong_et_carries_from_run_to_run", &fcfs_readme,
     "0 0 8 8 8 0\n1 1 4 13 12 8\n2 2 9 22 20 11\n3 3 5 27 24 19\navg 16 9.5\n",
     "a.txt:2: P1: ET is 12, not 13: the end of its run, which starts when P0 ends at 8\n"
     "a.txt:2: P1: TAT is 11, not 12, and WT is 7, not 8: they follow from the wrong ET\n"
     "a.txt:3: P2: ET is 21, not 22, TAT is 19, not 20, and WT is 10, not 11: they follow from the wrong ET of P1\n"
     "a.txt:4: P3: ET is 26, not 27, TAT is 23, not 24, and WT is 18, not 19: they follow from the wrong ET of P2\n"
     "a.txt:5: avg TAT is 15.25, not 16, and avg WT is 8.75, not 9.5: they follow from the wrong TAT and WT "
     "of P1 to P3\n"
     "15 of 26 cells right; 11 wrong, 10 of them following from an earlier wrong cell\n"},
    // A BT copied wrong moves the ET and the TAT, but WT = TAT - BT comes
    // out right.
    {"a_bt_copied_wrong", &fcfs_readme, "0 0 8 8 8 0\n1 1 5 13 12 7\n2 2 9 22 20 11\n3 3 5 27 24 19\n",
     "a.txt:2: P1: BT is 4 in the batch, not 5\n"
     "a.txt:2: P1: ET is 12, not 13, and TAT is 11, not 12: they follow from the wrong BT\n"
     "a.txt:3: P2: ET is 21, not 22, TAT is 19, not 20, and WT is 10, not 11: they follow from the wrong ET of P1\n"
     "a.txt:4: P3: ET is 26, not 27, TAT is 23, not 24, and WT is 18, not 19: they follow from the wrong ET of P2\n"
     "15 of 24 cells right; 9 wrong, 8 of them following from an earlier wrong cell\n"},
    // An AT copied wrong moves the TAT and the WT only, while the run still
    // starts when P0 ends.
    {"an_at_copied_wrong", &fcfs_readme, "0 0 8 8 8 0\n1 2 4 12 10 6\n2 2 9 21 19 10\n3 3 5 26 23 18\n",
     "a.txt:2: P1: AT is 1 in the batch, not 2\n"
     "a.txt:2: P1: TAT is 11, not 10, and WT is 7, not 6: they follow from the wrong AT\n"
     "21 of 24 cells right; 3 wrong, 2 of them following from an earlier wrong cell\n"},
    // A start after the idle processor, taken as the previous end.
    {"a_run_after_an_idle_stretch", &fcfs_idle, "0 0 2 2 2 0\n1 5 3 5 0 -3\n2 6 1 6 0 -1\n",
     "a.txt:2: P1: ET is 8, not 5: the end of its run, which starts at its arrival at 5\n"
     "a.txt:2: P1: TAT is 3, not 0, and WT is 0, not -3: they follow from the wrong ET\n"
     "a.txt:3: P2: ET is 9, not 6: the end of its run, which starts when P1 ends at 8\n"
     "a.txt:3: P2: TAT is 3, not 0, and WT is 2, not -1: they follow from the wrong ET\n"
     "12 of 18 cells right; 6 wrong, 4 of them following from an earlier wrong cell\n"},
    // An SJF table worked as FCFS: the reasons name the runs SJF makes.
    {"the_wrong_policy", &sjf_readme, "0 0 8 8 8 0\n1 1 4 12 11 7\n2 2 9 21 19 10\n3 3 5 26 23 18\n",
     "a.txt:3: P2: ET is 26, not 21: the end of its run, which starts when P3 ends at 17\n"
     "a.txt:3: P2: TAT is 24, not 19, and WT is 15, not 10: they follow from the wrong ET\n"
     "a.txt:4: P3: ET is 17, not 26: the end of its run, which starts when P1 ends at 12\n"
     "a.txt:4: P3: TAT is 14, not 23, and WT is 9, not 18: they follow from the wrong ET\n"
     "18 of 24 cells right; 6 wrong, 4 of them following from an earlier wrong cell\n"},
    {"rows_missing", &sjf_readme, "ID AT BT ET TAT WT\n2 2 9 26 24 15\n\n",
     "a.txt:3: the table ends without a row for P0, P1 and P3\n6 of 24 cells right; 18 wrong\n"},
    {"rows_missing_in_a_range", &sjf_readme, "3 3 5 17 14 9\n",
     "a.txt:1: the table ends without a row for P0 to P2\n"
     "6 of 24 cells right; 18 wrong\n"},
    {"an_empty_table", &sjf_readme, "",
     "a.txt: the table ends without a row for P0 to P3\n0 of 24 cells right; 24 wrong\n"},
    {"lines_too_many", &sjf_readme,
     "0 0 8 8 8 0\n1 1 4 12 11 7\n4 1 1 1 1 1\n2 2 9 26 24 15\n3 3 5 17 14 9\n1 1 4 12 11 8\n14.25 7.75\navg 1 2\n",
     "a.txt:3: P4 is not in the report (its processes are P0 to P3)\n"
     "a.txt:6: a second row for P1 (the first is at line 2)\n"
     "a.txt:8: a second averages line (the first is at line 7)\n"
     "26 of 26 cells right; 3 lines too many\n"},
    // A row of the wrong length stands for its process when it has no
    // other; otherwise it is a line too many.
    {"rows_of_the_wrong_length", &sjf_readme, "0 0 8 8 8\n1 1 4 12 11 7\n2 2 9 26 24 15\n3 3 5 17 14 9 1\n3 3 5 1\n",
     "a.txt:1: P0: 5 numbers where a row has 6 (ID AT BT ET TAT WT), so its 6 cells count as wrong\n"
     "a.txt:4: P3: 7 numbers where a row has 6 (ID AT BT ET TAT WT), so its 6 cells count as wrong\n"
     "a.txt:5: 4 numbers where a row has 6 (ID AT BT ET TAT WT)\n"
     "12 of 24 cells right; 12 wrong; 1 line too many\n"},
    {"an_average_of_its_own", &sjf_readme, "0 0 8 8 8 0\n1 1 4 12 11 7\n2 2 9 26 24 15\n3 3 5 17 14 9\navg 14.5 7\n",
     "a.txt:5: avg TAT is sum / count = 57 / 4 = 14.25, not 14.5 (14.3 to 1 decimal place)\n"
     "a.txt:5: avg WT is sum / count = 31 / 4 = 7.75, not 7 (8 to a whole number)\n"
     "24 of 26 cells right; 2 wrong\n"},
    {"averages_of_the_wrong_length", &sjf_readme,
     "0 0 8 8 8 0\n1 1 4 12 11 7\n2 2 9 26 24 15\n3 3 5 17 14 9\navg: 14.25\n",
     "a.txt:5: 1 numbers on the averages line, where it has 2 (avg TAT and avg WT), so both averages count as "
     "wrong\n"
     "24 of 26 cells right; 2 wrong\n"},
    {"an_empty_batch", &empty_report, "avg -nan nan\n", "2 of 2 cells right\n"},
    // Letters alone on the first line, but no header.
    {"an_empty_batch_as_the_first_line", &empty_report, "avg nan nan\n", "2 of 2 cells right\n"},
    {"an_empty_batch_averaged_so", &empty_report, "average nan nan\n", "2 of 2 cells right\n"},
    // The header places the columns: another order, other names, no PR.
    {"a_header_without_pr", &priority_report, "ID AT BT ET TAT WT\n0 0 3 3 3 0\n1 1 2 5 4 2\n2 1 4 9 8 4\n5 2\n",
     "20 of 20 cells right\n"},
    {"a_header_in_another_order", &priority_report,
     "wt Turnaround_Time Completion time prio Burst Arrival PID\n0 3 3 2 3 0 P0\n2 4 5 0 2 1 P1\n4 8 10 1 4 1 P2\n",
     "a.txt:4: P2: ET is 9, not 10: the end of its run, which starts when P1 ends at 5\n"
     "20 of 21 cells right; 1 wrong\n"},
    {"a_header_of_fewer_columns", &sjf_readme, "Job CT\n0 8\n1 12\n2 26\n3 18\n",
     "a.txt:5: P3: ET is 17, not 18: the end of its run, which starts when P1 ends at 12\n"
     "7 of 8 cells right; 1 wrong\n"},
    {"a_pr_column_for_a_report_without_one", &sjf_readme,
     "ID AT BT PR ET TAT WT\n0 0 8 9 8 8 0\n1 1 4 9 12 11 7\n2 2 9 9 26 24 15\n3 3 5 9 17 14 9\n",
     "a.txt:1: the report has no priorities, so the PR column is not marked\n"
     "24 of 24 cells right (no averages given)\n"},
    {"a_row_short_of_the_header", &sjf_readme, "ID ET TAT WT\n0 8 8 0\n1 12 11\n2 26 24 15\n3 17 14 9\n",
     "a.txt:3: P1: 3 numbers where a row has 4 (ID ET TAT WT), so its 4 cells count as wrong\n"
     "12 of 16 cells right; 4 wrong\n"},
    // The response: first start - AT, from the slices.
    {"a_response_column", &roundrobin_report, "P AT BT CT TAT WT RT\n0 0 5 9 9 4 0\n1 1 3 8 7 4 2\n2 2 1 5 3 2 2\n",
     "a.txt:3: P1: RT is first start - AT = 2 - 1 = 1, not 2\n"
     "20 of 21 cells right; 1 wrong\n"},
    // Numbered from 1: said once, marked by the shift.
    {"ids_from_1", &sjf_readme, "P1 0 8 8 8 0\nP2 1 4 12 11 7\nP3 2 9 26 24 15\nP4 3 5 18 15 10\n",
     "a.txt:1: the table numbers the processes from 1 and the report from 0: each row is marked as the report's "
     "process of one ID less (P1 as P0), and named so below\n"
     "a.txt:4: P3: ET is 17, not 18: the end of its run, which starts when P1 ends at 12\n"
     "a.txt:4: P3: TAT is 14, not 15, and WT is 9, not 10: they follow from the wrong ET\n"
     "21 of 24 cells right; 3 wrong, 2 of them following from an earlier wrong cell\n"},
    // A P0 among them, or an ID past the count: no shift.
    {"ids_from_1_with_a_0", &sjf_readme, "0 0 8 8 8 0\n1 1 4 12 11 7\n2 2 9 26 24 15\n4 3 5 17 14 9\n",
     "a.txt:4: P4 is not in the report (its processes are P0 to P3)\n"
     "a.txt:4: the table ends without a row for P3\n"
     "18 of 24 cells right; 6 wrong; 1 line too many\n"},
    // Commas, Markdown, decimal commas, named averages.
    {"comma_separated", &sjf_readme,
     "ID,AT,BT,ET,TAT,WT\n0,0,8,8,8,0\n1, 1, 4, 12, 11, 7\n2,2,9,26,24,15\n3,3,5,17,14,9\navg,14.25,7.75\n",
     "26 of 26 cells right\n"},
    {"a_markdown_table", &sjf_readme,
     "| ID | AT | BT | ET | TAT | WT |\n|----|:--:|----|----|-----|----|\n| P0 | 0 | 8 | 8 | 8 | 0 |\n"
     "| P1 | 1 | 4 | 12 | 11 | 7 |\n| P2 | 2 | 9 | 26 | 24 | 15 |\n| P3 | 3 | 5 | 17 | 14 | 9 |\n"
     "| avg | | | | 14,25 | 7,8 |\n",
     "26 of 26 cells right\n"},
    {"decimal_commas", &fcfs_readme, "0 0 8 8 8 0\n1 1 4 12 11 7\n2 2 9 21 19 10\n3 3 5 26 23 18\n15,1 8,75\n",
     "a.txt:5: avg TAT is sum / count = 61 / 4 = 15.25, not 15,1 (15.3 to 1 decimal place)\n"
     "25 of 26 cells right; 1 wrong\n"},
    {"named_averages", &fcfs_readme,
     "0 0 8 8 8 0\n1 1 4 12 11 7\n2 2 9 21 19 10\n3 3 5 26 23 18\nAvg WT = 8.75, Avg TAT = 15.5\n",
     "a.txt:5: avg TAT is sum / count = 61 / 4 = 15.25, not 15.5 (15.3 to 1 decimal place)\n"
     "25 of 26 cells right; 1 wrong\n"},
    {"named_averages_on_two_lines", &fcfs_readme,
     "0 0 8 8 8 0\n1 1 4 12 11 7\n2 2 9 21 19 10\n3 3 5 26 23 18\nAverage turnaround time: 15.25\n"
     "Average waiting time: 8.6\n",
     "a.txt:6: avg WT is sum / count = 35 / 4 = 8.75, not 8.6 (8.8 to 1 decimal place)\n"
     "25 of 26 cells right; 1 wrong\n"},
    // A row that ends before the ID's column stands for no process, nor
    // keeps the others from being numbered from 1.
    {"a_row_too_short_for_its_id", &sjf_readme, "ET ID\n8 1\n12 2\n26 3\n17 4\n5\n",
     "a.txt:2: the table numbers the processes from 1 and the report from 0: each row is marked as the report's "
     "process of one ID less (P1 as P0), and named so below\n"
     "a.txt:6: 1 numbers where a row has 2 (ET ID)\n"
     "8 of 8 cells right; 1 line too many\n"},
    {"an_empty_batch_as_two_words", &empty_report, "NaN nan\n", "2 of 2 cells right\n"},
    {"an_empty_batch_has_no_average", &empty_report, "5 1 2 3 4 5\navg 0 0\n",
     "a.txt:1: P5 is not in the report (it has no process)\n"
     "a.txt:2: avg TAT is undefined for an empty batch (printed -nan), not 0\n"
     "a.txt:2: avg WT is undefined for an empty batch (printed -nan), not 0\n"
     "0 of 2 cells right; 2 wrong; 1 line too many\n"},
};

// The name of a case ends the name of its test, so a single case can be run by a filter. Names
// have to differ within the table.
INSTANTIATE_TEST_SUITE_P(schedcheck, marking, testing::ValuesIn(marking_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A preemptive schedule, as the report of srtf lists it: P0 (AT 0, BT 5) is
// preempted at 1 by P1 (AT 1, BT 2), runs again from 3 to 7 and P2 (AT 2,
// BT 5) runs last.
schedule preemptive()
{
    // Parsed for each call from a report with a slices section. At 1 P0 has 4 left to run and P1
    // needs 2, so P1 goes first. P0 has two slices, 0 to 1 and 3 to 7, and its WT of 2 is the time
    // between them. The others have one slice each, which the messages call the "only" one.
    return schedcheck::read_schedule("ID\tAT\tBT\tET\tTAT\tWT\n"
                                     "0\t0\t5\t7\t7\t2\n"
                                     "1\t1\t2\t3\t2\t0\n"
                                     "2\t2\t5\t12\t10\t5\n"
                                     "avg:\t\t\t\t6.33333\t2.33333\n"
                                     "slices:\n"
                                     "ID\tSTART\tEND\n"
                                     "0\t0\t1\n"
                                     "1\t1\t3\n"
                                     "0\t3\t7\n"
                                     "2\t7\t12\n",
                                     "r.txt");
}

TEST(schedcheck_slices, a_wrong_et_names_the_last_slice_and_the_one_taken_for_it)
{
    // The 1 typed for P0 is where its first slice ends, so the message names that slice as the one
    // taken by mistake. TAT 1 - 0 = 1 and WT 1 - 5 = -4 are worked out from it and follow. P2 is
    // one late while P0, the process completing before it, is six early, so P2's ET does not
    // follow and gets a reason of its own.
    EXPECT_EQ(marked("0 0 5 1 1 -4\n1 1 2 3 2 0\n2 2 5 13 11 6\n", preemptive()),
              "a.txt:1: P0: ET is 7, not 1: the end of its last slice, 3 to 7, not of its slice 0 to 1\n"
              "a.txt:1: P0: TAT is 7, not 1, and WT is 2, not -4: they follow from the wrong ET\n"
              "a.txt:3: P2: ET is 12, not 13: the end of its only slice, 7 to 12\n"
              "a.txt:3: P2: TAT is 10, not 11, and WT is 5, not 6: they follow from the wrong ET\n"
              "12 of 18 cells right; 6 wrong, 4 of them following from an earlier wrong cell\n");
}

// With slices, a slip moves every later end by as much: an ET follows when
// it is off by as much as the ET of the process completing just before it,
// or as its own BT, or by the two added. In preemptive(), P1 completes at 3,
// P0 at 7 and P2 at 12.
struct slip_case {
    // No report in the struct, as these cases are all marked against preemptive().
    const char* name;
    std::string answers;
    std::string out;
};

// Kept apart from the marking suite because a slice moves the rule for what follows: here the
// amount of the error counts, where a report without slices is worked through run by run.
class slips : public testing::TestWithParam<slip_case> {};

TEST_P(slips, carry_from_the_process_completing_before)
{
    EXPECT_EQ(marked(GetParam().answers, preemptive()), GetParam().out);
}

// The amounts decide. In a_longer_burst_after_a_slip P2 ends at 14 instead of 12: 1 comes from P0,
// typed 8 for 7, and 1 from a burst of 6 for 5, so both are named. With the burst right, as in
// another_amount_is_a_reason_of_its_own, the same 14 is explained by nothing and counts as a
// mistake. The order is that of completion and not of the rows: in from_the_first_to_complete P0's
// row, though first in the table, follows from P1's.
const std::vector<slip_case> slip_cases = {
    {"one_unit_late_carries", "0 0 5 8 8 3\n1 1 2 3 2 0\n2 2 5 13 11 6\n",
     "a.txt:1: P0: ET is 7, not 8: the end of its last slice, 3 to 7\n"
     "a.txt:1: P0: TAT is 7, not 8, and WT is 2, not 3: they follow from the wrong ET\n"
     "a.txt:3: P2: ET is 12, not 13, TAT is 10, not 11, and WT is 5, not 6: they follow from the wrong ET of P0\n"
     "12 of 18 cells right; 6 wrong, 5 of them following from an earlier wrong cell\n"},
    {"from_the_first_to_complete", "0 0 5 8 8 3\n1 1 2 4 3 1\n2 2 5 13 11 6\n",
     "a.txt:1: P0: ET is 7, not 8, TAT is 7, not 8, and WT is 2, not 3: they follow from the wrong ET of P1\n"
     "a.txt:2: P1: ET is 3, not 4: the end of its only slice, 1 to 3\n"
     "a.txt:2: P1: TAT is 2, not 3, and WT is 0, not 1: they follow from the wrong ET\n"
     "a.txt:3: P2: ET is 12, not 13, TAT is 10, not 11, and WT is 5, not 6: they follow from the wrong ET of P0\n"
     "9 of 18 cells right; 9 wrong, 8 of them following from an earlier wrong cell\n"},
    {"another_amount_is_a_reason_of_its_own", "0 0 5 8 8 3\n1 1 2 3 2 0\n2 2 5 14 12 7\n",
     "a.txt:1: P0: ET is 7, not 8: the end of its last slice, 3 to 7\n"
     "a.txt:1: P0: TAT is 7, not 8, and WT is 2, not 3: they follow from the wrong ET\n"
     "a.txt:3: P2: ET is 12, not 14: the end of its only slice, 7 to 12\n"
     "a.txt:3: P2: TAT is 10, not 12, and WT is 5, not 7: they follow from the wrong ET\n"
     "12 of 18 cells right; 6 wrong, 4 of them following from an earlier wrong cell\n"},
    {"a_longer_burst", "0 0 6 8 8 2\n1 1 2 3 2 0\n2 2 5 13 11 6\n",
     "a.txt:1: P0: BT is 5 in the batch, not 6\n"
     "a.txt:1: P0: ET is 7, not 8, and TAT is 7, not 8: they follow from the wrong BT\n"
     "a.txt:3: P2: ET is 12, not 13, TAT is 10, not 11, and WT is 5, not 6: they follow from the wrong ET of P0\n"
     "12 of 18 cells right; 6 wrong, 5 of them following from an earlier wrong cell\n"},
    {"a_longer_burst_after_a_slip", "0 0 5 8 8 3\n1 1 2 3 2 0\n2 2 6 14 12 6\n",
     "a.txt:1: P0: ET is 7, not 8: the end of its last slice, 3 to 7\n"
     "a.txt:1: P0: TAT is 7, not 8, and WT is 2, not 3: they follow from the wrong ET\n"
     "a.txt:3: P2: BT is 5 in the batch, not 6\n"
     "a.txt:3: P2: ET is 12, not 14, TAT is 10, not 12, and WT is 5, not 6: they follow from the wrong BT and the "
     "wrong ET of P0\n"
     "11 of 18 cells right; 7 wrong, 5 of them following from an earlier wrong cell\n"},
    {"the_process_before_without_a_row", "1 1 2 3 2 0\n2 2 5 13 11 6\n",
     "a.txt:2: the table ends without a row for P0\n"
     "a.txt:2: P2: ET is 12, not 13: the end of its only slice, 7 to 12\n"
     "a.txt:2: P2: TAT is 10, not 11, and WT is 5, not 6: they follow from the wrong ET\n"
     "9 of 18 cells right; 9 wrong, 2 of them following from an earlier wrong cell\n"},
    {"an_earlier_end_is_not_late", "0 0 5 1 1 -4\n1 1 2 3 2 0\n2 2 5 13 11 6\n",
     "a.txt:1: P0: ET is 7, not 1: the end of its last slice, 3 to 7, not of its slice 0 to 1\n"
     "a.txt:1: P0: TAT is 7, not 1, and WT is 2, not -4: they follow from the wrong ET\n"
     "a.txt:3: P2: ET is 12, not 13: the end of its only slice, 7 to 12\n"
     "a.txt:3: P2: TAT is 10, not 11, and WT is 5, not 6: they follow from the wrong ET\n"
     "12 of 18 cells right; 6 wrong, 4 of them following from an earlier wrong cell\n"},
};

// The prefix is shared with a plain TEST above, which is a suite of its own, so the names do not
// meet.
INSTANTIATE_TEST_SUITE_P(schedcheck_slices, slips, testing::ValuesIn(slip_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A student's own schedule, slice by slice against the report's: the first
// slice that differs named with the report's there, a later one that is the
// report's moved as far as the end before it following from it.
// roundrobin_report runs P0 0-2, P1 2-4, P2 4-5, P0 5-7, P1 7-8, P0 8-9.
struct schedule_case {
    const char* name;
    // Points to a report with slices, or to one without, such as fcfs_idle, whose schedule is then
    // one run a process.
    const std::string* report;
    // A schedule in one of the forms that the reader takes, alone or after a table of rows.
    std::string answers;
    std::string out;
};

// Used for one processor with schedule_cases and for two with processor_cases. The marks are
// compared as text in both, with "CPU0's slice 2" where the report has more than one processor.
class schedules : public testing::TestWithParam<schedule_case> {};

TEST_P(schedules, are_marked_slice_by_slice)
{
    EXPECT_EQ(marked(GetParam().answers, *GetParam().report), GetParam().out);
}

// The unit of marking is a slice, so roundrobin_report has 6 cells. Neighbouring slices of one
// process count as one: P0 from 0 to 1 and from 1 to 2 is the report's 0 to 2. In
// a_slip_carried_on P2 ends at 6 instead of 5, and the next three keep their process and length,
// 6-8, 8-9 and 9-10, each starting where the one before ends, so they follow. In
// a_gap_of_the_students_own P0 starts at 7 and not at that 6, which is a second mistake.
const std::vector<schedule_case> schedule_cases = {
    {"a_gantt_line_right", &roundrobin_report, "0 P0 2 P1 4 P2 5 P0 7 P1 8 P0 9\n",
     "6 of 6 cells right (no averages given)\n"},
    {"bars_a_gap_and_a_slice_split", &roundrobin_report,
     "| 0 | P0 | 1 | P0 | 2 | P1 | 4 | P2 | 5 | P0 | 7 | P1 | 8 | P0 | 9 |\n",
     "6 of 6 cells right (no averages given)\n"},
    {"a_list_of_slices", &roundrobin_report, "P0: 0-2, P1: 2-4, P2: 4-5, idle 5-5, P0: 5-7, P1: 7-8, P0: 8-10\n",
     "a.txt:1: slice 6, P0 from 8 to 10: the report runs P0 from 8 to 9 there\n"
     "5 of 6 cells right; 1 wrong\n"},
    {"a_chart_in_two_lines", &roundrobin_report, "| P0 | P1 | P2 | P0 | P1 | P0 |\n0    2    4    6    8    9    10\n",
     "a.txt:1: slice 3, P2 from 4 to 6: the report runs P2 from 4 to 5 there\n"
     "a.txt:1: slices 4 to 6 follow from slice 3, moved as far as the end of the slice before\n"
     "2 of 6 cells right; 4 wrong, 3 of them following from an earlier wrong cell\n"},
    {"numbered_from_1", &roundrobin_report, "0 P1 2 P2 4 P3 5 P1 7 P2 8 P1 9\n",
     "a.txt:1: the schedule numbers the processes from 1 and the report from 0: each slice is marked as the report's "
     "process of one ID less (P1 as P0), and named so below\n"
     "6 of 6 cells right (no averages given)\n"},
    {"a_slip_carried_on", &roundrobin_report, "0 P0 2 P1 4 P2 6 P0 8 P1 9 P0 10\n",
     "a.txt:1: slice 3, P2 from 4 to 6: the report runs P2 from 4 to 5 there\n"
     "a.txt:1: slices 4 to 6 follow from slice 3, moved as far as the end of the slice before\n"
     "2 of 6 cells right; 4 wrong, 3 of them following from an earlier wrong cell\n"},
    {"a_gap_of_the_students_own", &roundrobin_report, "0 P0 2 P1 4 P2 6 idle 7 P0 9 P1 10 P0 11\n",
     "a.txt:1: slice 3, P2 from 4 to 6: the report runs P2 from 4 to 5 there\n"
     "a.txt:1: slice 4, P0 from 7 to 9: the report runs P0 from 5 to 7 there\n"
     "a.txt:1: slices 5 and 6 follow from slice 4, moved as far as the end of the slice before\n"
     "2 of 6 cells right; 4 wrong, 2 of them following from an earlier wrong cell\n"},
    {"another_process_is_a_reason_of_its_own", &roundrobin_report, "0 P0 2 P1 4 P2 6 P1 7 P0 9 P0 10\n",
     "a.txt:1: slice 3, P2 from 4 to 6: the report runs P2 from 4 to 5 there\n"
     "a.txt:1: slice 4, P1 from 6 to 7: the report runs P0 from 5 to 7 there\n"
     "a.txt:1: slice 5, P0 from 7 to 10: the report runs P1 from 7 to 8 there\n"
     "a.txt:1: the schedule ends after slice 5, where the report's goes on with P0 from 8 to 9: 1 slice missing\n"
     "2 of 6 cells right; 4 wrong\n"},
    {"too_many_slices", &roundrobin_report, "0 P0 2 P1 4 P2 5 P0 7 P1 8 P0 9 P1 10 P2 12\n",
     "a.txt:1: slice 7, P1 from 9 to 10, is past the report's last: 2 slices too many\n"
     "6 of 6 cells right; 2 lines too many\n"},
    {"a_slices_section", &roundrobin_report, "slices:\nID START END\n0 0 2\n1 2 4\nP2 4 5\n0 5 8\n1 8 9\n0 9 10\n",
     "a.txt:6: slice 4, P0 from 5 to 8: the report runs P0 from 5 to 7 there\n"
     "a.txt:6: slices 5 and 6 follow from slice 4, moved as far as the end of the slice before\n"
     "3 of 6 cells right; 3 wrong, 2 of them following from an earlier wrong cell\n"},
    {"with_the_table_and_idle_time", &fcfs_idle,
     "ID AT BT ET TAT WT\n0 0 2 2 2 0\n1 5 3 8 3 0\n2 6 1 9 3 2\n0 P0 2 idle 5 P1 8 P2 10\n",
     "a.txt:5: slice 3, P2 from 8 to 10: the report runs P2 from 8 to 9 there\n"
     "20 of 21 cells right; 1 wrong\n"},
    {"a_run_a_process", &sjf_readme, "0 P0 8 P1 12 P2 21 P3 26\n",
     "a.txt:1: slice 3, P2 from 12 to 21: the report runs P3 from 12 to 17 there\n"
     "a.txt:1: slice 4, P3 from 21 to 26: the report runs P2 from 17 to 26 there\n"
     "2 of 4 cells right; 2 wrong\n"},
};

// Adds one test for each schedule above. The prefix is that of other suites too, which is allowed
// because the suite's name tells them apart.
INSTANTIATE_TEST_SUITE_P(schedcheck, schedules, testing::ValuesIn(schedule_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// schedsim -a rr -q 2 --cpus=2 --switch=1 on 0 3, 1 4, 2 2: CPU0 runs P0
// 0-2, P2 3-5, P1 6-8, CPU1 P1 1-3, P0 4-5, a switch before each but the
// first on each.
const std::string two_processors = "ID\tAT\tBT\tET\tTAT\tWT\n0\t0\t3\t5\t5\t2\n1\t1\t4\t8\t7\t3\n2\t2\t2\t5\t3\t1\n"
                                   "avg:\t\t\t\t5\t2\nslices:\nID\tSTART\tEND\tCPU\tKIND\n"
                                   "0\t0\t2\t0\trun\n1\t1\t3\t1\trun\n2\t2\t3\t0\tswitch\n0\t3\t4\t1\tswitch\n"
                                   "2\t3\t5\t0\trun\n0\t4\t5\t1\trun\n1\t5\t6\t0\tswitch\n1\t6\t8\t0\trun\n"
                                   "processors:\nCPU\tBUSY\tSWITCH\tIDLE\n0\t6\t2\t0\n1\t3\t1\t4\n";

// On several processors a lane a processor, each against the report's
// slices of that processor: the switches are gaps.
const std::vector<schedule_case> processor_cases = {
    {"a_line_a_processor", &two_processors, "CPU0: 0 P0 2 - 3 P2 5 - 6 P1 8\nCPU1: 1 P1 3 idle 4 P0 5\n",
     "5 of 5 cells right (no averages given)\n"},
    {"the_lines_in_either_order", &two_processors, "cpu 1 | P1 1-3, P0 4-5\ncpu 0 | P0 0-2, P2 3-5, P1 6-8\n",
     "5 of 5 cells right (no averages given)\n"},
    {"the_slices_as_schedsim_writes_them", &two_processors,
     "slices:\nID\tSTART\tEND\tCPU\tKIND\n0\t0\t2\t0\trun\n1\t1\t3\t1\trun\n2\t2\t3\t0\tswitch\n"
     "0\t3\t4\t1\tswitch\n2\t3\t5\t0\trun\n0\t4\t5\t1\trun\n1\t5\t6\t0\tswitch\n1\t6\t8\t0\trun\n",
     "5 of 5 cells right (no averages given)\n"},
    {"a_section_with_the_cpu_fourth", &two_processors,
     "slices:\nID START END CPU\nP0 0 2 0\nP1 1 3 1\nP2 2 4 0\nP0 4 5 1\nP1 4 6 0\n",
     "a.txt:5: CPU0's slice 2, P2 from 2 to 4: the report runs P2 from 3 to 5 there\n"
     "a.txt:7: CPU0's slice 3, P1 from 4 to 6: the report runs P1 from 6 to 8 there\n"
     "3 of 5 cells right; 2 wrong\n"},
    {"a_slip_carried_on_one_processor", &two_processors, "CPU0: 0 P0 2 P2 4 - 5 P1 7\nCPU1: 1 P1 3 - 4 P0 5\n",
     "a.txt:1: CPU0's slice 2, P2 from 2 to 4: the report runs P2 from 3 to 5 there\n"
     "a.txt:1: CPU0's slice 3 follows from slice 2, moved as far as the end of the slice before\n"
     "3 of 5 cells right; 2 wrong, 1 of them following from an earlier wrong cell\n"},
    {"a_processor_left_out", &two_processors, "CPU0: 0 P0 2 - 3 P2 5 - 6 P1 8\n",
     "a.txt:1: the schedule gives CPU1 no slice, where the report's first is P1 from 1 to 3: 2 slices missing\n"
     "3 of 5 cells right; 2 wrong\n"},
    {"too_many_on_one_processor", &two_processors, "CPU1: 1 P1 3 - 4 P0 5 P2 6\nCPU0: 0 P0 2 - 3 P2 5 - 6 P1 8\n",
     "a.txt:1: CPU1's slice 3, P2 from 5 to 6, is past the report's last: 1 slice too many\n"
     "5 of 5 cells right; 1 line too many\n"},
    {"one_processor_named", &roundrobin_report, "CPU0: 0 P0 2 P1 4 P2 5 P0 7 P1 8 P0 10\n",
     "a.txt:1: slice 6, P0 from 8 to 10: the report runs P0 from 8 to 9 there\n"
     "5 of 6 cells right; 1 wrong\n"},
    {"a_chart_in_two_lines_named", &roundrobin_report, "CPU0 | P0 | P1 | P2 | P0 | P1 | P0 |\n0 2 4 5 7 8 9\n",
     "6 of 6 cells right (no averages given)\n"},
};

// The same test body as for one processor. The prefix has to differ from the first instantiation
// of schedules.
INSTANTIATE_TEST_SUITE_P(schedcheck_processors, schedules, testing::ValuesIn(processor_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A schedule whose lanes do not fit the report's processors is refused.
TEST(schedcheck_schedules, name_the_reports_processors)
{
    // The first two leave the processor out, once in a line and once in a section, and get the
    // same message. The others name one that the report does not have: CPU2 where there are two,
    // and CPU1 where there is one. The number of the line is that of the offending lane, 2 in the
    // third case.
    const struct {
        std::string answers;
        // The report decides whether the schedule fits: lines without a processor are accepted for
        // roundrobin_report elsewhere and refused here for two_processors.
        const std::string* report;
        std::string message;
    } cases[] = {
        {"0 P0 2 P1 4\n", &two_processors,
         "a.txt:1: the report has 2 processors: each line of the schedule names its own, as in \"CPU0: 0 P1 3\", or "
         "a section's slices give it fourth"},
        {"slices:\n0 0 2\n", &two_processors,
         "a.txt:1: the report has 2 processors: each line of the schedule names its own, as in \"CPU0: 0 P1 3\", or "
         "a section's slices give it fourth"},
        {"CPU0: 0 P0 2\nCPU2: 0 P1 3\n", &two_processors, "a.txt:2: CPU2: the report's processors are CPU0 to CPU1"},
        {"CPU1: 0 P0 2\n", &roundrobin_report, "a.txt:1: CPU1: the report's processors are CPU0 alone"},
    };
    for (const auto& c : cases) {
        try {
            // The table itself can be read, as read_answers() is not given the report. The refusal
            // has to come from the marking, which is why this goes through marked().
            marked(c.answers, *c.report);
            // Reached only when nothing was thrown. ADD_FAILURE records it and lets the loop go on
            // to the next case, where FAIL would leave the test.
            ADD_FAILURE() << c.answers << " marked";
        } catch (const message::failure& problem) {
            // what() is a C string, so it is turned into a std::string to compare the characters
            // and not two addresses.
            EXPECT_EQ(std::string(problem.what()), c.message) << c.answers;
        }
    }
}

// schedsim -a fcfs --io-device=shared on two jobs (job 0 cpu 2 io 4 cpu 1;
// job 0 cpu 1 io 3 cpu 2): P1's I/O waits 3 for P0's.
const std::string shared_device = "ID\tAT\tBT\tIO\tPR\tET\tTAT\tWT\tIOW\n"
                                  "0\t0\t3\t4\t0\t7\t7\t0\t0\n"
                                  "1\t0\t3\t3\t0\t11\t11\t2\t3\n"
                                  "avg:\t\t\t\t\t\t9\t1\t1.5\n"
                                  "slices:\nID\tSTART\tEND\tCPU\tKIND\n"
                                  "0\t0\t2\t0\trun\n1\t2\t3\t0\trun\n0\t2\t6\t-\tio\n0\t6\t7\t0\trun\n"
                                  "1\t6\t9\t-\tio\n1\t9\t11\t0\trun\n"
                                  "processors:\nCPU\tBUSY\tSWITCH\tIDLE\n0\t6\t0\t5\n";
// The nine columns of a job list, two rows of which make 18 cells. IO is the time on the device
// and IOW the wait for it, so the waiting time is TAT - BT - IO - IOW: for P1 of shared_device 11
// - 3 - 3 - 3 = 2. A wrong IOW of 2 makes that 3, and a typed WT of 3 then follows from it.
const std::string job_header = "ID AT BT IO PR ET TAT WT IOW\n";

// A job list's table: IO and IOW read by the header and marked, each a
// reason of its own, and the WT worked out from the student's.
INSTANTIATE_TEST_SUITE_P(
    schedcheck_jobs, marking,
    testing::Values(
        marking_case{"all_nine_columns_right", &shared_device, job_header + "0 0 3 4 0 7 7 0 0\n1 0 3 3 0 11 11 2 3\n",
                     "18 of 18 cells right (no averages given)\n"},
        marking_case{"a_wrong_iow_carries_into_wt", &shared_device,
                     job_header + "0 0 3 4 0 7 7 0 0\n1 0 3 3 0 11 11 3 2\n",
                     "a.txt:3: P1: IOW is its wait for the I/O device, 3, not 2\n"
                     "a.txt:3: P1: WT is 2, not 3: it follows from the wrong IOW\n"
                     "16 of 18 cells right; 2 wrong, 1 of them following from an earlier wrong cell\n"},
        marking_case{"a_wrong_io_carries_into_wt", &shared_device,
                     job_header + "0 0 3 5 0 7 7 -1 0\n1 0 3 3 0 11 11 2 3\n",
                     "a.txt:2: P0: IO is its I/O in all, 4, not 5\n"
                     "a.txt:2: P0: WT is 0, not -1: it follows from the wrong IO\n"
                     "16 of 18 cells right; 2 wrong, 1 of them following from an earlier wrong cell\n"},
        marking_case{"a_wt_that_leaves_out_the_wait", &shared_device,
                     job_header + "0 0 3 4 0 7 7 0 0\n1 0 3 3 0 11 11 5 3\n",
                     "a.txt:3: P1: WT is TAT - BT - IO - IOW = 11 - 3 - 3 - 3 = 2, not 5\n"
                     "17 of 18 cells right; 1 wrong\n"},
        marking_case{"some_columns_in_another_order", &shared_device, "IOW WT IO ID\n0 0 4 0\n0 2 3 1\n",
                     "a.txt:3: P1: IOW is its wait for the I/O device, 3, not 0\n"
                     "7 of 8 cells right; 1 wrong\n"},
        // A WT the table does not give is not marked: it was taken as
        // TAT - BT and found wrong.
        marking_case{"a_table_without_wt", &shared_device, "ID AT BT ET TAT\n0 0 3 7 7\n1 0 3 11 11\n",
                     "10 of 10 cells right (no averages given)\n"},
        marking_case{"io_columns_against_a_batch", &sjf_readme,
                     "ID AT BT IO ET TAT WT\n0 0 8 0 8 8 0\n1 1 4 0 12 11 7\n2 2 9 0 26 24 15\n3 3 5 0 17 14 9\n",
                     "a.txt:1: the report is not a job list's, so the IO column is not marked\n"
                     "24 of 24 cells right (no averages given)\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(schedcheck_priorities, the_pr_column_is_marked_after_bt)
{
    // A report of two processes with a priority column: 2 x 7 cells and 2 averages, 16 in all. P0
    // ends at 3, and P1, which arrived at 1, runs from 3 to 5.
    const schedule s = schedcheck::read_schedule("ID\tAT\tBT\tPR\tET\tTAT\tWT\n"
                                                 "0\t0\t3\t2\t3\t3\t0\n"
                                                 "1\t1\t2\t0\t5\t4\t2\n"
                                                 "avg:\t\t\t\t\t3.5\t1\n",
                                                 "r.txt");
    // P0's priority is typed as 1 instead of 2. It counts as one wrong cell and nothing follows
    // from it, since the times in the row are right.
    EXPECT_EQ(marked("ID AT BT PR ET TAT WT\n0 0 3 1 3 3 0\n1 1 2 0 5 4 2\n3.5 1\n", s),
              "a.txt:2: P0: PR is 2 in the batch, not 1\n15 of 16 cells right; 1 wrong\n");
    // Without a header the rows are read in the report's own columns, so six numbers are one too
    // few even if they are right. The place of the gap is not guessed: the whole row counts as
    // wrong, 7 of 14. A header that leaves out PR is the way to give such a table, as in
    // a_header_without_pr.
    EXPECT_EQ(marked("0 0 3 3 3 0\n1 1 2 0 5 4 2\n", s),
              "a.txt:1: P0: 6 numbers where a row has 7 (ID AT BT PR ET TAT WT), so its 7 cells count as wrong\n"
              "7 of 14 cells right; 7 wrong\n");
}

// The answers' averages against exact ones: half a unit in the last digit
// given, or in the sixth significant digit, whichever is more.
struct average_case {
    // The text as typed, since the number of digits given sets how far off it may be: "9" and
    // "9.00" are the same value with different tolerances.
    const char* typed;
    // The sum and the count in place of their quotient: a mean such as 26 / 3 has no exact double,
    // and cases that lie exactly half a unit away would depend on its rounding.
    std::int64_t sum;
    std::int64_t count; // 0 for an empty batch
    bool right;
};

// Prints a failing case as, for example, "8.6 for 26 / 3". The struct has no name field, so this
// is what tells the cases apart in the output.
void PrintTo(const average_case& c, std::ostream* os)
{
    *os << c.typed << " for " << c.sum << " / " << c.count;
}

// Named by number and not by a function, as the typed texts hold points and signs that a test's
// name cannot have.
class averages : public testing::TestWithParam<average_case> {};

TEST_P(averages, agree_to_the_digits_given)
{
    schedcheck::decimal typed;
    // Fatal, because typed holds no number to compare if the text was not parsed.
    ASSERT_TRUE(schedcheck::parse_decimal(GetParam().typed, typed));
    // Tests the comparison alone, without a table around it. It is the rule used when no number of
    // decimals was asked for; rounded_right(), tested at the end, is the stricter one.
    EXPECT_EQ(schedcheck::agrees(typed, GetParam().sum, GetParam().count), GetParam().right);
}

INSTANTIATE_TEST_SUITE_P(
    schedcheck, averages,
    testing::Values(average_case{"8.66667", 26, 3, true}, average_case{"8.67", 26, 3, true},
                    average_case{"8.7", 26, 3, true}, average_case{"9", 26, 3, true}, average_case{"8.6", 26, 3, false},
                    average_case{"8.666", 26, 3, false}, average_case{"8", 26, 3, false},
                    average_case{"8.666666666", 26, 3, true}, average_case{"8.66668", 26, 3, false},
                    // Halfway, either way, and not a hair past it.
                    average_case{"14.2", 57, 4, true}, average_case{"14.3", 57, 4, true},
                    average_case{"14.1", 57, 4, false}, average_case{"14.24995", 57, 4, true},
                    average_case{"14.25005000000001", 57, 4, false}, average_case{"-0.5000005", -1, 2, true},
                    average_case{"-0.50000050000001", -1, 2, false},
                    // %lg prints 15 for 15.0000: a typed 15.4 is not 15.
                    average_case{"15.4", 15, 1, false}, average_case{"15.0001", 15, 1, false},
                    average_case{"15.00001", 15, 1, true},
                    // What %lg prints of a large average, and its unit.
                    average_case{"1.23457e+06", 2469135, 2, true}, average_case{"1234570", 2469135, 2, true},
                    average_case{"1234560", 2469135, 2, false}, average_case{"0", 0, 1, true},
                    average_case{"0.1", 0, 1, false}, average_case{"-nan", 0, 0, true}, average_case{"0", 0, 0, false},
                    average_case{"nan", 1, 1, false},
                    // Past the range of a double, above or below.
                    average_case{"1e309", 26, 3, false}, average_case{"-1e309", 10, 3, false},
                    average_case{"9e999999", 26, 3, false}, average_case{"1e-400", 0, 1, false},
                    average_case{"0e-400", 0, 1, true}, average_case{"0.0000", 0, 1, true}));

// A value past a double's range, typed without an exponent, is not read as
// 0: the least double above it, or infinity.
TEST(schedcheck_answers, a_value_past_a_double_is_not_0)
{
    schedcheck::decimal small;
    // This is 10 to the power -401, below the least positive double, about 4.9e-324, and plain
    // conversion would make it 0.
    ASSERT_TRUE(schedcheck::parse_decimal("0." + std::string(400, '0') + "1", small));
    // Against an average of exactly 0 even the least positive value has to be wrong, so the text
    // must not have become 0 on the way.
    EXPECT_FALSE(schedcheck::agrees(small, 0, 1));
    schedcheck::decimal large;
    // The zeros in front add nothing to the size. What counts are the 400 nines, which are past
    // the largest double.
    ASSERT_TRUE(schedcheck::parse_decimal("000" + std::string(400, '9'), large));
    // parse_decimal() accepts the text and marks its size by the infinity. A table with such an
    // average is refused by read_answers(), with the message that it is too large.
    EXPECT_TRUE(std::isinf(large.value));
}

TEST(schedcheck_answers, reads_what_a_hand_types)
{
    // One table with the liberties of a typed one: a space before the header, tabs and spaces
    // mixed, capitals at will, \r\n beside \n, an empty line, IDs as "P0", "p1" and "+2", an
    // average starting with its point, and a row after the averages.
    const auto table = schedcheck::read_answers(" Id\tAT bt  ET TAT wt\r\n\r\nP0\t0 8 8\t8 0\r\n  p1 1 4 12 11 7\n"
                                                "Averages: 14.25 .5\n+2 -2 9 26 24 15\n",
                                                "a.txt");
    // Fatal, because the lines below index into the rows. The header is not among them, and the
    // row after the averages is.
    ASSERT_EQ(table.rows.size(), 3U);
    // Lines are counted from 1 as an editor shows them: the header is 1 and the empty line is 2,
    // though neither gives a row.
    EXPECT_EQ(table.rows[0].line, 3);
    EXPECT_EQ(table.rows[0].fields, (std::vector<std::int32_t>{0, 0, 8, 8, 8, 0}));
    EXPECT_EQ(table.rows[1].fields, (std::vector<std::int32_t>{1, 1, 4, 12, 11, 7}));
    // An arrival of -2 is read like any other number. Whether a value makes sense is left to the
    // marking, which compares it with the report.
    EXPECT_EQ(table.rows[2].fields, (std::vector<std::int32_t>{2, -2, 9, 26, 24, 15}));
    ASSERT_EQ(table.averages.size(), 1U);
    EXPECT_EQ(table.averages[0].line, 5);
    ASSERT_EQ(table.averages[0].values.size(), 2U);
    // The power of ten of the last digit given: 14.25 ends in hundredths, so -2. The tolerance of
    // the average is worked out from it.
    EXPECT_EQ(table.averages[0].values[0].unit, -2);
    // An exact comparison is fine, as 0.5 has an exact double.
    EXPECT_EQ(table.averages[0].values[1].value, 0.5);
    EXPECT_EQ(table.lines, 6);
}

// A text that read_answers() refuses, with the full message. No report is needed: what is tested
// here is found before any marking.
struct unreadable_case {
    const char* name;
    std::string answers;
    // Complete, with the title and the line in front and the hint in brackets at the end, since
    // the hint is what helps the person who typed the table.
    std::string message;
};

// Keeps a failure's output to the case's name. Some of the texts run over 400 characters.
void PrintTo(const unreadable_case& c, std::ostream* os)
{
    *os << c.name;
}

// The parameter is copied into the generator, so the temporaries of the list below need not live
// on.
class unreadable : public testing::TestWithParam<unreadable_case> {};

TEST_P(unreadable, is_refused_with_its_line_and_a_hint)
{
    try {
        // The result is dropped: the call is made for what it throws.
        schedcheck::read_answers(GetParam().answers, "a.txt");
        // A table that was read is the failure here. FAIL returns from the test at once, and there
        // is nothing left to check.
        FAIL() << "read";
    } catch (const message::failure& problem) {
        // Another type of exception is not caught and is reported by googletest as a failure of
        // the test.
        EXPECT_EQ(std::string(problem.what()), GetParam().message);
    }
}

// Some limits to keep in mind: 2147483648 is one past the largest 32-bit integer, and a chart of
// two names needs three times, one more than its names. The times of a schedule must go forward on
// each processor by itself: in a_processors_slices_going_back CPU1 runs 0 to 3 and then 2 to 4,
// which is refused, while CPU0's slice from 0 in between is not. A switch counts as a slice in
// that check. A header is looked for before the rows, so one that comes later is read as a row and
// its "ID" refused.
INSTANTIATE_TEST_SUITE_P(
    schedcheck, unreadable,
    testing::Values(
        unreadable_case{"letters_in_a_number", "0 0 8 8 8 0\n1 1 4 l2 11 7\n",
                        "a.txt:2: \"l2\" is not a whole number (a row holds whole numbers only, the ID perhaps as P0)"},
        unreadable_case{
            "a_decimal_in_a_row", "0 0 8 8 8 0.0\n",
            "a.txt:1: \"0.0\" is not a whole number (a row holds whole numbers only, the ID perhaps as P0)"},
        unreadable_case{"a_p_that_is_no_id", "0 P0 8 8 8 0\n",
                        "a.txt:1: \"P0\" is not a whole number (a row holds whole numbers only, the ID perhaps as P0)"},
        unreadable_case{"too_large", "0 0 8 8 8 2147483648\n",
                        "a.txt:1: \"2147483648\" is too large (at most 2147483647)"},
        unreadable_case{"a_header_of_other_names", "ID AT BT XT TAT WT\n",
                        "a.txt:1: \"XT\" in the header is not the name of a column (ID AT BT PR ET TAT WT RT IO IOW, "
                        "or a name such as PID, Arrival, Burst, Priority, CT, Turnaround, Waiting, Response)"},
        unreadable_case{"a_header_that_names_a_column_twice", "ID AT BT ET CT TAT WT\n",
                        "a.txt:1: \"CT\" in the header names ET a second time"},
        unreadable_case{"a_header_without_ids", "AT BT ET TAT WT\n",
                        "a.txt:1: the header names no ID column, which the rows are matched by (ID AT BT PR ET TAT "
                        "WT RT IO IOW, or a name such as PID, Arrival, Burst, Priority, CT, Turnaround, Waiting, "
                        "Response)"},
        unreadable_case{"an_exponent", "avg 1e1 0e1\n",
                        "a.txt:1: \"1e1\" is not a plain decimal (an average is written as 8.75 or 9)"},
        unreadable_case{"past_a_double", "avg " + std::string(400, '9') + " 1\n",
                        "a.txt:1: \"999999999999999999999999...\" is too large for an average"},
        unreadable_case{"one_named_average", "0 0 8 8 8 0\nAverage turnaround time: 9\n",
                        "a.txt:2: the average turnaround time is given, but not the average waiting time"},
        unreadable_case{"a_number_without_a_name", "avg TAT 9 4\n",
                        "a.txt:1: \"4\" follows no name of an average (TAT or WT)"},
        unreadable_case{"an_average_response", "avg TAT 9 WT 4 RT 2\n",
                        "a.txt:1: \"RT\": an average response time is not marked (the averages are avg TAT and avg "
                        "WT)"},
        unreadable_case{"a_header_after_the_rows", "0 0 8 8 8 0\nID AT BT ET TAT WT\n",
                        "a.txt:2: \"ID\" is not a whole number (a row holds whole numbers only, the ID perhaps as P0)"},
        unreadable_case{"an_average_with_a_comma", "avg 14,25,7.75\n",
                        "a.txt:1: \"14,25,7.75\" is not a number (an average is written as 8.75 or 9)"},
        unreadable_case{"a_report_for_the_answers", sjf_readme,
                        "a.txt:1: this is a scheduler's report, not the answers (schedcheck ANSWERS [REPORT])"},
        unreadable_case{"a_schedule_going_back", "0 P0 3 P1 2\n",
                        "a.txt:1: \"2\" comes after 3: the times of a schedule go forward (a schedule is a Gantt "
                        "line, 0 P1 3 P2 6, or \"slices:\" then a line ID START END a slice)"},
        unreadable_case{"a_list_of_slices_going_back", "P0 0-3, P1 2-4\n",
                        "a.txt:1: a slice from 2 starts before the one before it ends, at 3 (a schedule is a Gantt "
                        "line, 0 P1 3 P2 6, or \"slices:\" then a line ID START END a slice)"},
        unreadable_case{"a_chart_without_its_times", "|P0|P1|\n",
                        "a.txt:1: a Gantt chart's names without the line of their times under them (a schedule is a "
                        "Gantt line, 0 P1 3 P2 6, or \"slices:\" then a line ID START END a slice)"},
        unreadable_case{"a_chart_short_of_a_time", "|P0|P1|\n\n0 3\n",
                        "a.txt:3: the line under a Gantt chart's names holds its times, 3 whole numbers (a schedule "
                        "is a Gantt line, 0 P1 3 P2 6, or \"slices:\" then a line ID START END a slice)"},
        unreadable_case{"a_second_schedule", "0 P0 3\nslices:\n0 3 4\n",
                        "a.txt:2: a second schedule (the first is at line 1)"},
        unreadable_case{"a_processors_second_schedule", "CPU1: 0 P0 3\nCPU0: 0 P1 2\ncpu1 P2 3-4\n",
                        "a.txt:3: a second schedule of CPU1 (the first is at line 1)"},
        unreadable_case{"a_processor_after_a_section", "slices:\nID START END CPU\n0 0 3 0\nCPU1: 0 P1 2\n",
                        "a.txt:4: a second schedule (the first is at line 1)"},
        unreadable_case{"a_processor_after_a_schedule_of_none", "0 P0 3\nCPU1: 0 P1 2\n",
                        "a.txt:2: a second schedule (the first is at line 1)"},
        unreadable_case{"a_processor_without_a_schedule", "CPU1:\n0 0 8 8 8 0\n",
                        "a.txt:1: after CPU1, no schedule (a schedule is a Gantt line, 0 P1 3 P2 6, or \"slices:\" "
                        "then a line ID START END a slice)"},
        unreadable_case{"a_processors_slices_going_back", "slices:\n0 0 3 1 run\n1 0 2 0 run\n2 2 4 1 switch\n",
                        "a.txt:4: a slice from 2 starts before the one before it ends, at 3 (a schedule is a Gantt "
                        "line, 0 P1 3 P2 6, or \"slices:\" then a line ID START END a slice)"},
        unreadable_case{"a_slice_ending_before_it_starts", "slices:\n0 3 2\n",
                        "a.txt:2: a slice from 3 to 2 ends before it starts (a schedule is a Gantt line, 0 P1 3 P2 "
                        "6, or \"slices:\" then a line ID START END a slice)"},
        unreadable_case{"slices_that_overlap", "slices:\n0 0 3\n1 2 4\n",
                        "a.txt:3: a slice from 2 starts before the one before it ends, at 3 (a schedule is a Gantt "
                        "line, 0 P1 3 P2 6, or \"slices:\" then a line ID START END a slice)"},
        unreadable_case{"bytes_that_are_not_text", "0 0 8 8 8 \x01\n",
                        "a.txt:1: \"\\x01\" is not a whole number (a row holds whole numbers only, the ID perhaps as "
                        "P0)"}),
    [](const auto& info) { return std::string(info.param.name); });

// A report with its averages and no prompt is a table of answers, all right.
TEST(schedcheck_answers, the_report_table_itself_is_right)
{
    // The same text on both sides, 4 x 6 cells and 2 averages. It works as answers because
    // fcfs_readme has the header and the "avg:" line and no prompt; the tabs left empty before the
    // averages do not count as values.
    EXPECT_EQ(marked(fcfs_readme, fcfs_readme), "26 of 26 cells right\n");
}

} // namespace

namespace {

// --decimals N: the exact average rounded to N decimals, halves up, and
// nothing else, whatever digits follow.
TEST(schedcheck_averages, rounded_to_the_decimals_asked)
{
    struct rounding {
        // May hold a decimal comma, as "8,67" does, which is why the loop keeps this text apart
        // from the one it parses.
        const char* typed;
        std::int64_t sum, count;
        // The N of --decimals N: 0 asks for a whole number, so 26 / 3 has to be given as 9.
        int decimals;
        bool right;
    };
    // Half goes up: 57 / 4 = 14.25 is 14.3 to one decimal and 25 / 2 = 12.5 is 13 to none. So 14.2
    // is wrong here, though agrees() takes it, being half a unit away. Digits beyond those asked
    // must be zeros: 8.670 passes and 8.667 fails, close as it is. A minus sign before zero is
    // refused, and for an empty batch nan is right and 0 is not.
    const rounding cases[] = {
        {"8.67", 26, 3, 2, true},  {"8.670", 26, 3, 2, true},  {"8,67", 26, 3, 2, true},  {"8.7", 26, 3, 2, false},
        {"8.66", 26, 3, 2, false}, {"8.667", 26, 3, 2, false}, {"9", 26, 3, 0, true},     {"8", 26, 3, 0, false},
        {"14.3", 57, 4, 1, true},  {"14.2", 57, 4, 1, false},  {"15", 59, 4, 0, true},    {"14.75", 59, 4, 2, true},
        {"0", 0, 3, 2, true},      {"0.00", 0, 3, 2, true},    {"-0.00", 0, 3, 2, false}, {"1.000001", 1, 1, 2, false},
        {"nan", 0, 0, 2, true},    {"0", 0, 0, 2, false},      {"12.5", 25, 2, 1, true},  {"13", 25, 2, 0, true},
        {"12", 25, 2, 0, false},
    };
    for (const rounding& c : cases) {
        schedcheck::decimal typed;
        // A copy, as the comma is changed to a point in it for parse_decimal() and the typed text
        // is needed again below.
        std::string text = c.typed;
        std::replace(text.begin(), text.end(), ',', '.');
        ASSERT_TRUE(schedcheck::parse_decimal(text, typed)) << c.typed;
        // Puts the typed form back, comma included, so that rounded_right() sees the same text
        // that a student's table would hold.
        typed.text = c.typed;
        // The sum and the count go in as whole numbers, so an exact half such as 57 / 4 is rounded
        // as one and does not hang on the last bit of a double.
        EXPECT_EQ(schedcheck::rounded_right(typed, c.sum, c.count, c.decimals), c.right)
            << c.typed << " for " << c.sum << " / " << c.count << " to " << c.decimals;
    }
}

} // namespace
