// schedcheck's marking against the marking model: the model's own verdicts
// on the page's examples, then schedcheck and the model on a table of
// cases and on random tables, each a right table with a few slips, marked
// against the reports of every policy.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "message/message.h"
#include "schedcheck/answers.h"
#include "schedcheck/marking.h"
#include "schedcheck/schedule.h"
#include "tests/oracle/marking_model.h"
#include "tests/oracle/oracle.h"
#include "tests/oracle/report_model.h"

namespace {

using policy = oracle::rule::policy;

// A report with both readings of it: schedcheck's and the model's.
struct exercise {
    // Kept beside the two readings so that a failing random table can be printed with the report
    // it was marked against.
    std::string report;
    schedcheck::schedule schedule;
    model::exercise model;
};

// The report text is parsed twice, by the model's reader and by schedcheck's, and neither reading
// is built from the other, so a misreading on one side shows up as a disagreement. `priorities`
// goes to the model's side alone.
exercise exercise_of(const std::string& report, bool sliced, const std::vector<std::int32_t>& priorities = {})
{
    // Slices are allowed for in every report, also those of fcfs and sjf, which pass false for
    // `sliced`. The expectation below does not stop the function, so a report the model cannot
    // read fails the test and the marking still goes ahead.
    const model::report_reading reading = model::read_report(report, {.with_slices = true});
    EXPECT_TRUE(reading.valid()) << reading.why << "\n" << report;
    return {report, schedcheck::read_schedule(report, "r.txt"), model::exercise_of(reading, sliced, priorities)};
}

exercise fcfs(const std::vector<oracle::arrival>& batch)
{
    return exercise_of(oracle::fcfs_run(batch).out, false);
}

exercise sjf(const std::vector<oracle::arrival>& batch)
{
    return exercise_of(oracle::sjf_run(batch).out, false);
}

exercise under(const oracle::rule& r, const std::vector<oracle::job>& jobs)
{
    // Left empty for a rule without priorities, the same value that fcfs and sjf pass by default.
    std::vector<std::int32_t> priorities;
    if (r.with_priorities())
        for (const oracle::job& j : jobs)
            priorities.push_back(j.pr);
    exercise e = exercise_of(oracle::unit_run(jobs, r).out, r.with_slices(), priorities);
    // A report of priorities has its PR column for an empty batch too.
    e.model.priorities = r.with_priorities();
    return e;
}

// What differs between schedcheck's marking of `answers` and the model's,
// empty when nothing does.
std::string disagreement(const std::string& answers, const exercise& e)
{
    // The model marks first because its result is needed on both paths: to judge a refusal in the
    // catch block, and to compare the marks when the table is read. Status 2 stands for a refusal,
    // 0 for all right and 1 for cells wrong.
    const model::marking want = model::mark(answers, e.model);
    std::optional<schedcheck::answers> table;
    try {
        table = schedcheck::read_answers(answers, "a.txt");
    } catch (const message::failure& refusal) {
        // Refusing on both sides is not enough: the message must also pass same_refusal against
        // the model's fault. When it does not, the text below names the model's line, so a refusal
        // for another reason is reported too.
        if (want.status == 2 && model::same_refusal(refusal.what(), "a.txt", want))
            return {};
        return std::string("refused: ") + refusal.what() + " where the model " +
            (want.status == 2 ? "refuses at line " + std::to_string(want.fault_line) : "reads it");
    }
    // From here on schedcheck has read the table, so a refusal by the model is a disagreement in
    // itself and there are no marks to compare.
    if (want.status == 2)
        return "read, where the model refuses at line " + std::to_string(want.fault_line);
    const schedcheck::verdict got = schedcheck::mark_answers(*table, e.schedule);
    // The comparison goes through the printed text and not through the verdict's fields, so the
    // wording and layout of the marking are under test along with the marks.
    const std::string printed = schedcheck::marking_text(got, "a.txt");
    std::string different = model::difference(want, model::read_marks(printed, "a.txt", want.marked));
    // The text can agree while the verdict does not, so all_right() is held against the model's
    // status on its own. Status is 0 or 1 here, as 2 has returned above.
    if (got.all_right() != (want.status == 0))
        different += "the verdict differs\n";
    return different.empty() ? different : different + "--- marked ---\n" + printed;
}

// The schedule behind it is P0 0-8, P1 8-12, P3 12-17, P2 17-26. TAT adds up to 57 and WT to 31,
// which gives the averages 14.25 and 7.75 used throughout.
const std::string sjf_right = "0 0 8 8 8 0\n1 1 4 12 11 7\n2 2 9 26 24 15\n3 3 5 17 14 9\n";
// Pairs of arrival and burst, with the index as the process number. The cases below have their ETs
// worked out from these numbers, so a change here means working them out again.
const std::vector<oracle::arrival> readme_batch = {{0, 8}, {1, 4}, {2, 9}, {3, 5}};
// Three processes, so that the averages do not come out even: first come first served ends them at
// 5, 8 and 16, TAT adds up to 26 and WT to 10, and the averages are 26 / 3 and 10 / 3.
const std::vector<oracle::arrival> thirds_batch = {{0, 5}, {1, 3}, {2, 8}};

// The page's examples, marked by the model alone.
TEST(marking_model, says_what_the_page_says)
{
    // Four rows of six cells and two averages make the 26 cells counted below.
    const exercise readme = sjf(readme_batch);
    const model::marking right =
        model::mark("ID  AT  BT  ET  TAT  WT\n0   0   8   8   8    0\n1   1   4   12  11   7\n2   2   9   26  24   15\n"
                    "3   3   5   17  14   9\navg 14.25 7.75\n",
                    readme.model);
    EXPECT_EQ(right.summary, "26 of 26 cells right");
    EXPECT_EQ(right.status, 0);

    // P3's ET of 18 for 17 is a slip, and its TAT 18 - 3 = 15 and WT 15 - 5 = 10 follow from it.
    // P2's WT of 14 is a second slip, as 24 - 9 is 15. The TAT column as given adds up to 58, so
    // 14.5 follows as well, while the WT column still adds up to 31, and 7.8 is 7.75 to one
    // decimal.
    const model::marking wrong =
        model::mark("0 0 8 8 8 0\n1 1 4 12 11 7\n3 3 5 18 15 10\n2 2 9 26 24 14\navg 14.5 7.8\n", readme.model);
    EXPECT_EQ(wrong.summary, "21 of 26 cells right; 5 wrong, 3 of them following from an earlier wrong cell");
    EXPECT_EQ(wrong.status, 1);
    const std::map<model::cell, model::wrong_cell> named = {{{3, model::column::et}, {false, 3, 17, 18}},
                                                            {{3, model::column::tat}, {true, 3, 14, 15}},
                                                            {{3, model::column::wt}, {true, 3, 9, 10}},
                                                            {{2, model::column::wt}, {false, 4, 15, 14}},
                                                            {{-1, model::column::avg_tat}, {true, 5}}};
    EXPECT_EQ(wrong.wrong, named);

    // 26 / 3 to one decimal is 8.7, so 8.6, which is cut off and not rounded, is the one wrong
    // cell of 3 * 6 + 2. The 3.33 passes as 10 / 3 to two decimals.
    const model::marking rounded =
        model::mark("P0 0 5 5 5 0\nP1 1 3 8 7 4\nP2 2 8 16 14 6\navg: 8.6 3.33\n", fcfs(thirds_batch).model);
    EXPECT_EQ(rounded.summary, "19 of 20 cells right; 1 wrong");
}

// The averages of the page: each as typed, for an exact 26 / 3.
TEST(marking_model, rounds_the_averages_as_the_page_does)
{
    const exercise thirds = fcfs(thirds_batch);
    const std::string rows = "0 0 5 5 5 0\n1 1 3 8 7 4\n2 2 8 16 14 6\n";
    // Each value is 26 / 3 rounded to the digits it is typed with, from 9 with no decimals to more
    // digits than a double holds. A comma counts as the decimal point.
    for (const char* right : {"8.66667", "8.667", "8.67", "8.7", "9", "8.6666666666666666666667", "8,67"})
        EXPECT_EQ(model::mark(rows + "avg " + right + " 3.33333\n", thirds.model).status, 0) << right;
    // Nonzero below a double's range.
    for (const std::string& wrong :
         std::vector<std::string>{"8.6", "8.666", "8.66668", "0." + std::string(400, '0') + "1", "nan"})
        EXPECT_EQ(model::mark(std::string(rows).append("avg ").append(wrong).append(" 3.33333\n"), thirds.model).status,
                  1)
            << wrong;
    // An exponent is refused, even as %lg prints one, and so is a value past
    // a double's range.
    for (const char* refused : {"0.866667e1", "1e309", "-1e309", "9e999999", "1e-400"}) {
        const model::marking m = model::mark(rows + "avg " + refused + " 3.33333\n", thirds.model);
        EXPECT_EQ(m.fault, model::table_fault::not_plain) << refused;
        EXPECT_EQ(m.fault_line, 4) << refused;
    }
    // Four hundred nines are written plainly, without an exponent, but lie past a double's range
    // of about 1.8e308, so the fault is a different one from the loop above.
    EXPECT_EQ(model::mark(rows + "avg " + std::string(400, '9') + " 3.33333\n", thirds.model).fault,
              model::table_fault::too_large_average);
    // Half a unit in the sixth digit of 14.25 is 0.00005: exactly that is
    // right, a hair more is wrong.
    const exercise readme = sjf(readme_batch);
    // The second number tests the same edge for 7.75, whose sixth digit is the fifth decimal: half
    // a unit there is 0.000005, and 7.750005 is off by exactly that.
    EXPECT_EQ(model::mark(sjf_right + "avg 14.24995 7.750005\n", readme.model).status, 0);
    EXPECT_EQ(model::mark(sjf_right + "avg 14.25005000000001 7.75\n", readme.model).status, 1);
    // An empty batch: nan alone, however the line is written.
    const exercise empty = fcfs({});
    for (const char* line : {"avg nan nan", "average NaN -nan", "nan nan", "avg: nan nan"})
        EXPECT_EQ(model::mark(std::string(line) + "\n", empty.model).summary, "2 of 2 cells right") << line;
    // With no processes the averages have no value, so 0 is as wrong as any other number. No rows
    // are expected, which leaves the two averages as the whole count.
    EXPECT_EQ(model::mark("avg 0 0\n", empty.model).summary, "0 of 2 cells right; 2 wrong");
}

// The report is a function and not an exercise, so it is built and read inside the running test,
// where a failed expectation in exercise_of counts against that case.
struct model_case {
    const char* name;
    exercise (*report)();
    std::string answers;
};

// GoogleTest finds this by its name and argument type and prints the case's name in a failure in
// place of the bytes of the struct.
void PrintTo(const model_case& c, std::ostream* os)
{
    *os << c.name;
}

class schedcheck_and_model : public testing::TestWithParam<model_case> {};

TEST_P(schedcheck_and_model, agree)
{
    // An empty string means agreement. Otherwise the failure shows what differs, followed by the
    // answers that were marked.
    EXPECT_EQ(disagreement(GetParam().answers, GetParam().report()), "") << GetParam().answers;
}

exercise sjf_readme()
{
    return sjf(readme_batch);
}
// Here P2 runs before P3, with ETs 8, 12, 21 and 26. The case the_wrong_policy gives these same
// ETs against the sjf report, where P2 ends at 26 and P3 at 17.
exercise fcfs_readme()
{
    return fcfs(readme_batch);
}
exercise fcfs_thirds()
{
    return fcfs(thirds_batch);
}
// P0 runs 0-2, the processor is idle until P1 arrives at 5, then P1 runs 5-8 and P2 8-9. A start
// after the gap depends on an arrival and not on the end before it, which the cases with a wrong
// AT rely on.
exercise fcfs_idle()
{
    return fcfs({{0, 2}, {5, 3}, {6, 1}});
}
// Neither process waits, so the average WT is exactly 0 and the average TAT is (2 + 3) / 2 = 2.5.
// That makes it the batch for averages typed as 0 or as something next to it.
exercise fcfs_zero_waits()
{
    return fcfs({{0, 2}, {5, 3}});
}
exercise empty_batch()
{
    return fcfs({});
}
// A schedule that no policy makes, which gantt accepts: the processor idle
// from 2 to 4 while P1 waits.
exercise idle_while_waiting()
{
    // The report has no slices, so P1's start has to come from its row: 6 - 2 = 4, two units after
    // P0 ended.
    return exercise_of("ID\tAT\tBT\tET\tTAT\tWT\n0\t0\t2\t2\t2\t0\n1\t1\t2\t6\t5\t3\navg:\t\t\t\t3.5\t1.5\n", false);
}
// schedsim -a fcfs --io-device=shared on job 0 cpu 2 io 4 cpu 1 and
// job 0 cpu 1 io 3 cpu 2: P1 waits 3 for the device. Its exercise is
// written out here, the wait for the device with it.
exercise shared_device()
{
    // P1 waits for the processor 0-2, runs 2-3, waits for the device 3-6 while P0 holds it, does
    // its I/O 6-9 and runs 9-11. Its TAT of 11 is thus BT 3, IO 3, WT 2 and IOW 3 together.
    const std::string report = "ID\tAT\tBT\tIO\tPR\tET\tTAT\tWT\tIOW\n"
                               "0\t0\t3\t4\t0\t7\t7\t0\t0\n"
                               "1\t0\t3\t3\t0\t11\t11\t2\t3\n"
                               "avg:\t\t\t\t\t\t9\t1\t1.5\n"
                               "slices:\nID\tSTART\tEND\tCPU\tKIND\n"
                               "0\t0\t2\t0\trun\n1\t2\t3\t0\trun\n0\t2\t6\t-\tio\n0\t6\t7\t0\trun\n"
                               "1\t6\t9\t-\tio\n1\t9\t11\t0\trun\n"
                               "processors:\nCPU\tBUSY\tSWITCH\tIDLE\n0\t6\t0\t5\n";
    model::exercise e;
    e.priorities = true;
    e.sliced = true;
    e.jobs = true;
    // The fields are AT, BT, PR, ET, IO and IOW, in the order of the processes. They must match
    // the report text above by hand, since no reader derives one from the other.
    e.rows = {{0, 3, 0, 7, 4, 0}, {0, 3, 0, 11, 3, 3}};
    // Process, start and end of the run slices alone; the two io slices of the report are left
    // out.
    e.runs = {{0, 0, 2}, {1, 2, 3}, {0, 6, 7}, {1, 9, 11}};
    return {report, schedcheck::read_schedule(report, "r.txt"), e};
}
// P0 runs 0-1, P1 preempts it for 1-3, P0 has 4 left against P2's 5 and runs 3-7, and P2 ends at
// 12. The right ETs for the srtf cases are therefore 7, 3 and 12.
exercise srtf()
{
    return under({policy::srtf}, {{0, 5}, {1, 2}, {2, 5}});
}
// With a quantum of 2, P0 needs three turns, of 2, 2 and 1, and P1 two, of 2 and 1, so both are
// split over several slices.
exercise roundrobin()
{
    return under({.which = policy::roundrobin, .quantum = 2}, {{0, 5}, {1, 3}, {2, 1}});
}
// P1 and P2 arrive together at 1, so arrival cannot decide between them and the priority has to.
exercise priority()
{
    return under({policy::priority}, {{0, 3, 2}, {1, 2, 0}, {1, 1, 1}});
}

const std::string thirds_right = "0 0 5 5 5 0\n1 1 3 8 7 4\n2 2 8 16 14 6\n";

// Each case changes one thing in a table for a known report. In a_wrong_et_carries P1 ends at 13
// for 12, and P2's 13 + 9 = 22 and P3's 22 + 5 = 27 are right sums from a wrong start; the
// averages 64 / 4 = 16 and 38 / 4 = 9.5 are those of the given columns. The names become test
// names, so they must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    schedcheck, schedcheck_and_model,
    testing::Values(
        model_case{"all_right", sjf_readme, "id at bt et tat wt\n" + sjf_right + "avg 14.25 7.75\n"},
        model_case{"a_wrong_et_carries", fcfs_readme,
                   "0 0 8 8 8 0\n1 1 4 13 12 8\n2 2 9 22 20 11\n3 3 5 27 24 19\navg 16 9.5\n"},
        model_case{"a_bt_copied_wrong", fcfs_readme, "0 0 8 8 8 0\n1 1 5 13 12 7\n2 2 9 22 20 11\n3 3 5 27 24 19\n"},
        model_case{"an_at_copied_wrong", fcfs_readme, "0 0 8 8 8 0\n1 2 4 12 10 6\n2 2 9 21 19 10\n3 3 5 26 23 18\n"},
        model_case{"after_an_idle_stretch", fcfs_idle, "0 0 2 2 2 0\n1 5 3 5 0 -3\n2 6 1 6 0 -1\n"},
        // P1's AT one late moves its start after the idle processor, and
        // the ET of P2 after it.
        model_case{"an_at_that_moves_the_start", fcfs_idle, "0 0 2 2 2 0\n1 6 3 9 3 0\n2 6 1 10 4 3\n"},
        // P1's AT is wrong, but its run would start at 2 with either: the
        // ET of 4 is a slip of its own.
        model_case{"an_at_that_does_not_move_the_start", idle_while_waiting, "0 0 2 2 2 0\n1 0 2 4 4 2\n"},
        model_case{"the_wrong_policy", sjf_readme, "0 0 8 8 8 0\n1 1 4 12 11 7\n2 2 9 21 19 10\n3 3 5 26 23 18\n"},
        model_case{
            "rows_missing_and_too_many", sjf_readme,
            "3 3 5 17 14 9\n4 1 1 1 1 1\n3 3 5 17 14 8\nP-1 0 0 0 0 0\n3 3 5\n1 1 4\n1 1 4 1\n14.25 7.75\navg 1 2\n"},
        model_case{"an_empty_table", sjf_readme, "\n \t\r\n"},
        model_case{"a_header_with_pr_on_a_table_without", sjf_readme, "ID AT BT PR ET TAT WT\n" + sjf_right},
        model_case{"the_averages_words", sjf_readme, sjf_right + "AVG. 14.25 7.75\naverages:: 1 2\nAverage 14.25\n"},
        model_case{"averages_out_of_range", fcfs_thirds, thirds_right + "avg 1e309 -1e309\n"},
        model_case{"averages_far_out_of_range", fcfs_thirds, thirds_right + "avg 9e999999 -9e999999\n"},
        model_case{"an_average_below_the_least_double", fcfs_zero_waits, "0 0 2 2 2 0\n1 5 3 8 3 0\navg 2.5 1e-400\n"},
        model_case{"an_average_of_0_in_any_unit", fcfs_zero_waits, "0 0 2 2 2 0\n1 5 3 8 3 0\navg 2.5 0e-99999\n"},
        model_case{"averages_with_exponents", fcfs_thirds, thirds_right + "avg 1e1 0e1\n"},
        model_case{"averages_rounded_and_cut", fcfs_thirds, thirds_right + "avg 8.6 3.3\n"},
        model_case{"averages_halfway", sjf_readme, sjf_right + "avg 14.2 7.8\n"},
        model_case{"averages_just_halfway", sjf_readme, sjf_right + "avg 14.24995 7.750005\n"},
        model_case{"averages_a_hair_past_halfway", sjf_readme, sjf_right + "avg 14.25005000000001 7.75\n"},
        model_case{"an_average_of_the_students_column", sjf_readme,
                   "0 0 8 8 8 0\n1 1 4 13 12 8\n2 2 9 26 24 15\n3 3 5 17 14 9\navg 14.5 8\n"},
        model_case{"nan_for_an_empty_batch", empty_batch, "avg nan nan\n"},
        model_case{"nan_alone_for_an_empty_batch", empty_batch, "NaN -nan\n"},
        model_case{"numbers_for_an_empty_batch", empty_batch, "5 1 2 3 4 5\navg 0 0\n"},
        model_case{"nan_for_a_batch", sjf_readme, sjf_right + "avg nan 7.75\n"},
        model_case{"slices_a_wrong_et", srtf, "0 0 5 1 1 -4\n1 1 2 3 2 0\n2 2 5 13 11 6\n"},
        model_case{"slices_a_slip_carries", srtf, "0 0 5 8 8 3\n1 1 2 4 3 1\n2 2 5 13 11 6\n"},
        model_case{"roundrobin", roundrobin, "0 0 5 8 8 3\n1 1 3 8 7 4\n2 2 1 5 3 2\navg 6.33 3.33\n"},
        model_case{"priorities", priority, "ID AT BT PR ET TAT WT\n0 0 3 1 3 3 0\n1 1 2 0 6 5 3\n2 1 1 2 4 3 2\n"},
        model_case{"priorities_and_a_short_row", priority, "0 0 3 3 3 0\n1 1 2 0 6 5 3\n"},
        model_case{"a_report_for_the_answers", sjf_readme, "0 0 8 8 8 0\nNumber of processes: 4\n"},
        model_case{"a_slices_line", srtf, "0 0 5 7 7 2\nslices:\n"},
        model_case{"not_the_header", sjf_readme, "ID AT BT CT TAT WT\n"},
        model_case{"letters_after_the_first_line", sjf_readme, "0 0 8 8 8 0\nID AT BT ET TAT WT\n"},
        model_case{"too_large", sjf_readme, "0 0 8 8 8 -2147483649\n"},
        model_case{"the_least_whole_number", sjf_readme, "0 0 8 8 8 -2147483648\n"},
        model_case{"not_a_number", sjf_readme, sjf_right + "avg 14.25 inf\n"},
        model_case{"two_words_are_averages", sjf_readme, sjf_right + "14.25 7,75\n"},
        model_case{"two_words_not_both_numbers_are_a_row", sjf_readme, sjf_right + "P1 3\n"},
        model_case{"a_header_in_another_order", priority,
                   "wt Turnaround_Time Completion time prio Burst Arrival PID\n0 3 3 1 3 0 P0\n3 5 6 0 2 1 P1\n"
                   "2 3 4 2 1 1 P2\n"},
        model_case{"a_header_of_two_columns", sjf_readme, "Job CT\n0 8\n1 12\n2 26\n3 18\n"},
        model_case{"a_header_names_no_id", sjf_readme, "AT BT\n0 8\n"},
        model_case{"a_header_names_a_column_twice", sjf_readme, "ID ET CT\n"},
        model_case{"a_response_column", roundrobin,
                   "P AT BT CT TAT WT RT\n0 0 5 9 9 4 0\n1 1 3 8 7 4 2\n2 2 1 5 3 2 2\n"},
        model_case{"ids_from_1", sjf_readme,
                   "P1 0 8 8 8 0\nP2 1 4 12 11 7\nP3 2 9 26 24 15\nP4 3 5 18 15 10\navg 14.5 8\n"},
        model_case{"a_row_too_short_for_its_id", sjf_readme, "ET ID\n8 1\n12 2\n26 3\n17 4\n5\n"},
        model_case{"a_markdown_table", sjf_readme,
                   "| ID | AT | BT | ET | TAT | WT |\n|----|:--:|----|----|-----|----|\n| P0 | 0 | 8 | 8 | 8 | 0 |\n"
                   "| P1 | 1 | 4 | 12 | 11 | 7 |\n| P2 | 2 | 9 | 26 | 24 | 15 |\n| P3 | 3 | 5 | 17 | 14 | 9 |\n"
                   "| avg | | | | 14,25 | 7,8 |\n"},
        model_case{"comma_separated", sjf_readme,
                   "ID,AT,BT,ET,TAT,WT\n0,0,8,8,8,0\n1, 1, 4, 12, 11, 7\n2,2,9,26,24,15\n"
                   "3,3,5,17,14,9\n14.25,7.7\n"},
        model_case{"named_averages", sjf_readme, sjf_right + "Avg WT = 7.8, Avg TAT = 14.5\n"},
        model_case{"named_averages_on_two_lines", sjf_readme,
                   sjf_right + "Average turnaround time: 14.25\n\nAverage waiting time: 7.7\n"},
        model_case{"a_named_average_alone", sjf_readme, sjf_right + "Average turnaround time: 14.25\n"},
        model_case{"an_average_response_time", sjf_readme, sjf_right + "avg RT 3\n"},
        model_case{"an_average_past_a_double", sjf_readme, sjf_right + "avg 14.25 " + std::string(400, '9') + "\n"},
        model_case{"a_job_list_right", shared_device,
                   "ID AT BT IO PR ET TAT WT IOW\n0 0 3 4 0 7 7 0 0\n1 0 3 3 0 11 11 2 3\navg 9 1\n"},
        model_case{"a_job_list_with_a_wrong_iow", shared_device,
                   "ID AT BT IO PR ET TAT WT IOW\n0 0 3 4 0 7 7 0 0\n1 0 3 3 0 11 11 3 2\navg 9 1.5\n"},
        model_case{"a_job_list_with_a_wrong_io", shared_device, "ID IO WT TAT\n0 5 -1 7\n1 3 2 12\n"},
        model_case{"a_job_list_without_io_columns", shared_device, "0 0 3 0 7 7 0\n1 0 3 0 11 11 5\n"},
        model_case{"a_job_list_schedule", shared_device, "0 P0 2 P1 3 idle 6 P0 8 P1 10\n"},
        model_case{"io_columns_against_a_batch", sjf_readme, "ID IOW IO ET\n0 0 0 8\n1 0 0 12\n2 0 0 26\n3 0 1 17\n"},
        model_case{"a_list_of_slices", roundrobin, "P1 0-2, P2 2-4 | P3 4-6 | - 6-7 P1 7-9, P2 9-10, P1 10-11\n"},
        model_case{"a_list_going_back", roundrobin, "P0 0-2 P1 3-1\n"},
        model_case{"a_list_after_a_section", roundrobin, "slices:\n0 0 2\nP1 2-4\n"},
        model_case{"a_chart_in_two_lines", roundrobin, "|P1|P2|P3|P1|P2|P1|\n0 2 4 6 8 9 10\n0 0 5 10 10 5\n"},
        model_case{"a_chart_without_its_times", roundrobin, "0 0 5 9 9 4\n| P0 | P1 |\n"},
        model_case{"a_chart_short_of_a_time", roundrobin, "| P0 | P1 |\n0 2\n"},
        model_case{"a_chart_going_back", roundrobin, "| P0 | P1 |\n0 2 1\n"},
        model_case{"a_gantt_line", roundrobin, "0 P0 2 P1 4 P2 5 P0 7 P1 8 P0 9\n"},
        model_case{"a_gantt_line_slipped", roundrobin,
                   "| 0 | P1 | 2 | P2 | 4 | P3 | 6 | P1 | 8 | P2 | 9 | P1 | 10 |\n"},
        model_case{"a_gantt_line_with_a_gap_of_its_own", roundrobin, "0 P0 2 P1 4 P2 6 idle 7 P0 9 P1 10 P0 11\n"},
        model_case{"a_gantt_line_cut_short_and_idle", fcfs_idle, "0 P0 2 idle 5 P2 8\n"},
        model_case{"a_gantt_line_too_long", srtf, "0 P0 1 P1 3 P0 7 P2 12 P2 12 - 13 P1 14 P0 15\n"},
        model_case{"a_gantt_line_going_back", srtf, "0 P0 1 P1 3 P0 2\n"},
        model_case{"a_slices_section_and_a_table", srtf,
                   "slices:\nPID start END\n0 0 1\n1 1 3\nP0 3 7\n2 7 13\n0 0 5 7 7 2\n1 1 2 3 2 0\n"
                   "2 2 5 13 11 6\n"},
        model_case{"slices_that_overlap", srtf, "slices:\n0 0 1\n1 0 3\n"},
        model_case{"a_second_schedule", srtf, "0 P0 1\nslices:\n"},
        model_case{"a_row_under_a_header_of_three", srtf, "AT ID ET\n0 P0 7\n1 P1 3\n2 P2 12\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Random batches under every policy, each marked with its right table and
// with a few slips of the kinds students make.
class random_tables : public testing::Test {
protected:
    // The seed is fixed, so a failing table comes up again in the next run of the same build. The
    // draws share one sequence: an added or removed call of below changes the tables after it.
    std::mt19937 random{20261224};

    // Gives 0 to n - 1. n must be at least 1, since the distribution needs its lower bound not to
    // exceed the upper; the callers that pass a size check for empty first.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

    exercise any_exercise()
    {
        // From 0 to 5 processes, so about one batch in six is empty.
        const int count = below(6);
        std::vector<oracle::job> jobs;
        jobs.reserve(static_cast<std::size_t>(count));
        // Arrivals lean towards 0 and bursts of 0 are drawn on purpose, one time in five, so that
        // ties and processes without any running time turn up often. Priorities run from 0 to 3
        // and are drawn also for policies that ignore them.
        for (int i = 0; i < count; ++i)
            jobs.push_back({below(4) == 0 ? 0 : below(12), below(5) == 0 ? 0 : 1 + below(7), below(4)});
        std::vector<oracle::arrival> pairs;
        pairs.reserve(jobs.size());
        for (const oracle::job& j : jobs)
            pairs.push_back({j.at, j.bt});
        // Six equally likely outcomes. The default is the 5, priority with preemption.
        switch (below(6)) {
        case 0:
            return fcfs(pairs);
        case 1:
            return sjf(pairs);
        case 2:
            return under({policy::srtf}, jobs);
        case 3:
            return under({.which = policy::roundrobin, .quantum = 1 + below(3)}, jobs);
        case 4:
            return under({policy::priority}, jobs);
        default:
            return under({.which = policy::priority, .preemptive = true}, jobs);
        }
    }

    // The rows of the right table, ID AT BT PR ET TAT WT.
    static std::vector<std::vector<std::int64_t>> right_rows(const model::exercise& e)
    {
        std::vector<std::vector<std::int64_t>> rows;
        for (std::size_t id = 0; id < e.rows.size(); ++id) {
            const model::exercise_row& r = e.rows[id];
            // WT as TAT less BT holds because the random jobs do no I/O. For P1 of shared_device
            // it would give 11 - 3 = 8 where the report says 2. The subtraction is widened to 64
            // bits before it is made.
            const std::int64_t tat = std::int64_t{r.et} - r.at;
            rows.push_back({static_cast<std::int64_t>(id), r.at, r.bt, r.pr, r.et, tat, tat - r.bt});
        }
        return rows;
    }

    // The ETs from `from` on (as the report has them) moved `by`, and the
    // TAT and WT worked out from them, as a student who carried on after a
    // slip would give them.
    static void carry(const model::exercise& e, std::vector<std::vector<std::int64_t>>& rows, std::int64_t from,
                      std::int64_t by)
    {
        // Earlier slips may have shortened a row or given it an unknown number, so the size and
        // the number are checked before e.rows is indexed. The row is chosen by the report's ET,
        // not by the one it now holds. For ends 8, 12, 21 and 26, moving by 1 from 12 on gives 8,
        // 13, 22 and 27.
        for (std::vector<std::int64_t>& row : rows)
            if (row.size() == 7 && row[0] >= 0 && row[0] < static_cast<std::int64_t>(e.rows.size()) &&
                e.rows[static_cast<std::size_t>(row[0])].et >= from) {
                // Added to the cell as it stands, so an earlier slip in the ET stays in, while TAT
                // and WT are worked out anew and lose any slip of their own.
                row[4] += by;
                row[5] = row[4] - row[1];
                row[6] = row[5] - row[2];
            }
    }

    std::string table_with_slips(const model::exercise& e)
    {
        std::vector<std::vector<std::int64_t>> rows = right_rows(e);
        // Up to three slips, and none in a quarter of the tables, which then have their rows
        // right. Losing a row can empty the table, so that is checked before each slip.
        for (int slips = below(4); slips > 0 && !rows.empty(); --slips) {
            // Picked afresh for every slip, because erasing or adding a row in case 3 can leave
            // the reference dangling.
            std::vector<std::int64_t>& row = rows[static_cast<std::size_t>(below(static_cast<int>(rows.size())))];
            // One of -2, -1, 1 and 2, so a slip does not come out as a change of 0.
            const int by = below(2) == 0 ? -1 - below(2) : 1 + below(2);
            switch (below(7)) {
            case 0: // a cell of its own
                row[1 + static_cast<std::size_t>(below(6))] += by;
                break;
            case 1: // an ET, and the TAT and WT from it
                row[4] += by;
                row[5] = row[4] - row[1];
                row[6] = row[5] - row[2];
                break;
            case 2: // a BT, and all that follows from it
                row[2] += by;
                row[4] += by;
                row[5] = row[4] - row[1];
                row[6] = row[5] - row[2];
                break;
            case 3: // a row lost or given twice
                if (below(2) == 0)
                    rows.erase(rows.begin() + below(static_cast<int>(rows.size())));
                else
                    rows.push_back(rows.front());
                break;
            case 4: // a field lost
                row.pop_back();
                break;
            case 5: // a process that is not there
                row[0] += static_cast<std::int64_t>(rows.size());
                break;
            default: // a slip carried on: every end from this row's on moved
                // row[4] is passed by value, so the threshold stays put while carry changes this
                // same row.
                carry(e, rows, row[4], by);
                break;
            }
        }
        // The marking goes by process number, so the order of the rows should make no difference
        // beyond the line numbers reported.
        std::shuffle(rows.begin(), rows.end(), random);
        if (below(3) == 0)
            return schedule_of(e) + rows_text(e, rows);
        return rows_text(e, rows);
    }

    // The report's runs as a Gantt line or a slices section, numbered from
    // 0 or 1, perhaps with a slip carried on or a slice lost or added.
    std::string schedule_of(const model::exercise& e)
    {
        // A copy, since the slips below must not reach the exercise that the answers are marked
        // against.
        std::vector<model::exercise_run> runs = e.runs;
        if (!runs.empty() && below(2) == 0) {
            const std::size_t from = static_cast<std::size_t>(below(static_cast<int>(runs.size())));
            const int by = 1 + below(2);
            // The chosen slice grows and the later ones move as a whole, keeping their lengths.
            // Runs 0-1, 1-3, 3-7 and 7-12 with the second made 1 longer become 0-1, 1-4, 4-8 and
            // 8-13.
            runs[from].end += by;
            for (std::size_t k = from + 1; k < runs.size(); ++k)
                runs[k].start += by, runs[k].end += by;
            // Dropping the last slice can leave no runs at all, which is why the layouts below
            // handle an empty list. The added slice is one unit of process 0 straight after the
            // last end.
            if (below(3) == 0)
                runs.pop_back();
            else if (below(3) == 0)
                runs.push_back({0, runs.back().end, runs.back().end + 1});
        }
        // One shift for the whole schedule. The rows that may follow it are still numbered from 0.
        const std::int64_t shift = below(2);
        std::string text;
        if (below(4) == 0 && !runs.empty()) {
            // A chart in two lines, names above and times below. Runs 0-2, 5-8 and 8-9 of P0, P1
            // and P2 give "| P0 | idle | P1 | P2 |" over "0 2 5 8 9": every box adds its end, so
            // there is one time more than boxes, and a gap needs an idle box to keep the lines in
            // step.
            std::string times = "0";
            std::int64_t at = 0;
            for (const model::exercise_run& r : runs) {
                if (r.start > at)
                    text += "| idle ", times += " " + std::to_string(r.start);
                text += "| P" + std::to_string(r.id + shift) + " ";
                times += " " + std::to_string(r.end);
                at = r.end;
            }
            return text + "|\n" + times + "\n";
        }
        // A list such as "P0 0-2, P1 5-8". Each entry has its own start, so a gap needs no word
        // for it.
        if (below(3) == 0) {
            for (const model::exercise_run& r : runs)
                text += (text.empty() ? "P" : ", P") + std::to_string(r.id + shift) + " " + std::to_string(r.start) +
                    "-" + std::to_string(r.end);
            return text.empty() ? text : text + "\n";
        }
        if (below(2) == 0) {
            text = below(2) == 0 ? "slices:\n" : "slices:\nID START END\n";
            for (const model::exercise_run& r : runs)
                text +=
                    std::to_string(r.id + shift) + " " + std::to_string(r.start) + " " + std::to_string(r.end) + "\n";
            return text;
        }
        // One line of names and times in turn, as in "0 P0 2 idle 5 P1 8". Only ends are written,
        // so a gap must be spelled out as idle or the next run would seem to start too early.
        std::int64_t at = 0;
        text = "0";
        for (const model::exercise_run& r : runs) {
            if (r.start > at)
                text += " idle " + std::to_string(r.start);
            text += " P" + std::to_string(r.id + shift) + (below(2) == 0 ? " " : " | ") + std::to_string(r.end);
            at = r.end;
        }
        // Without runs just the opening 0 is left, and no schedule is written in its place.
        return text == "0" ? "" : text + "\n";
    }

    std::string rows_text(const model::exercise& e, const std::vector<std::vector<std::int64_t>>& rows)
    {
        std::string text = below(2) == 0 ? "" : e.priorities ? "ID AT BT PR ET TAT WT\n" : "ID AT BT ET TAT WT\n";
        for (const std::vector<std::int64_t>& row : rows) {
            // Rows hold a PR in slot 3 whatever the policy, and it is skipped here when the report
            // has none: {1, 1, 4, 0, 12, 11, 7} is written "P1 1 4 12 11 7". A slip that landed in
            // that slot then leaves no trace in the text.
            for (std::size_t c = 0; c < row.size(); ++c)
                if (c != 3 || e.priorities)
                    text.append(c == 0 ? "P" : " ").append(std::to_string(row[c]));
            text += "\n";
        }
        return text + averages(rows, e);
    }

    // The averages of the table's own columns, to 0 to 6 decimals, or of
    // the right ones, or none.
    std::string averages(const std::vector<std::vector<std::int64_t>>& rows, const model::exercise& e)
    {
        const int kind = below(3);
        if (kind == 0)
            return {};
        // Decided by the exercise and not by the rows, which slips may have emptied. It also keeps
        // the divisions below from dividing by 0.
        if (e.rows.empty())
            return "avg nan nan\n";
        const std::vector<std::vector<std::int64_t>> from = kind == 1 ? rows : right_rows(e);
        double tat = 0;
        double wt = 0;
        for (const auto& row : from) {
            // A cell lost from a row counts as 0 in the sum.
            tat += static_cast<double>(row.size() > 5 ? row[5] : 0);
            wt += static_cast<double>(row.size() > 6 ? row[6] : 0);
        }
        const int decimals = below(7);
        char text[96];
        // The sums are divided by the number of processes in the report, even when the table has a
        // row too few or too many. Both averages get the same number of decimals.
        std::snprintf(text, sizeof text, "avg %.*f %.*f\n", decimals, tat / static_cast<double>(e.rows.size()),
                      decimals, wt / static_cast<double>(e.rows.size()));
        return text;
    }
};

TEST_F(random_tables, are_marked_as_the_model_marks_them)
{
    for (int i = 0; i < 400; ++i) {
        const exercise e = any_exercise();
        const std::string answers = table_with_slips(e.model);
        // Stops at the first disagreement, so the output shows one table with its report and not a
        // long run of them.
        ASSERT_EQ(disagreement(answers, e), "") << answers << "--- against ---\n" << e.report;
    }
}

} // namespace
