// schedcheck run as built on tables of answers against the reports that the
// built fcfs and sjf write: the marks byte for byte, --quiet, the exit
// statuses, and the files and reports it refuses.
#include <gtest/gtest.h>

#include <filesystem>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/child.h"

namespace {

// A scratch directory, removed with what it holds.
struct scratch {
    // Absolute and without a closing slash, so file() puts one in before the name. The tests also
    // hand it to the child process as its working directory.
    std::string path;
    scratch()
    {
        // An array of its own rather than a pointer to the literal, because mkdtemp writes the six
        // letters it picks over the X's in place.
        char name[] = "/tmp/schedcheck_test_XXXXXX";
        // mkdtemp returns the address of name, so the characters are copied into path before the
        // array goes out of scope.
        path = mkdtemp(name);
    }
    // Two copies would hold one path, and the first to be destroyed would remove the directory
    // while the other still uses it.
    scratch(const scratch&) = delete;
    scratch& operator=(const scratch&) = delete;
    // Recursive, since the directory still holds the tables and reports written by file(). It also
    // runs when an ASSERT returns early from a test.
    ~scratch() { std::filesystem::remove_all(path); }
    void file(const std::string& name, const std::string& text) const
    {
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before a child process is started to read it. An existing file of the name is
        // truncated, which the loops below rely on when they rewrite answers.txt. Binary mode
        // leaves the \r\n line ends of some tables as they are.
        std::ofstream(path + "/" + name, std::ios::binary) << text;
    }
};

// Gives the batch to a built scheduler on stdin and returns what it wrote to stdout, so that the
// answers are marked against a real report and not a copy kept here.
std::string report(const char* scheduler, const std::string& batch)
{
    const auto got = testing_child::run(scheduler, batch);
    // EXPECT and not ASSERT, because a fatal assertion can be used only in a function that returns
    // void. After a failure here the caller goes on with whatever output there was.
    EXPECT_EQ(got.status, 0) << got.err;
    return got.out;
}

// Runs schedcheck inside the scratch directory with the given text on stdin. The arguments can
// then be bare names, and the messages come out as "answers.txt:3:", free of the random part of
// the directory's path, so they can be compared byte for byte.
testing_child::outcome schedcheck(const scratch& dir, const std::string& input, std::vector<std::string> arguments)
{
    return testing_child::run(SCHEDCHECK_PATH, input, {.arguments = std::move(arguments), .directory = dir.path});
}

// Arrival and burst of four processes. fcfs runs them in the order of arrival and they end at 8,
// 12, 21 and 26; sjf runs P3 (burst 5) before P2 (burst 9), so that P3 ends at 17 and P2 at 26.
const std::string readme_batch = "4\n0 8\n1 4\n2 9\n3 5\n";
// Averages of 26/3 and 10/3, printed 8.66667 and 3.33333.
const std::string thirds_batch = "3\n0 5\n1 3\n2 8\n";

// One table of answers and what marking it gives. The scheduler and the batch make the report, and
// batch points to a string at namespace scope, which outlives the cases.
struct answers_case {
    const char* name;
    const char* scheduler;
    const std::string* batch;
    std::string answers;
    // The whole stdout of a plain run. The output expected of --quiet is derived from it by
    // last_line(), so a case states its summary once.
    std::string out;
    // Expected of the plain and the quiet run alike: 0 when nothing is wrong, 1 for a wrong cell,
    // a missing row or a line too many.
    int status;
};

// What --quiet prints: the summary, the last line alone.
std::string last_line(const std::string& out)
{
    // The search starts at the second last character, to step over the newline that ends the text.
    // For "a\nb\n", of size 4, it starts at 2 and finds the newline at 1, which leaves "b\n". A
    // text of fewer than two characters is searched from 0, as size() - 2 would wrap around.
    const std::size_t cut = out.rfind('\n', out.size() >= 2 ? out.size() - 2 : 0);
    // No newline before the last means that the text is a single line, as when every cell is
    // right, and it is returned whole.
    return cut == std::string::npos ? out : out.substr(cut + 1);
}

// Instantiated twice, with answers_cases and again with forms_cases, so both tables go through the
// same two runs.
class answers_e2e : public testing::TestWithParam<answers_case> {};

// The report comes through a pipe, as "sjf < batch | schedcheck answers.txt".
TEST_P(answers_e2e, are_marked_against_the_report)
{
    const answers_case& c = GetParam();
    const scratch dir;
    dir.file("answers.txt", c.answers);
    // Made once and piped to both runs, so a difference between them can come only from --quiet.
    const std::string from = report(c.scheduler, *c.batch);
    const auto got = schedcheck(dir, from, {"answers.txt"});
    EXPECT_EQ(got.out, c.out);
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(got.status, c.status);
    // The option shortens what is printed and leaves the status alone, so a script can rely on the
    // status either way.
    const auto quiet = schedcheck(dir, from, {"--quiet", "answers.txt"});
    EXPECT_EQ(quiet.out, last_line(c.out));
    EXPECT_EQ(quiet.status, c.status);
}

// Four processes make 4 x 6 = 24 cells, and an averages line adds 2, for 26. A missing row costs
// its six cells, so a_missing_row has 20 of 26. A row for an unknown process adds no cell:
// an_extra_row has 24 of 24 right and still exits with 1, for the line too many.
const std::vector<answers_case> answers_cases = {
    {"all_right", SJF_PATH, &readme_batch,
     "ID\tAT\tBT\tET\tTAT\tWT\n0\t0\t8\t8\t8\t0\n1\t1\t4\t12\t11\t7\n2\t2\t9\t26\t24\t15\n3\t3\t5\t17\t14\t9\n"
     "avg:\t\t\t\t14.25\t7.75\n",
     "26 of 26 cells right\n", 0},
    {"one_cell_wrong", FCFS_PATH, &readme_batch, "0 0 8 8 8 0\n1 1 4 12 11 7\n2 2 9 21 19 11\n3 3 5 26 23 18\n",
     "answers.txt:3: P2: WT is TAT - BT = 19 - 9 = 10, not 11\n23 of 24 cells right; 1 wrong\n", 1},
    {"a_wrong_et_that_carries", FCFS_PATH, &readme_batch,
     "0 0 8 8 8 0\n1 1 4 13 12 8\n2 2 9 22 20 11\n3 3 5 27 24 19\n",
     "answers.txt:2: P1: ET is 12, not 13: the end of its run, which starts when P0 ends at 8\n"
     "answers.txt:2: P1: TAT is 11, not 12, and WT is 7, not 8: they follow from the wrong ET\n"
     "answers.txt:3: P2: ET is 21, not 22, TAT is 19, not 20, and WT is 10, not 11: they follow from the wrong ET "
     "of P1\n"
     "answers.txt:4: P3: ET is 26, not 27, TAT is 23, not 24, and WT is 18, not 19: they follow from the wrong ET "
     "of P2\n"
     "15 of 24 cells right; 9 wrong, 8 of them following from an earlier wrong cell\n",
     1},
    {"rows_out_of_order", SJF_PATH, &readme_batch, "3 3 5 17 14 9\n1 1 4 12 11 7\n0 0 8 8 8 0\n2 2 9 26 24 15\n",
     "24 of 24 cells right (no averages given)\n", 0},
    {"spaces_for_tabs", SJF_PATH, &readme_batch,
     "  id   at  bt  et  tat  wt\r\n   0    0   8   8    8   0\r\n p1 1 4 12 11 7\r\n\r\n"
     "P2  2  9  26  24  15  \r\n P3\t 3 5\t\t17 14 9\r\naverage 14.25   7.75\r\n",
     "26 of 26 cells right\n", 0},
    {"missing_averages", FCFS_PATH, &readme_batch, "0 0 8 8 8 0\n1 1 4 12 11 7\n2 2 9 21 19 10\n3 3 5 26 23 18\n",
     "24 of 24 cells right (no averages given)\n", 0},
    {"a_missing_row", SJF_PATH, &readme_batch, "0 0 8 8 8 0\n1 1 4 12 11 7\n3 3 5 17 14 9\n14.25 7.75\n",
     "answers.txt:4: the table ends without a row for P2\n20 of 26 cells right; 6 wrong\n", 1},
    {"an_extra_row", SJF_PATH, &readme_batch,
     "0 0 8 8 8 0\n1 1 4 12 11 7\n2 2 9 26 24 15\n3 3 5 17 14 9\n4 4 1 27 23 22\n",
     "answers.txt:5: P4 is not in the report (its processes are P0 to P3)\n24 of 24 cells right; 1 line too many\n", 1},
    {"a_wrong_count_of_fields", SJF_PATH, &readme_batch, "0 0 8 8 8 0\n1 1 4 12 11\n2 2 9 26 24 15\n3 3 5 17 14 9\n",
     "answers.txt:2: P1: 5 numbers where a row has 6 (ID AT BT ET TAT WT), so its 6 cells count as wrong\n"
     "18 of 24 cells right; 6 wrong\n",
     1},
    {"averages_rounded_by_hand", FCFS_PATH, &thirds_batch, "0 0 5 5 5 0\n1 1 3 8 7 4\n2 2 8 16 14 6\navg 8.67 3.33\n",
     "20 of 20 cells right\n", 0},
    {"averages_cut_short", FCFS_PATH, &thirds_batch, "0 0 5 5 5 0\n1 1 3 8 7 4\n2 2 8 16 14 6\navg 8.6 3.3\n",
     "answers.txt:4: avg TAT is sum / count = 26 / 3 = 8.66667, not 8.6 (8.7 to 1 decimal place)\n"
     "19 of 20 cells right; 1 wrong\n",
     1},
    {"averages_as_the_report_prints_them", SJF_PATH, &thirds_batch,
     "0 0 5 5 5 0\n1 1 3 8 7 4\n2 2 8 16 14 6\n8.66667 3.33333\n", "20 of 20 cells right\n", 0},
};

// The case's name becomes the end of the test's name, so it has to be unique within its table and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(schedcheck, answers_e2e, testing::ValuesIn(answers_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The report may be a file, and then the answers may come from stdin.
TEST(schedcheck_e2e, the_report_from_a_file_and_the_answers_from_stdin)
{
    const scratch dir;
    // The report is stored as a file here, which leaves stdin empty in the first run and free for
    // the answers in the second.
    dir.file("sjf.txt", report(SJF_PATH, readme_batch));
    dir.file("answers.txt", "0 0 8 8 8 0\n1 1 4 12 11 7\n2 2 9 26 24 15\n3 3 5 17 14 9\n");
    const auto file = schedcheck(dir, "", {"answers.txt", "sjf.txt"});
    EXPECT_EQ(file.out, "24 of 24 cells right (no averages given)\n");
    EXPECT_EQ(file.status, 0) << file.err;
    // A "-" stands for stdin, and the messages then call the table "stdin". The last number of
    // P2's row is changed to 16, where 24 - 9 is 15.
    const auto piped = schedcheck(dir, "0 0 8 8 8 0\n1 1 4 12 11 7\n2 2 9 26 24 16\n3 3 5 17 14 9\n", {"-", "sjf.txt"});
    EXPECT_EQ(piped.out, "stdin:3: P2: WT is TAT - BT = 24 - 9 = 15, not 16\n23 of 24 cells right; 1 wrong\n");
    EXPECT_EQ(piped.status, 1) << piped.err;
}

// The third number is the priority, and the lower one runs first. P0 is alone at 0 and runs to 8,
// then come P2 (priority 0) to 17, P1 to 21 and P3 to 26; P1 and P3 tie at 1 and keep their order
// of arrival.
const std::string priorities_batch = "4\n0 8 3\n1 4 1\n2 9 0\n3 5 1\n";

// The tables students write, against the reports the built schedulers
// write: the header places the columns, IDs from 1, commas, Markdown.
const std::vector<answers_case> forms_cases = {
    {"a_header_without_pr", PRIORITY_PATH, &priorities_batch,
     "ID AT BT ET TAT WT\nP0 0 8 8 8 0\nP1 1 4 21 20 16\nP2 2 9 17 15 6\nP3 3 5 26 23 18\navg 16.5 10\n",
     "26 of 26 cells right\n", 0},
    {"a_header_in_another_order", SJF_PATH, &readme_batch,
     "Process,Burst Time,Arrival Time,Finish Time,Waiting Time,Turnaround Time\nP0,8,0,8,0,8\nP1,4,1,12,7,11\n"
     "P2,9,2,26,15,24\nP3,5,3,18,10,15\n",
     "answers.txt:5: P3: ET is 17, not 18: the end of its run, which starts when P1 ends at 12\n"
     "answers.txt:5: P3: TAT is 14, not 15, and WT is 9, not 10: they follow from the wrong ET\n"
     "21 of 24 cells right; 3 wrong, 2 of them following from an earlier wrong cell\n",
     1},
    {"numbered_from_1", FCFS_PATH, &readme_batch, "P1 0 8 8 8 0\nP2 1 4 12 11 7\nP3 2 9 21 19 10\nP4 3 5 26 23 17\n",
     "answers.txt:1: the table numbers the processes from 1 and the report from 0: each row is marked as the "
     "report's process of one ID less (P1 as P0), and named so below\n"
     "answers.txt:4: P3: WT is TAT - BT = 23 - 5 = 18, not 17\n"
     "23 of 24 cells right; 1 wrong\n",
     1},
    {"a_markdown_table_with_response_times", SJF_PATH, &readme_batch,
     "| Job | AT | BT | CT | TAT | WT | RT |\n|-----|----|----|----|-----|----|----|\n"
     "| 0 | 0 | 8 | 8 | 8 | 0 | 0 |\n| 1 | 1 | 4 | 12 | 11 | 7 | 7 |\n| 2 | 2 | 9 | 26 | 24 | 15 | 15 |\n"
     "| 3 | 3 | 5 | 17 | 14 | 9 | 12 |\n\nAverage turnaround time: 14,25\nAverage waiting time: 7,75\n",
     "answers.txt:6: P3: RT is first start - AT = 12 - 3 = 9, not 12\n29 of 30 cells right; 1 wrong\n", 1},
};

// A prefix of its own, because one suite cannot be instantiated twice under the same prefix.
INSTANTIATE_TEST_SUITE_P(schedcheck_forms, answers_e2e, testing::ValuesIn(forms_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// --decimals N: right only as the exact average rounded to N decimals.
TEST(schedcheck_e2e, decimals_asked_are_the_ones_marked)
{
    const scratch dir;
    const std::string fcfs = report(FCFS_PATH, thirds_batch);
    // Right in every cell, so the averages line alone decides. The turnaround times add up to 5 +
    // 7 + 14 = 26 and the waiting times to 0 + 4 + 6 = 10, over 3 processes.
    const std::string rows = "0 0 5 5 5 0\n1 1 3 8 7 4\n2 2 8 16 14 6\n";
    struct asked {
        std::string decimals;
        std::string averages;
        std::string out;
    };
    // With 2 decimals 26 / 3 has to be written 8.67. A further zero changes nothing, but 8.7 is
    // refused, though it passes without the option, and so is 8.66667, the very figure that the
    // report prints. A decimal comma is read as a point.
    const std::vector<asked> cases = {
        {"2", "avg 8.67 3.33\n", "20 of 20 cells right\n"},
        {"2", "avg 8.670 3.330\n", "20 of 20 cells right\n"},
        {"2", "avg 8.7 3.33\n",
         "answers.txt:4: avg TAT is sum / count = 26 / 3 = 8.66667, not 8.7 (8.67 to 2 decimal "
         "places)\n19 of 20 cells right; 1 wrong\n"},
        {"2", "avg 8.66667 3.33\n",
         "answers.txt:4: avg TAT is sum / count = 26 / 3 = 8.66667, not 8.66667 (8.67 to "
         "2 decimal places)\n19 of 20 cells right; 1 wrong\n"},
        {"0", "avg 9 3\n", "20 of 20 cells right\n"},
        {"1", "avg 8,7 3,3\n", "20 of 20 cells right\n"},
    };
    for (const asked& c : cases) {
        dir.file("answers.txt", rows + c.averages);
        const auto got = schedcheck(dir, fcfs, {"--decimals", c.decimals, "answers.txt"});
        EXPECT_EQ(got.out, c.out) << c.averages;
        // The summary holds the word "wrong" just when a cell is, so the status can be worked out
        // from the expected text.
        EXPECT_EQ(got.status, c.out.find("wrong") == std::string::npos ? 0 : 1);
    }
    // The value joined by "=", the other spelling of the option, and one past the largest number
    // of decimals.
    const auto wrong = schedcheck(dir, fcfs, {"--decimals=7", "answers.txt"});
    EXPECT_EQ(wrong.err,
              "schedcheck: --decimals takes a number of decimals from 0 to 6, not \"7\"\n"
              "Usage: schedcheck [--quiet] [--decimals N] ANSWERS [REPORT]\n"
              "  or:  schedcheck --class [--decimals N] REPORT ANSWERS...\n"
              "Try 'schedcheck --help' for more information.\n");
    EXPECT_EQ(wrong.status, 2);
}

// --class: one CSV line a table, the names as messages write them and in
// quotes when they hold a comma; a table that cannot be read has no
// figures, its message on stderr, and the status is 2.
TEST(schedcheck_e2e, a_class_is_marked_into_csv)
{
    const scratch dir;
    dir.file("sjf.txt", report(SJF_PATH, readme_batch));
    dir.file("right.txt", "0 0 8 8 8 0\n1 1 4 12 11 7\n2 2 9 26 24 15\n3 3 5 17 14 9\navg 14.25 7.75\n");
    // The comma forces the quotes in the CSV. P3 has its ET, TAT and WT wrong and P2 its WT, which
    // makes 4 wrong cells in 2 rows, 20 of 24 right; the row for P9 is the line too many. The rows
    // for P3 and P2 are also out of order, which costs nothing.
    dir.file("Doe, Jane.txt", "0 0 8 8 8 0\n1 1 4 12 11 7\n3 3 5 18 15 10\n2 2 9 26 24 14\n9 9 9 9 9 9\n");
    // The byte 1 in the name has to come out as the four characters \x01 in the CSV. In the
    // literal the escape ends at the point, which is no hexadecimal digit. Three rows are missing,
    // hence 6 of 24 and 3 wrong rows.
    dir.file("x\x01.txt", "0 0 8 8 8 0\n");
    dir.file("letters.txt", "0 0 8 8 8 0\n1 1 4 l2 11 7\n");
    // The report comes first with --class, as any number of tables may follow it. No file none.txt
    // is written, so its line tests a table that cannot be opened.
    const auto got = schedcheck(
        dir, "", {"--class", "sjf.txt", "right.txt", "Doe, Jane.txt", "x\x01.txt", "letters.txt", "none.txt"});
    EXPECT_EQ(got.out,
              "file,right,of,wrong rows,lines too many\n"
              "right.txt,26,26,0,0\n"
              "\"Doe, Jane.txt\",20,24,2,1\n"
              "x\\x01.txt,6,24,3,0\n"
              "letters.txt,,,,\n"
              "none.txt,,,,\n");
    EXPECT_EQ(got.err,
              "schedcheck: letters.txt:2: \"l2\" is not a whole number (a row holds whole numbers only, the "
              "ID perhaps as P0)\n"
              "schedcheck: none.txt: No such file or directory\n");
    // The unreadable tables outweigh the wrong answers in the others: 2 and not 1, though the
    // remaining tables were marked.
    EXPECT_EQ(got.status, 2);
    const auto wrong = schedcheck(dir, "", {"--class", "sjf.txt", "right.txt", "Doe, Jane.txt"});
    EXPECT_EQ(wrong.status, 1) << wrong.err;
    // The short form -c does the same as --class.
    const auto right = schedcheck(dir, "", {"-c", "sjf.txt", "right.txt"});
    EXPECT_EQ(right.out, "file,right,of,wrong rows,lines too many\nright.txt,26,26,0,0\n");
    EXPECT_EQ(right.status, 0) << right.err;
    // A single name is taken as the report, which leaves no table to mark.
    const auto lone = schedcheck(dir, "", {"--class", "sjf.txt"});
    EXPECT_TRUE(lone.err.starts_with("schedcheck: no table of answers given\n")) << lone.err;
    EXPECT_EQ(lone.status, 2);
}

// An average typed with an exponent, or past a double's range, is refused
// at its line; a long one is quoted cut.
TEST(schedcheck_e2e, averages_are_plain_decimals)
{
    const scratch dir;
    const std::string fcfs = report(FCFS_PATH, thirds_batch);
    const std::string rows = "0 0 5 5 5 0\n1 1 3 8 7 4\n2 2 8 16 14 6\n";
    // The first two are refused for the exponent itself, whatever the size of the number: 1e309
    // gets the message of 1e1, not the one about size. The third has no exponent and is past the
    // largest double, about 1.8e308.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"avg 1e1 0e1\n",
         "schedcheck: answers.txt:4: \"1e1\" is not a plain decimal (an average is written as 8.75 "
         "or 9)\n"},
        {"avg 1e309 -1e309\n",
         "schedcheck: answers.txt:4: \"1e309\" is not a plain decimal (an average is written "
         "as 8.75 or 9)\n"},
        {"avg " + std::string(60000, '9') + " 3.33\n",
         "schedcheck: answers.txt:4: \"999999999999999999999999...\" is too large for an average\n"},
    };
    for (const auto& [averages, err] : cases) {
        dir.file("answers.txt", rows + averages);
        const auto got = schedcheck(dir, fcfs, {"answers.txt"});
        EXPECT_EQ(got.out, "");
        EXPECT_EQ(got.err, err);
        EXPECT_EQ(got.status, 2);
    }
    // The same length as a refused one, but its value is about 8.56, so it is read, marked wrong
    // and leads to 1, not 2. The message quotes its beginning and leaves out the rounded figure
    // that a short average gets.
    dir.file("answers.txt", rows + "avg 8.5" + std::string(60000, '5') + " 3.33\n");
    const auto cut = schedcheck(dir, fcfs, {"answers.txt"});
    EXPECT_EQ(cut.out,
              "answers.txt:4: avg TAT is sum / count = 26 / 3 = 8.66667, not 8.5555555555555555555555..."
              "\n19 of 20 cells right; 1 wrong\n");
}

// Whatever keeps the answers from being marked exits with 2, not the 1 of
// a wrong answer, and writes nothing to stdout.
// A report with slices and one with a PR column, read by the report reader,
// its rows and every slice kept: a wrong ET is named with the slice that
// ends the process, and a priority copied wrong is named.
TEST(schedcheck_e2e, reports_with_slices_or_priorities_are_marked_by_their_rows)
{
    const scratch dir;
    dir.file("rr.txt", "0 0 5 8 8 3\n1 1 3 8 7 4\n2 2 1 5 3 2\n");
    // The report lies in the source tree, so it is named from SOURCE_DIR: a relative path would be
    // looked up in the scratch directory.
    const auto sliced = schedcheck(dir, "", {"rr.txt", std::string(SOURCE_DIR) + "/examples/roundrobin-report.txt"});
    EXPECT_EQ(sliced.out,
              "rr.txt:1: P0: ET is 9, not 8: the end of its last slice, 8 to 9\n"
              "rr.txt:1: P0: TAT is 9, not 8, and WT is 4, not 3: they follow from the wrong ET\n"
              "15 of 18 cells right; 3 wrong, 2 of them following from an earlier wrong cell\n");
    EXPECT_EQ(sliced.status, 1);

    // Written by hand, seven columns with PR after BT. The answers have no header, so their seven
    // numbers are read in the report's order, and the 7 in the fourth place is P1's priority.
    const std::string priority_report = "ID\tAT\tBT\tPR\tET\tTAT\tWT\n0\t0\t3\t2\t3\t3\t0\n1\t0\t2\t1\t5\t5\t3\n"
                                        "avg:\t\t\t\t\t4\t1.5\n";
    dir.file("pr.txt", "0 0 3 2 3 3 0\n1 0 2 7 5 5 3\n");
    const auto prioritised = schedcheck(dir, priority_report, {"pr.txt"});
    EXPECT_EQ(prioritised.out.substr(0, prioritised.out.find('\n')), "pr.txt:2: P1: PR is 1 in the batch, not 7");
    EXPECT_EQ(prioritised.status, 1);
}

TEST(schedcheck_e2e, what_cannot_be_marked_exits_with_2)
{
    const scratch dir;
    const std::string sjf = report(SJF_PATH, readme_batch);
    dir.file("sjf.txt", sjf);
    // One right row of four. It can be read, so in the cases that use it as the answers the
    // refusal comes from the report.
    dir.file("answers.txt", "0 0 8 8 8 0\n");
    dir.file("letters.txt", "0 0 8 8 8 0\n1 1 4 l2 11 7\n");
    struct refusal {
        std::vector<std::string> arguments;
        // What the child gets on stdin, read as the report unless the arguments name another file.
        std::string input;
        std::string err;
    };
    // Follows the messages about the arguments themselves. Those about a file's contents, or a
    // file that cannot be opened, stand without it.
    const std::string usage = "Usage: schedcheck [--quiet] [--decimals N] ANSWERS [REPORT]\n  or:  schedcheck --class "
                              "[--decimals N] REPORT ANSWERS...\nTry 'schedcheck --help' for more information.\n";
    // The order of the checks shows where both files are bad: with letters.txt and a headerless
    // report the message is about letters.txt, so the answers are read before the report. A report
    // in the place of the answers is recognised as one, which tells the user that the two names
    // are swapped.
    const std::vector<refusal> refusals = {
        {{}, sjf, "schedcheck: no table of answers given\n" + usage},
        {{"--frobnicate", "answers.txt"}, sjf, "schedcheck: unknown option \"--frobnicate\"\n" + usage},
        {{"-x", "answers.txt"}, sjf, "schedcheck: unknown option \"-x\"\n" + usage},
        {{"answers.txt", "sjf.txt", "more.txt"}, "", "schedcheck: too many files: \"more.txt\"\n" + usage},
        {{"-", "-"}, sjf, "schedcheck: the answers and the report cannot both be standard input\n" + usage},
        {{"none.txt"}, sjf, "schedcheck: none.txt: No such file or directory\n"},
        {{"answers.txt", "none.txt"}, "", "schedcheck: none.txt: No such file or directory\n"},
        {{"letters.txt"},
         sjf,
         "schedcheck: letters.txt:2: \"l2\" is not a whole number (a row holds whole numbers only, the ID perhaps as "
         "P0)\n"},
        {{"sjf.txt", "answers.txt"},
         "",
         "schedcheck: sjf.txt:1: this is a scheduler's report, not the answers (schedcheck ANSWERS [REPORT])\n"},
        {{"answers.txt"}, "", "schedcheck: stdin:1: the header line is missing (end of input)\n"},
        {{"sjf.txt", "sjf.txt"},
         "",
         "schedcheck: sjf.txt:1: this is a scheduler's report, not the answers (schedcheck ANSWERS [REPORT])\n"},
        {{"letters.txt", "-"},
         "0\t0\t8\t8\t8\t0\n",
         "schedcheck: letters.txt:2: \"l2\" is not a whole number (a row holds whole numbers only, the ID perhaps as "
         "P0)\n"},
        {{"answers.txt", "-"},
         "0\t0\t8\t8\t8\t0\n",
         "schedcheck: stdin:1: \"0\\x090\\x098\\x098\\x098\\x090\" is not the header line: this looks like a table of "
         "answers, not a report (schedcheck ANSWERS [REPORT])\n"},
        {{"answers.txt", "-"},
         "4\n0 8\n",
         "schedcheck: stdin:1: \"4\" is not the header line: this is a batch (a count and pairs): run it through fcfs "
         "or sjf first (or srtf, roundrobin or priority)\n"},
        {{"answers.txt", "."}, "", "schedcheck: .: Is a directory\n"},
    };
    for (const refusal& r : refusals) {
        const auto got = schedcheck(dir, r.input, r.arguments);
        EXPECT_EQ(got.out, "") << r.err;
        EXPECT_EQ(got.status, 2) << r.err;
        EXPECT_EQ(got.err, r.err);
    }
}

// A report that gantt refuses is refused with gantt's own message.
TEST(schedcheck_e2e, a_report_gantt_refuses_gets_its_message)
{
    const scratch dir;
    dir.file("answers.txt", "0 0 8 8 8 0\n");
    const std::string sjf = report(SJF_PATH, readme_batch);
    // In turn: the averages line cut off, P1's TAT changed from 11 to 12 so that it no longer
    // equals ET - AT, a line after the end, and an average short of a digit. replace() changes the
    // string it is called on, so each works on a copy.
    const std::vector<std::string> bad = {
        sjf.substr(0, sjf.find("avg:")),
        std::string(sjf).replace(sjf.find("1\t1\t4\t12\t11"), 11, "1\t1\t4\t12\t12"),
        sjf + "more\n",
        std::string(sjf).replace(sjf.find("14.25"), 5, "14.2"),
    };
    for (const std::string& text : bad) {
        const auto gantt = testing_child::run(GANTT_PATH, text);
        // gantt exits with 1 for a bad report, where schedcheck has to use 2, since 1 means a
        // wrong answer there.
        ASSERT_EQ(gantt.status, 1) << text;
        ASSERT_TRUE(gantt.err.starts_with("gantt: stdin:")) << gantt.err;
        const auto got = schedcheck(dir, text, {"answers.txt"});
        EXPECT_EQ(got.out, "");
        // The first 7 characters are "gantt: ", the program's name. The rest, from "stdin:" on,
        // has to be the same in both.
        EXPECT_EQ(got.err, "schedcheck: " + gantt.err.substr(7));
        EXPECT_EQ(got.status, 2);
    }
}

TEST(schedcheck_e2e, help_and_version)
{
    const scratch dir;
    const auto help = schedcheck(dir, "", {"--help"});
    EXPECT_TRUE(help.out.starts_with("Usage: schedcheck [--quiet] [--decimals N] ANSWERS [REPORT]\n  or:  schedcheck "
                                     "--class [--decimals N] REPORT ANSWERS...\n"))
        << help.out;
    EXPECT_EQ(help.status, 0);
    const auto version = schedcheck(dir, "", {"--version"});
    // Compared up to the version number, so that a new version does not break the test.
    EXPECT_TRUE(version.out.starts_with("schedcheck (schedsim) ")) << version.out;
    EXPECT_EQ(version.status, 0);
}

TEST(schedcheck_e2e, failed_write_is_reported)
{
    const scratch dir;
    dir.file("answers.txt", "0 0 8 8 8 0\n");
    // Three of the four rows are missing, so the marking alone would exit with 1. The 2 shows that
    // a failed write takes over.
    const auto got = testing_child::run(SCHEDCHECK_PATH, report(SJF_PATH, readme_batch),
                                        {.stdout_is_full = true, .arguments = {"answers.txt"}, .directory = dir.path});
    EXPECT_EQ(got.status, 2);
    EXPECT_EQ(got.err, "schedcheck: write error: No space left on device\n");
}

} // namespace
