// srtf, roundrobin and priority run as built: their reports byte for byte
// against the oracle's loop, their options and usage errors, a FILE in
// place of stdin, and the messages for bad input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdlib.h>
#include <string>
#include <vector>

#include "tests/child.h"
#include "tests/oracle/oracle.h"

namespace {

using oracle::job;
using oracle::rule;
using policy = oracle::rule::policy;

// A name that is neither srtf nor roundrobin falls through to priority, so another program needs a
// branch of its own here, or its cases would run the priority binary.
std::string path_of(const std::string& program)
{
    if (program == "srtf")
        return SRTF_PATH;
    if (program == "roundrobin")
        return ROUNDROBIN_PATH;
    return PRIORITY_PATH;
}

// Each job is arrival, burst and priority, and its position is its id. One batch covers many
// rules: P1's 4 beat the 7 P0 has left at time 1, P3 and P4 arrive together at 3, P4 has a burst
// of 0, and as the first five bursts add up to 26, the processor is idle until P5 arrives at 30.
const std::vector<job> batch = {{0, 8, 2}, {1, 4, 1}, {2, 9, 0}, {3, 5, 1}, {3, 0, 3}, {30, 2, 0}};

struct command {
    // Becomes the last part of the gtest test name, so it must be unique in the table and hold
    // only letters, digits and underscores.
    const char* name;
    std::string program;
    std::vector<std::string> arguments;
    // The rule handed to the oracle. It must say the same as `arguments`, since nothing derives
    // one from the other: a mismatch shows up as a failed comparison.
    rule r;
};

// The quantum is given in each form the parser takes: apart ("-q 3"), joined ("-q1") and long
// ("--quantum=2"). The case without arguments pins the default, 4.
const std::vector<command> commands = {
    {"srtf", "srtf", {}, {policy::srtf}},
    {"roundrobin_default_quantum", "roundrobin", {}, {.which = policy::roundrobin, .quantum = 4}},
    {"roundrobin_q_3", "roundrobin", {"-q", "3"}, {.which = policy::roundrobin, .quantum = 3}},
    {"roundrobin_quantum_2_preempted_first",
     "roundrobin",
     {"--quantum=2", "--preempted-first"},
     {.which = policy::roundrobin, .quantum = 2, .preempted_first = true}},
    {"roundrobin_q1", "roundrobin", {"-q1"}, {.which = policy::roundrobin, .quantum = 1}},
    {"priority", "priority", {}, {policy::priority}},
    {"priority_p", "priority", {"-p"}, {.which = policy::priority, .preemptive = true}},
    {"priority_preemptive", "priority", {"--preemptive"}, {.which = policy::priority, .preemptive = true}},
};

class reports : public testing::TestWithParam<command> {};

// On stdin, from FILE, and from FILE "-" (stdin again), the bytes of the
// oracle's loop.
TEST_P(reports, match_the_unit_loop_from_stdin_or_a_file)
{
    const command& c = GetParam();
    // The priority column is written only for rules that use it, so the same batch serves programs
    // that read pairs and programs that read triples.
    const std::string input = oracle::batch_text(batch, c.r.with_priorities());
    const oracle::outcome want = oracle::unit_run(batch, c.r);
    const auto from_stdin = testing_child::run(path_of(c.program), input, {.arguments = c.arguments});
    EXPECT_EQ(from_stdin.out, want.out);
    EXPECT_EQ(from_stdin.err, "");
    EXPECT_EQ(from_stdin.status, 0);

    // mkdtemp writes the name it makes over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/policies_e2e_XXXXXX";
    const std::string dir = mkdtemp(name);
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the child reads it.
    std::ofstream(dir + "/batch.txt") << input;
    std::vector<std::string> with_file = c.arguments;
    with_file.push_back("batch.txt");
    // Stdin is empty here, so a matching report can only have come from the file; the child starts
    // in `dir`, where the relative name resolves.
    const auto from_file = testing_child::run(path_of(c.program), "", {.arguments = with_file, .directory = dir});
    EXPECT_EQ(from_file.out, want.out);
    EXPECT_EQ(from_file.status, 0) << from_file.err;

    // "-" takes the place of batch.txt as the last argument, and the batch goes back to stdin.
    with_file.pop_back();
    with_file.emplace_back("-");
    EXPECT_EQ(testing_child::run(path_of(c.program), input, {.arguments = with_file}).out, want.out);
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(commands, reports, testing::ValuesIn(commands),
                         [](const testing::TestParamInfo<command>& info) { return std::string(info.param.name); });

// --- the command line ---

struct usage_case {
    const char* name;
    std::string program;
    std::vector<std::string> arguments;
    std::string err; // the first line, without "program: "
};

// Each case has one error, and some show which word is blamed: in "-px" the p is accepted and the
// x reported, and of two files the second is named. 2147483648 is one past the largest quantum,
// and "--quantum=" has a value, the empty one, so it fails as a number and not as a missing value.
const std::vector<usage_case> usage_errors = {
    {"unknown_option", "srtf", {"-x"}, "unknown option \"-x\""},
    {"unknown_option_in_a_cluster", "priority", {"-px"}, "unknown option \"-x\""},
    {"unknown_long_option", "roundrobin", {"--quantum=3", "--fast"}, "unknown option \"--fast\""},
    {"option_of_another_program", "srtf", {"-p"}, "unknown option \"-p\""},
    {"value_for_an_option_without_one",
     "roundrobin",
     {"--preempted-first=yes"},
     "option \"--preempted-first\" takes no value"},
    {"quantum_missing", "roundrobin", {"-q"}, "option \"-q\" needs a value"},
    {"long_quantum_missing", "roundrobin", {"--quantum"}, "option \"--quantum\" needs a value"},
    {"quantum_0", "roundrobin", {"-q", "0"}, "--quantum: \"0\" is not a number from 1 to 2147483647"},
    {"quantum_negative", "roundrobin", {"-q", "-3"}, "--quantum: \"-3\" is not a number from 1 to 2147483647"},
    {"quantum_too_large",
     "roundrobin",
     {"--quantum=2147483648"},
     "--quantum: \"2147483648\" is not a number from 1 to 2147483647"},
    {"quantum_not_a_number", "roundrobin", {"-q", "4x"}, "--quantum: \"4x\" is not a number from 1 to 2147483647"},
    {"quantum_empty", "roundrobin", {"--quantum="}, "--quantum: \"\" is not a number from 1 to 2147483647"},
    {"quantum_with_a_sign", "roundrobin", {"-q", "+4"}, "--quantum: \"+4\" is not a number from 1 to 2147483647"},
    {"two_files", "priority", {"a.txt", "b.txt"}, "more than one FILE: \"b.txt\""},
};

class usage : public testing::TestWithParam<usage_case> {};

TEST_P(usage, errors_exit_2_with_the_usage)
{
    const usage_case& u = GetParam();
    // The input would be a batch of one process for priority; with stdout expected empty below,
    // the command line has to be refused before the first prompt is written.
    const auto got = testing_child::run(path_of(u.program), "1\n0 1 0\n", {.arguments = u.arguments});
    const std::string usage_line = u.program == "srtf" ? "Usage: srtf [FILE]\n"
        : u.program == "roundrobin"                    ? "Usage: roundrobin [-q N] [--preempted-first] [FILE]\n"
                                                       : "Usage: priority [--preemptive] [FILE]\n";
    EXPECT_EQ(got.status, 2);
    EXPECT_EQ(got.out, "");
    // All of stderr is compared, three lines: for srtf with -x, the message `srtf: unknown option
    // "-x"`, the usage line, and the hint to try --help.
    EXPECT_EQ(got.err,
              u.program + ": " + u.err + "\n" + usage_line + "Try '" + u.program + " --help' for more information.\n");
}

INSTANTIATE_TEST_SUITE_P(command_lines, usage, testing::ValuesIn(usage_errors),
                         [](const testing::TestParamInfo<usage_case>& info) { return std::string(info.param.name); });

TEST(policies_e2e, help_and_version)
{
    // The list holds C strings; the loop variable is declared std::string so that the + below
    // joins text.
    for (const std::string program : {"srtf", "roundrobin", "priority"}) {
        const auto version = testing_child::run(path_of(program), "", {.arguments = {"--version"}});
        // The version macro is joined to the literals beside it by the preprocessor's rules for
        // adjacent strings, so it must expand to a quoted string.
        EXPECT_EQ(version.out, program + " (schedsim) " SCHEDSIM_VERSION "\n");
        EXPECT_EQ(version.status, 0);
        const auto help = testing_child::run(path_of(program), "", {.arguments = {"--help"}});
        EXPECT_TRUE(help.out.starts_with("Usage: " + program + " ")) << help.out;
        EXPECT_NE(help.out.find("--version"), std::string::npos);
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.err, "");
        // Help goes to an output with no room left: the failed write must turn the exit status to
        // 1 even though no batch is run.
        const auto full = testing_child::run(path_of(program), "", {.stdout_is_full = true, .arguments = {"--help"}});
        EXPECT_EQ(full.status, 1) << program;
        EXPECT_EQ(full.err, program + ": write error: No space left on device\n");
    }
    // Ties the default stated in the help to the quantum of 4 that the case without arguments
    // expects in the reports.
    EXPECT_NE(testing_child::run(ROUNDROBIN_PATH, "", {.arguments = {"--help"}}).out.find("(by default 4)"),
              std::string::npos);
}

// --- bad input ---

struct input_case {
    const char* name;
    std::string program; // with -p for priority's preemption
    std::string input;
    std::string err; // without "program: "
};

// The dialogue on stdout once the count has been read: the part up to the first colon and space is
// the prompt for the count, and the rest follows only when the count is good.
const std::string pairs = "Number of processes: Arrival time and Burst time:\n";
const std::string triples = "Number of processes: Arrival time, Burst time and Priority:\n";

const std::vector<input_case> bad_inputs = {
    {"negative_burst", "srtf", "2\n0 5\n1 -4\n", "stdin:3: process 1: burst time: -4 is negative"},
    {"negative_priority", "priority", "2\n0 5 1\n1 4 -2\n", "stdin:3: process 1: priority: -2 is negative"},
    {"priority_missing", "priority", "2\n0 5 1\n1 4\n", "stdin:3: process 1: priority: missing (end of input)"},
    {"priority_not_a_number", "priority", "1\n0 5 high\n", "stdin:2: process 0: priority: \"high\" is not a number"},
    {"priority_too_large", "priority", "1\n0 5 2147483648\n",
     "stdin:2: process 0: priority: 2147483648 is too large (at most 2147483647)"},
    {"count_not_a_number", "roundrobin", "many\n", "stdin:1: number of processes: \"many\" is not a number"},
    {"arrival_missing", "roundrobin", "2\n0 5\n", "stdin:2: process 1: arrival time: missing (end of input)"},
    {"srtf_completion_overflows", "srtf", "2\n0 2147483647\n1 1\n", "process 0: completion time exceeds 2147483647"},
    // P0's first quantum ends at 2147483644, P1 then runs past the end: the
    // first completion past it is P1's, though P0 would come later still.
    {"roundrobin_completion_overflows", "roundrobin", "2\n2147483640 5\n2147483641 4\n",
     "process 1: completion time exceeds 2147483647"},
    {"priority_completion_overflows", "priority", "1\n2147483647 1 0\n",
     "process 0: completion time exceeds 2147483647"},
    // The note on the input after the batch is given as it is read, before
    // the batch is scheduled.
    {"srtf_completion_overflows_after_a_note", "srtf", "1\n2147483647 1 9\n",
     "stdin:2: \"9\" and what follows not read: the number of processes is 1\nsrtf: process 0: completion time exceeds "
     "2147483647"},
};

class bad_input : public testing::TestWithParam<input_case> {};

TEST_P(bad_input, is_refused_as_fcfs_refuses_it)
{
    const input_case& c = GetParam();
    const auto got = testing_child::run(path_of(c.program), c.input);
    EXPECT_EQ(got.status, 1);
    const std::string dialogue = c.program == "priority" ? triples : pairs;
    // A bad count stops the dialogue at its prompt. The colons in the search matter: the note
    // about unread input also says "number of processes", but without them, and its case expects
    // the full dialogue.
    EXPECT_EQ(got.out, c.err.find(": number of processes: ") != std::string::npos ? "Number of processes: " : dialogue);
    // The program's name is added once, in front, so a case with two lines of errors carries the
    // second prefix in its own text.
    EXPECT_EQ(got.err, c.program + ": " + c.err + "\n");
}

INSTANTIATE_TEST_SUITE_P(inputs, bad_input, testing::ValuesIn(bad_inputs),
                         [](const testing::TestParamInfo<input_case>& info) { return std::string(info.param.name); });

// A message about input from FILE names the file; a file that cannot be
// opened or read is named too.
TEST(policies_e2e, messages_name_the_file)
{
    char name[] = "/tmp/policies_files_XXXXXX";
    const std::string dir = mkdtemp(name);
    std::filesystem::create_directories(dir + "/a directory");
    std::ofstream(dir + "/batch.txt") << "2\n0 5\n1 -4\n";
    const auto bad = testing_child::run(SRTF_PATH, "", {.arguments = {"batch.txt"}, .directory = dir});
    EXPECT_EQ(bad.err, "srtf: batch.txt:3: process 1: burst time: -4 is negative\n");
    EXPECT_EQ(bad.status, 1);
    // Empty stdout shows that the file is opened before any prompt is written.
    const auto missing = testing_child::run(PRIORITY_PATH, "", {.arguments = {"-p", "nothing.txt"}, .directory = dir});
    EXPECT_EQ(missing.err, "priority: nothing.txt: No such file or directory\n");
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.status, 1);
    const auto directory = testing_child::run(ROUNDROBIN_PATH, "", {.arguments = {"a directory"}, .directory = dir});
    EXPECT_EQ(directory.err, "roundrobin: a directory: Is a directory\n");
    EXPECT_EQ(directory.status, 1);
    // A line break in the file name must come out as the four characters \x0a, which keeps the
    // message on one line.
    std::ofstream(dir + "/odd\nname") << "1\nx\n";
    const auto odd = testing_child::run(SRTF_PATH, "", {.arguments = {"odd\nname"}, .directory = dir});
    EXPECT_EQ(odd.err, "srtf: odd\\x0aname:2: process 0: arrival time: \"x\" is not a number\n");
    std::ofstream(dir + "/extra.txt") << "1\n0 5 1\n\n7\n";
    const auto extra = testing_child::run(PRIORITY_PATH, "", {.arguments = {"extra.txt"}, .directory = dir});
    EXPECT_EQ(extra.err, "priority: extra.txt:4: \"7\" and what follows not read: the number of processes is 1\n");
    EXPECT_EQ(extra.status, 0);
    std::filesystem::remove_all(dir);
}

TEST(policies_e2e, failed_write_is_reported)
{
    for (const std::string program : {"srtf", "roundrobin", "priority"}) {
        // Priority reads three values a process, so it needs its own text; given the pairs, it
        // would run out of input and fail for that reason instead of the write.
        const std::string batch = program == "priority" ? "3\n0 5 1\n1 3 1\n2 8 1\n" : "3\n0 5\n1 3\n2 8\n";
        const auto got = testing_child::run(path_of(program), batch, {.stdout_is_full = true});
        EXPECT_EQ(got.status, 1) << program;
        // The batch is valid, so the write error must be the only message, with status 1 although
        // the scheduling itself had nothing to refuse.
        EXPECT_EQ(got.err, program + ": write error: No space left on device\n");
    }
}

} // namespace
