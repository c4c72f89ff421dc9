// The programs under faults from outside: a heap that runs out at any
// point, input left for the next reader, and diagnostics at a terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/child.h"

namespace {

using namespace std::chrono_literals;

struct program_case {
    const char* name;
    std::string path;
    std::string input;
    std::vector<std::string> arguments{};
};

const std::string report =
    "Number of processes: Arrival time and Burst time:\nID\tAT\tBT\tET\tTAT\tWT\n0\t0\t2\t2\t2\t0\n1\t5\t1\t6\t1\t0\n"
    "avg:\t\t\t\t1.5\t0\n";

const std::vector<program_case> programs = {
    {"fcfs", FCFS_PATH, "4\n0 8\n1 4\n2 9\n3 5\n"},
    {"sjf", SJF_PATH, "4\n0 8\n1 4\n2 9\n3 5\n"},
    {"resize", RESIZE_PATH, "3\n5\n"},
    {"strdemo", STRDEMO_PATH, ""},
    {"gantt", GANTT_PATH, report, {"--svg"}},
    {"srtf", SRTF_PATH, "4\n0 8\n1 4\n2 9\n3 5\n"},
    {"roundrobin", ROUNDROBIN_PATH, "4\n0 8\n1 4\n2 9\n3 5\n", {"-q", "2"}},
    {"priority", PRIORITY_PATH, "4\n0 8 3\n1 4 1\n2 9 0\n3 5 2\n", {"-p"}},
};

constexpr int not_started = 127; // exec or the loader failed

// From the least address space a program starts in, and a few MiB above,
// every run ends with the whole output or with the message, never by a
// signal.
TEST(faults_e2e, out_of_memory_is_reported_at_any_limit)
{
#ifdef SANITIZED_BUILD
    GTEST_SKIP() << "the sanitizer runtime reserves far more address space than the limits tried";
#endif
    if (std::getenv("TEST_WRAPPER") != nullptr)
        GTEST_SKIP() << "a wrapper such as valgrind runs the program in an address space of its own";
    for (const program_case& p : programs) {
        const auto full = testing_child::run(p.path, p.input, {.arguments = p.arguments});
        ASSERT_EQ(full.status, 0) << p.name;
        unsigned long limit = 1UL << 20;
        while (testing_child::run(p.path, p.input, {.address_space = limit, .arguments = p.arguments}).status ==
               not_started)
            limit += 64UL << 10;
        int finished = 0;
        for (const unsigned long top = limit + (4UL << 20); limit < top; limit += 16UL << 10) {
            const auto got = testing_child::run(p.path, p.input, {.address_space = limit, .arguments = p.arguments});
            if (got.status == not_started)
                continue;
            if (got.status == 0) {
                ++finished;
                EXPECT_EQ(got.out, full.out) << p.name << " at " << limit;
                EXPECT_EQ(got.err, "") << p.name << " at " << limit;
            } else {
                EXPECT_EQ(got.status, 1) << p.name << " at " << limit << ": " << got.err;
                EXPECT_EQ(got.err, std::string(p.name) + ": out of memory\n") << p.name << " at " << limit;
            }
        }
        EXPECT_GT(finished, 0) << p.name << " never had enough";
    }
}

struct offset_case {
    const char* name;
    std::string path;
    std::string input;
    std::string unread; // what a next reader must find
};

// On a seekable file the offset ends just past the last byte a program used,
// whether it finished or rejected the input.
TEST(faults_e2e, unread_input_is_left_for_the_next_reader)
{
    const std::string tail(100000, 'z'); // more than one block is read ahead
    const std::vector<offset_case> cases = {
        {"fcfs", FCFS_PATH, "2\n0 1\n1 1\n" + tail, "\n" + tail},
        {"sjf", SJF_PATH, "2 0 1 1 1 " + tail, " " + tail},
        {"sjf_rejecting", SJF_PATH, "2\n0 1\nx1 1\n" + tail, " 1\n" + tail},
        {"resize", RESIZE_PATH, "3 2 after", " after"},
        {"resize_rejecting", RESIZE_PATH, "3 -2 after", " after"},
        {"srtf", SRTF_PATH, "2\n0 1\n1 1\n" + tail, "\n" + tail},
        {"priority_rejecting", PRIORITY_PATH, "2\n0 1 0\n1 1 -1 " + tail, " " + tail},
    };
    char name[] = "/tmp/offset_XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    unlink(name);
    for (const offset_case& c : cases) {
        ASSERT_EQ(ftruncate(fd, 0), 0);
        ASSERT_EQ(pwrite(fd, c.input.data(), c.input.size(), 0), static_cast<ssize_t>(c.input.size()));
        ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
        testing_child::run(c.path, "", {.stdin_fd = fd});
        EXPECT_EQ(lseek(fd, 0, SEEK_CUR), static_cast<off_t>(c.input.size() - c.unread.size())) << c.name;
    }
    close(fd);
}

// Ctrl-D at the first prompt: the message starts on a line of its own at a
// terminal (a pipe's stderr is checked byte for byte by the other tests).
TEST(faults_e2e, a_diagnostic_at_a_terminal_starts_its_own_line)
{
    for (const char* program : {FCFS_PATH, RESIZE_PATH}) {
        testing_child::session s(program, testing_child::session::over::typing);
        const std::string prompt = program == std::string(FCFS_PATH) ? "Number of processes: " : "size:";
        ASSERT_TRUE(s.read_until(prompt, 10s).ends_with(prompt));
        s.send("\x04");
        const bool rejects = program == std::string(FCFS_PATH);
        // The newline and the message are two writes: wait for the whole.
        const std::string seen = s.read_until(rejects ? "(end of input)\r\n" : "\r\n", 10s);
        if (rejects) {
            EXPECT_EQ(seen, "Number of processes: \r\nfcfs: stdin:1: number of processes: missing (end of input)\r\n");
            EXPECT_EQ(s.wait(10s), 1);
        } else {
            // resize takes a missing count as 0 and goes on.
            EXPECT_TRUE(seen.starts_with("Enter original array size:\r\n")) << seen;
        }
    }
}

} // namespace
