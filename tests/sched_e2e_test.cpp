// fcfs and sjf run as built, their output compared byte for byte.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "tests/child.h"
#include "tests/oracle/oracle.h"

namespace {

using row = std::array<int, 6>;

// The programs write this in two parts: up to the colon and space before the count is read, the
// rest once the count is accepted. A case whose arrivals or bursts are refused therefore expects
// the whole line, and nothing after it.
const std::string dialogue = "Number of processes: Arrival time and Burst time:\n";

// Builds the full stdout of a run that succeeds. The averages come in as printed text and are not
// worked out from the rows, so a case states them independently. With no rows the header is
// followed directly by the averages line.
std::string table(const std::vector<row>& rows, const std::string& averages)
{
    std::string text = dialogue + "ID\tAT\tBT\tET\tTAT\tWT\n";
    for (const row& r : rows) {
        // Tabs go between the six fields and a newline after the last, since a trailing tab would
        // fail the byte for byte comparison.
        for (std::size_t i = 0; i < r.size(); ++i)
            text += std::to_string(r[i]) + (i + 1 < r.size() ? "\t" : "\n");
    }
    // Four tabs after "avg:" put the first average in the TAT column and the second under WT.
    return text + "avg:\t\t\t\t" + averages + "\n";
}

struct e2e_case {
    // Also becomes part of the test's name, so it must be unique in the list and hold just
    // letters, digits and underscores, as GoogleTest requires.
    const char* name;
    const char* program; // "fcfs", "sjf" or "both"
    std::string input;
    std::string out;
    int status;
    // Empty means stderr must be empty. Text here does not imply a failure: the notes on unread
    // input come with status 0.
    std::string err; // without the "program: " in front
};

// Any name but "fcfs" gives the sjf path, so "both" has to be split up before it gets here.
std::string path_of(const std::string& program)
{
    return program == "fcfs" ? FCFS_PATH : SJF_PATH;
}

// The checks are EXPECTs, so a wrong stdout does not hide a wrong status or message from the same
// run.
void check(const e2e_case& c, const std::string& program)
{
    const auto got = testing_child::run(path_of(program), c.input);
    EXPECT_EQ(got.out, c.out) << c.name << " (" << program << ")";
    EXPECT_EQ(got.status, c.status) << c.name << " (" << program << ")";
    // The program's name and the final newline are added here, which lets one case serve both
    // programs.
    EXPECT_EQ(got.err, c.err.empty() ? "" : program + ": " + c.err + "\n") << c.name << " (" << program << ")";
}

// P0 runs from 0 to 5, P1 to 8 and P2 to 16, so the waits are 0, 4 and 6, on average 3.33333. At 5
// the shorter P1 is also first in arrival, so both policies give this table. It must stay below
// dialogue, which table() reads while these constants are initialised in order.
const std::string three = table({{0, 0, 5, 5, 5, 0}, {1, 1, 3, 8, 7, 4}, {2, 2, 8, 16, 14, 6}}, "8.66667\t3.33333");
const std::string prompts_only = "Number of processes: ";

// An early end of input is reported on the last line holding text or blanks: a final newline
// starts no new one. Quoted words are cut after 24 bytes. A number ends at the first byte that
// cannot belong to it, so "0.5" gives an arrival of 0 and then ".5" as the burst. Completion
// overflow is found before the header is written and names a process, not an input line: after a
// P0 that ends at 2147483647, a burst of 1 is already too much.
const std::vector<e2e_case> cases = {
    // Worked batches.
    {"three_in_order", "both", "3\n0 5\n1 3\n2 8\n", three, 0, ""},
    {"idle_gap", "both", "2\n0 2\n5 1\n", table({{0, 0, 2, 2, 2, 0}, {1, 5, 1, 6, 1, 0}}, "1.5\t0"), 0, ""},
    {"fcfs_arrivals_out_of_order", "fcfs", "2\n5 3\n0 2\n", table({{0, 5, 3, 8, 3, 0}, {1, 0, 2, 2, 2, 0}}, "2.5\t0"),
     0, ""},
    {"fcfs_zero_burst", "fcfs", "2\n0 4\n1 0\n", table({{0, 0, 4, 4, 4, 0}, {1, 1, 0, 4, 3, 3}}, "3.5\t1.5"), 0, ""},
    {"sjf_first_arrival_not_shortest", "sjf", "4\n0 8\n1 4\n2 9\n3 5\n",
     table({{0, 0, 8, 8, 8, 0}, {1, 1, 4, 12, 11, 7}, {2, 2, 9, 26, 24, 15}, {3, 3, 5, 17, 14, 9}}, "14.25\t7.75"), 0,
     ""},
    {"sjf_late_start", "sjf", "2\n5 3\n6 1\n", table({{0, 5, 3, 8, 3, 0}, {1, 6, 1, 9, 3, 2}}, "3\t1"), 0, ""},
    {"sjf_arrivals_at_the_jump", "sjf", "3\n3 5\n3 2\n0 1\n",
     table({{0, 3, 5, 10, 7, 2}, {1, 3, 2, 5, 2, 0}, {2, 0, 1, 1, 1, 0}}, "3.33333\t0.666667"), 0, ""},
    {"sjf_all_at_zero", "sjf", "3\n0 6\n0 2\n0 4\n",
     table({{0, 0, 6, 12, 12, 6}, {1, 0, 2, 2, 2, 0}, {2, 0, 4, 6, 6, 2}}, "6.66667\t2.66667"), 0, ""},
    // Equal keys run in input order.
    {"fcfs_equal_arrivals", "fcfs", "3\n0 3\n0 1\n0 2\n",
     table({{0, 0, 3, 3, 3, 0}, {1, 0, 1, 4, 4, 3}, {2, 0, 2, 6, 6, 4}}, "4.33333\t2.33333"), 0, ""},
    {"sjf_equal_bursts", "sjf", "3\n0 2\n0 2\n0 1\n",
     table({{0, 0, 2, 3, 3, 1}, {1, 0, 2, 5, 5, 3}, {2, 0, 1, 1, 1, 0}}, "3\t1.33333"), 0, ""},
    {"empty_batch", "both", "0\n", table({}, "-nan\t-nan"), 0, ""},
    {"one_process", "both", "1\n4 7\n", table({{0, 4, 7, 11, 7, 0}}, "7\t0"), 0, ""},
    {"largest_completion_time", "both", "1\n2147483647 0\n", table({{0, 2147483647, 0, 2147483647, 0, 0}}, "0\t0"), 0,
     ""},
    // Any layout of white space reads the same.
    {"one_line", "both", "3 0 5 1 3 2 8", three, 0, ""},
    {"one_number_a_line", "both", "3\n0\n5\n1\n3\n2\n8\n", three, 0, ""},
    {"tabs_and_crlf", "both", "\t3\r\n0\t5\r\n1\t\t3\r\n  2 8\r\n", three, 0, ""},
    {"signs", "both", "+3\n+0 +5\n1 3\n2 8\n", three, 0, ""},
    // Input after the batch is not read, and a note on stderr says so,
    // naming its line and its first word; white space after it is no input.
    {"input_after_the_batch_is_not_read", "both", "3\n0 5\n1 3\n2 8\n\n  not read -1 99999999999\n", three, 0,
     "stdin:6: \"not\" and what follows not read: the number of processes is 3"},
    {"input_after_the_last_pair_on_its_line", "both", "3\n0 5\n1 3\n2 8 4 1\n", three, 0,
     "stdin:4: \"4\" and what follows not read: the number of processes is 3"},
    {"input_after_an_empty_batch", "both", "0\r\n\x01" + std::string(30, 'a'), table({}, "-nan\t-nan"), 0,
     "stdin:2: \"\\x01aaaaaaaaaaaaaaaaaaaaaaa...\" and what follows not read: the number of processes is 0"},
    {"white_space_after_the_batch", "both", "1\n4 7\n \t\r\n\n\v\f", table({{0, 4, 7, 11, 7, 0}}, "7\t0"), 0, ""},
    // Rejected input: the line where the offending text starts, and the
    // text as typed.
    {"no_input", "both", "", prompts_only, 1, "stdin:1: number of processes: missing (end of input)"},
    {"blank_input", "both", " \n\t\n", prompts_only, 1, "stdin:2: number of processes: missing (end of input)"},
    {"count_not_a_number", "both", "three\n", prompts_only, 1,
     "stdin:1: number of processes: \"three\" is not a number"},
    {"count_negative", "both", "-1\n", prompts_only, 1, "stdin:1: number of processes: -1 is negative"},
    // The last number, without a newline after it, is quoted whole though
    // the read that finds the end of the input empties the buffer.
    {"count_negative_at_the_end", "both", "-1", prompts_only, 1, "stdin:1: number of processes: -1 is negative"},
    {"count_not_a_number_at_the_end", "both", "\n\nx", prompts_only, 1,
     "stdin:3: number of processes: \"x\" is not a number"},
    {"count_too_large", "both", "2147483648\n", prompts_only, 1,
     "stdin:1: number of processes: 2147483648 is too large (at most 2147483647)"},
    {"count_far_too_large", "both", "000000000000000000000000000000000002147483648\n", prompts_only, 1,
     "stdin:1: number of processes: 000000000000000000000000... is too large (at most 2147483647)"},
    {"count_with_letters_after_it", "both", "3x\n0 5\n", dialogue, 1,
     "stdin:1: process 0: arrival time: \"x\" is not a number"},
    {"pair_cut_short", "both", "3\n0 5\n1\n", dialogue, 1, "stdin:3: process 1: burst time: missing (end of input)"},
    {"end_after_blank_lines", "both", "2\n0 1\n\n\n", dialogue, 1,
     "stdin:4: process 1: arrival time: missing (end of input)"},
    {"a_sign_at_the_end", "both", "1\n0 +", dialogue, 1, "stdin:2: process 0: burst time: missing (end of input)"},
    {"huge_count_few_pairs", "both", "2000000000\n0 5\n", dialogue, 1,
     "stdin:2: process 1: arrival time: missing (end of input)"},
    {"time_not_a_number", "both", "2\n0 5\n1 x\n", dialogue, 1,
     "stdin:3: process 1: burst time: \"x\" is not a number"},
    {"time_with_a_fraction", "both", "2\n0.5 1\n", dialogue, 1,
     "stdin:2: process 0: burst time: \".5\" is not a number"},
    {"a_sign_before_a_letter", "both", "1\n-x 1\n", dialogue, 1,
     "stdin:2: process 0: arrival time: \"-x\" is not a number"},
    {"bytes_not_printable", "both", "1\n\x01\xff\"\\ 2\n", dialogue, 1,
     "stdin:2: process 0: arrival time: \"\\x01\\xff\\x22\\x5c\" is not a number"},
    {"a_long_word_cut", "both", "1\n0 abcdefghijklmnopqrstuvwxyz\n", dialogue, 1,
     "stdin:2: process 0: burst time: \"abcdefghijklmnopqrstuvwx...\" is not a number"},
    {"line_past_blank_lines", "both", "\n\n\n2\n\n0 1\n\n\n-3 1\n", dialogue, 1,
     "stdin:9: process 1: arrival time: -3 is negative"},
    {"negative_arrival", "both", "1\n-1 5\n", dialogue, 1, "stdin:2: process 0: arrival time: -1 is negative"},
    {"negative_burst", "both", "2\n0 1\n3 -2\n", dialogue, 1, "stdin:3: process 1: burst time: -2 is negative"},
    {"far_below_zero", "both", "1\n-2147483649 1\n", dialogue, 1,
     "stdin:2: process 0: arrival time: -2147483649 is negative"},
    {"time_too_large", "both", "1\n0 2147483648\n", dialogue, 1,
     "stdin:2: process 0: burst time: 2147483648 is too large (at most 2147483647)"},
    {"completion_overflows", "both", "2\n0 2147483647\n1 1\n", dialogue, 1,
     "process 1: completion time exceeds 2147483647"},
    {"completion_overflows_at_arrival", "both", "1\n2147483647 1\n", dialogue, 1,
     "process 0: completion time exceeds 2147483647"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// e2e_case. Without it a failure would show the struct's raw bytes.
void PrintTo(const e2e_case& c, std::ostream* os)
{
    *os << c.name;
}

class sched_runs : public ::testing::TestWithParam<e2e_case> {};

TEST_P(sched_runs, output_status_and_message)
{
    const e2e_case& c = GetParam();
    // Copied into a string so that the comparison below is of text and not of pointers.
    const std::string program = c.program;
    if (program == "both") {
        check(c, "fcfs");
        check(c, "sjf");
    } else {
        check(c, program);
    }
}

INSTANTIATE_TEST_SUITE_P(sched_e2e, sched_runs, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(sched_e2e, failed_write_is_reported)
{
    // The batch is one that succeeds elsewhere, so the status of 1 can come only from the output
    // that could not be written.
    for (const char* program : {"fcfs", "sjf"}) {
        const auto got = testing_child::run(path_of(program), "3\n0 5\n1 3\n2 8\n", {.stdout_is_full = true});
        EXPECT_EQ(got.status, 1) << program;
        EXPECT_EQ(got.err, std::string(program) + ": write error: No space left on device\n");
    }
}

// The programs read their input a block of 65536 bytes at a time: a number
// split by a block's end, at each place in it, or a blank run up to it,
// reads as a whole one.
class block_edge : public ::testing::TestWithParam<std::size_t> {};

TEST_P(block_edge, splits_no_number)
{
    // Has to equal the programs' read size, or the number would no longer lie across an edge and
    // the test would pass without trying one.
    constexpr std::size_t block = 65536;
    const std::size_t cut = GetParam();
    // "1\n", blanks, then "1234567890 7": the arrival's digits end `cut`
    // bytes past the edge.
    std::string input = "1\n";
    // The 10 is the digit count of the arrival. With a cut of 3, 65527 blanks follow the first 2
    // bytes, the number starts at offset 65529, and "1234567" ends the first block while "890"
    // opens the next.
    input.append(block - input.size() - (10 - cut), ' ');
    input += "1234567890 7\n";
    const std::vector<oracle::arrival> batch = {{1234567890, 7}};
    for (const char* program : {FCFS_PATH, SJF_PATH}) {
        const auto got = testing_child::run(program, input);
        // The fcfs oracle serves for sjf too, because a single process leaves nothing to choose.
        EXPECT_EQ(got.out, oracle::fcfs_output(batch)) << program;
        // A number taken as two would leave a word over after the batch, and the note about it
        // would show here.
        EXPECT_EQ(got.err, "") << program;
    }
}

// Range leaves out its end, so the cuts are 0 to 10: from digits that end exactly at the edge to
// digits that all lie past it.
INSTANTIATE_TEST_SUITE_P(sched_e2e, block_edge, ::testing::Range(std::size_t{0}, std::size_t{11}),
                         [](const auto& info) { return "cut_" + std::to_string(info.param); });

TEST(sched_e2e, large_random_batches_match_the_literal_loops)
{
    // The fixed seed gives the same batches on each run with the same standard library, so a
    // failure can be repeated.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> at(0, 20000);
    // Bursts average 10, about 30000 units of work for arrivals spread over 20000, so a long queue
    // builds up. With 21 possible bursts for 3000 processes, ties are certain, and completion
    // times stay far below the 32-bit limit.
    std::uniform_int_distribution<int> bt(0, 20);
    for (int round = 0; round < 5; ++round) {
        std::vector<oracle::arrival> batch(3000);
        for (oracle::arrival& a : batch)
            a = {at(random), bt(random)};
        const std::string input = oracle::batch_text(batch);
        EXPECT_EQ(testing_child::run(FCFS_PATH, input).out, oracle::fcfs_output(batch));
        EXPECT_EQ(testing_child::run(SJF_PATH, input).out, oracle::sjf_output(batch));
    }
}

} // namespace
