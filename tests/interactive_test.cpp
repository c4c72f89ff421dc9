// Every prompt is visible before the program waits for its answer, and the
// results come without the input being closed, on a terminal and on pipes.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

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

} // namespace
