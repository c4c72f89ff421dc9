// Every prompt is visible before the program waits for its answer, and the
// results come without the input being closed, on a terminal and on pipes;
// typed at a terminal into a pipe, the prompts are shown on the terminal
// too; and at a terminal, an answer that cannot be used is asked for again.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "tests/child.h"

namespace {

using namespace std::chrono_literals;
using testing_child::session;

constexpr auto patience = 10s;

struct channel_case {
    const char* name;
    session::over channel;
};

void PrintTo(const channel_case& c, std::ostream* os)
{
    *os << c.name;
}

class interactive : public ::testing::TestWithParam<channel_case> {};

TEST_P(interactive, schedulers_answer_prompt_by_prompt)
{
    for (const char* program : {FCFS_PATH, SJF_PATH}) {
        session s(program, GetParam().channel);
        EXPECT_EQ(s.read_until("Number of processes: ", patience), "Number of processes: ");
        s.send("2\n");
        EXPECT_EQ(s.read_until("Burst time:\n", patience), "Number of processes: Arrival time and Burst time:\n");
        s.send("0 2\n");
        s.send("5 1\n");
        const std::string tail = "avg:\t\t\t\t1.5\t0\n";
        EXPECT_EQ(s.read_until(tail, patience),
                  "Number of processes: Arrival time and Burst time:\n"
                  "ID\tAT\tBT\tET\tTAT\tWT\n0\t0\t2\t2\t2\t0\n1\t5\t1\t6\t1\t0\n" +
                      tail);
        EXPECT_EQ(s.wait(patience), 0);
    }
}

TEST_P(interactive, priority_answers_prompt_by_prompt)
{
    session s(PRIORITY_PATH, GetParam().channel);
    EXPECT_EQ(s.read_until("Number of processes: ", patience), "Number of processes: ");
    s.send("2\n");
    const std::string prompts = "Number of processes: Arrival time, Burst time and Priority:\n";
    EXPECT_EQ(s.read_until("Priority:\n", patience), prompts);
    s.send("0 2 1\n");
    s.send("5 1 0\n");
    const std::string tail = "avg:\t\t\t\t\t1.5\t0\n";
    EXPECT_EQ(s.read_until(tail, patience),
              prompts + "ID\tAT\tBT\tPR\tET\tTAT\tWT\n0\t0\t2\t1\t2\t2\t0\n1\t5\t1\t0\t6\t1\t0\n" + tail);
    EXPECT_EQ(s.wait(patience), 0);
}

TEST_P(interactive, resize_answers_prompt_by_prompt)
{
    session s(RESIZE_PATH, GetParam().channel);
    EXPECT_EQ(s.read_until("size:", patience), "Enter original array size:");
    s.send("2\n");
    const std::string shown = "Enter original array size:100 100 \nEnter new array size: ";
    EXPECT_EQ(s.read_until("size: ", patience), shown);
    s.send("3\n");
    EXPECT_EQ(s.read_until("0 \n", patience), shown + "100 100 0 \n");
    EXPECT_EQ(s.wait(patience), 0);
}

INSTANTIATE_TEST_SUITE_P(channels, interactive,
                         ::testing::Values(channel_case{"pipes", session::over::pipes},
                                           channel_case{"terminal", session::over::terminal}),
                         [](const auto& info) { return std::string(info.param.name); });

// Typed at a terminal with stdout into a pipe, as in "fcfs | gantt": the
// terminal (stderr) shows the prompts alone, each before the program waits,
// and the pipe gets the bytes it gets from a pipe.
struct piped_case {
    const char* name;
    std::string path;
    // The prompts in turn, each with the answer typed after it.
    std::vector<std::pair<std::string, std::string>> dialogue;
    std::string out;
};

void PrintTo(const piped_case& c, std::ostream* os)
{
    *os << c.name;
}

class typed_into_a_pipe : public ::testing::TestWithParam<piped_case> {};

TEST_P(typed_into_a_pipe, shows_the_prompts_on_the_terminal)
{
    const piped_case& c = GetParam();
    session s(c.path, session::over::typing_into_pipe);
    std::string shown;
    for (const auto& [prompt, answer] : c.dialogue) {
        shown += prompt;
        EXPECT_EQ(s.read_until(prompt, patience), shown);
        s.send(answer);
    }
    EXPECT_EQ(s.piped(patience), c.out);
    EXPECT_EQ(s.wait(patience), 0);
    EXPECT_EQ(s.read_until("(nothing more)", 100ms), shown); // and nothing after them
}

const std::string table = "ID\tAT\tBT\tET\tTAT\tWT\n0\t0\t2\t2\t2\t0\n1\t5\t1\t6\t1\t0\navg:\t\t\t\t1.5\t0\n";

INSTANTIATE_TEST_SUITE_P(
    interactive, typed_into_a_pipe,
    ::testing::Values(piped_case{"fcfs",
                                 FCFS_PATH,
                                 {{"Number of processes: ", "2\n"}, {"Arrival time and Burst time:\r\n", "0 2\n5 1\n"}},
                                 "Number of processes: Arrival time and Burst time:\n" + table},
                      piped_case{
                          "priority",
                          PRIORITY_PATH,
                          {{"Number of processes: ", "1\n"}, {"Arrival time, Burst time and Priority:\r\n", "0 2 1\n"}},
                          "Number of processes: Arrival time, Burst time and Priority:\nID\tAT\tBT\tPR\tET\tTAT\tWT\n"
                          "0\t0\t2\t1\t2\t2\t0\navg:\t\t\t\t\t2\t0\n"},
                      piped_case{"resize",
                                 RESIZE_PATH,
                                 {{"Enter original array size:", "2\n"}, {"Enter new array size: ", "3\n"}},
                                 "Enter original array size:100 100 \nEnter new array size: 100 100 0 \n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Typed at a terminal with stderr elsewhere, nothing of the dialogue is
// shown there: no prompt, and an answer that cannot be used ends the run,
// its message going where stderr goes.
TEST(interactive, typed_with_stderr_apart_is_not_asked_again)
{
    session s(FCFS_PATH, session::over::typing_into_pipes);
    // Typed once the terminal no longer echoes, as the prompt in the pipe shows.
    ASSERT_EQ(s.piped(patience, "processes: "), "Number of processes: ");
    s.send("x\n");
    EXPECT_EQ(s.piped(patience), "Number of processes: fcfs: stdin:1: number of processes: \"x\" is not a number\n");
    EXPECT_EQ(s.wait(patience), 1);
    EXPECT_EQ(s.read_until("(nothing)", 100ms), "");
}

// At a terminal, typed line by line: an answer that cannot be used is said
// on stderr, the rest of its line dropped, and that one number asked for
// again; what was typed before it stands.
struct asked_again_case {
    const char* name;
    std::string path;
    std::string typed; // up to the answer that cannot be used
    std::string shown; // the prompts, the message and the prompt asking again
    std::string retyped;
    std::string shown_after; // the rest of the run, once retyped
};

void PrintTo(const asked_again_case& c, std::ostream* os)
{
    *os << c.name;
}

class asked_again : public ::testing::TestWithParam<asked_again_case> {};

TEST_P(asked_again, at_a_terminal)
{
    const asked_again_case& c = GetParam();
    session s(c.path, session::over::typing);
    // Typed once the terminal no longer echoes, as the first prompt shows.
    const std::string first_prompt = c.path == RESIZE_PATH ? "size:" : "processes: ";
    ASSERT_TRUE(s.read_until(first_prompt, patience).ends_with(first_prompt));
    s.send(c.typed);
    EXPECT_EQ(s.read_until(" again: ", patience), c.shown);
    s.send(c.retyped);
    const std::string last_line = c.shown_after.substr(c.shown_after.rfind("\r\n", c.shown_after.size() - 3) + 2);
    EXPECT_EQ(s.read_until(last_line, patience), c.shown + c.shown_after);
    EXPECT_EQ(s.wait(patience), 0);
}

const std::string fcfs_prompts = "Number of processes: Arrival time and Burst time:\r\n";
const std::string fcfs_header = "ID\tAT\tBT\tET\tTAT\tWT\r\n";

INSTANTIATE_TEST_SUITE_P(
    interactive, asked_again,
    ::testing::Values(
        // "l 3" typed for "1 3": the whole line typed again.
        asked_again_case{"a_letter_for_a_digit", FCFS_PATH, "2\n0 3\nl 3\n",
                         fcfs_prompts +
                             "fcfs: stdin:3: process 1: arrival time: \"l\" is not a number\r\n"
                             "process 1: arrival time again: ",
                         "1 3\n", fcfs_header + "0\t0\t3\t3\t3\t0\r\n1\t1\t3\t6\t5\t2\r\navg:\t\t\t\t4\t1\r\n"},
        // The arrival time before it stands; the 7s after it are dropped.
        asked_again_case{"the_rest_of_the_line_dropped", SJF_PATH, "2\n0 x 7 7\n",
                         fcfs_prompts +
                             "sjf: stdin:2: process 0: burst time: \"x\" is not a number\r\n"
                             "process 0: burst time again: ",
                         "2\n1 1\n", fcfs_header + "0\t0\t2\t2\t2\t0\r\n1\t1\t1\t3\t2\t1\r\navg:\t\t\t\t2\t0.5\r\n"},
        asked_again_case{"a_count_too_large", FCFS_PATH, "99999999999 1\n",
                         "Number of processes: fcfs: stdin:1: number of processes: 99999999999 is too large (at most "
                         "2147483647)\r\nnumber of processes again: ",
                         "1\n4 1\n",
                         "Arrival time and Burst time:\r\n" + fcfs_header + "0\t4\t1\t5\t1\t0\r\navg:\t\t\t\t1\t0\r\n"},
        asked_again_case{"a_negative_priority", PRIORITY_PATH, "1\n0 2 -1\n",
                         "Number of processes: Arrival time, Burst time and Priority:\r\n"
                         "priority: stdin:2: process 0: priority: -1 is negative\r\nprocess 0: priority again: ",
                         "1\n", "ID\tAT\tBT\tPR\tET\tTAT\tWT\r\n0\t0\t2\t1\t2\t2\t0\r\navg:\t\t\t\t\t2\t0\r\n"},
        asked_again_case{"a_negative_array_size", RESIZE_PATH, "-3\n",
                         "Enter original array size:resize: stdin:1: original array size: -3 is negative\r\n"
                         "original array size again: ",
                         "2\n1\n", "100 100 \r\nEnter new array size: 100 \r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
