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
    {"batchgen", BATCHGEN_PATH, "", {"-s", "1", "-n", "50", "--bursts=normal:5,2", "-p", "0-3"}},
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

// A file far larger than the report at its head: gantt names the line
// after the averages, in memory that follows the rows, not the file's size.
TEST(faults_e2e, a_huge_file_is_refused_at_its_line_not_for_memory)
{
    char name[] = "/tmp/huge_XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    unlink(name);
    const std::string head = report.substr(report.find('\n') + 1); // 4 lines, without the prompts
    ASSERT_EQ(pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
    // Sparse: 100 GiB of zeros after the report.
    ASSERT_EQ(ftruncate(fd, off_t{100} << 30), 0);
    auto got = testing_child::run(GANTT_PATH, "", {.stdin_fd = fd});
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(got.err, "gantt: stdin:5: a line longer than 65536 bytes\n");

#ifndef SANITIZED_BUILD
    if (std::getenv("TEST_WRAPPER") == nullptr) {
        // 300 MB of lines after the report, under a 256 MiB address space.
        ASSERT_EQ(ftruncate(fd, 0), 0);
        std::string junk = report;
        const std::string line = std::string(99, 'z') + "\n";
        while (junk.size() < (1U << 20))
            junk += line;
        ASSERT_EQ(pwrite(fd, report.data(), report.size(), 0), static_cast<ssize_t>(report.size()));
        const std::string block = junk.substr(report.size(), 1U << 20);
        for (off_t at = static_cast<off_t>(report.size()); at < 300'000'000; at += static_cast<off_t>(block.size()))
            ASSERT_EQ(pwrite(fd, block.data(), block.size(), at), static_cast<ssize_t>(block.size()));
        ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
        got = testing_child::run(GANTT_PATH, "", {.address_space = 256UL << 20, .stdin_fd = fd});
        EXPECT_EQ(got.status, 1);
        EXPECT_EQ(got.err, "gantt: stdin:6: \"" + std::string(24, 'z') + "...\" follows the averages line\n");
    }
#endif
    close(fd);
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

// Input after the batch is noted as far as it can be seen without reading
// it: in a file, past the blocks read ahead, and the offset stays just past
// the last pair; from a pipe, only in what was read ahead.
TEST(faults_e2e, input_after_the_batch_is_noted_without_being_read)
{
    const std::string input = "1\n0 1" + std::string(70000, '\n') + "tail\n";
    char name[] = "/tmp/unread_XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    unlink(name);
    ASSERT_EQ(pwrite(fd, input.data(), input.size(), 0), static_cast<ssize_t>(input.size()));
    const auto from_file = testing_child::run(FCFS_PATH, "", {.stdin_fd = fd});
    EXPECT_EQ(from_file.err, "fcfs: stdin:70002: \"tail\" and what follows not read: the number of processes is 1\n");
    EXPECT_EQ(from_file.status, 0);
    EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 5);
    close(fd);
    const auto from_pipe = testing_child::run(FCFS_PATH, input);
    EXPECT_EQ(from_pipe.err, "");
    EXPECT_EQ(from_pipe.out, from_file.out);
    EXPECT_EQ(from_pipe.status, 0);
}

// A diagnostic written right after a prompt, where the cursor stands after
// the prompt's last character, starts a line of its own at a terminal (a
// pipe's stderr is checked byte for byte by the other tests): fcfs at end of
// input (Ctrl-D on an empty line), and at a count typed without Enter
// (Ctrl-D after "-3" sends it), which is asked for again, and a second
// Ctrl-D ends the input after that prompt.
struct terminal_case {
    const char* name;
    std::string path;
    std::string prompt;
    std::string typed;
    std::string seen; // the prompt, the message and the newline after it
};

void PrintTo(const terminal_case& c, std::ostream* os)
{
    *os << c.name;
}

class diagnostic_at_a_terminal : public ::testing::TestWithParam<terminal_case> {};

TEST_P(diagnostic_at_a_terminal, starts_its_own_line_after_a_prompt)
{
    const terminal_case& c = GetParam();
    testing_child::session s(c.path, testing_child::session::over::typing);
    ASSERT_TRUE(s.read_until(c.prompt, 10s).ends_with(c.prompt));
    s.send(c.typed);
    // The newline and the message are two writes: wait for the whole.
    EXPECT_EQ(s.read_until(c.seen.substr(c.prompt.size() + 2), 10s), c.seen);
    EXPECT_EQ(s.wait(10s), 1);
}

INSTANTIATE_TEST_SUITE_P(
    faults_e2e, diagnostic_at_a_terminal,
    ::testing::Values(terminal_case{"fcfs_at_end_of_input", FCFS_PATH, "Number of processes: ", "\x04",
                                    "Number of processes: \r\nfcfs: stdin:1: number of processes: missing (end of "
                                    "input)\r\n"},
                      terminal_case{"fcfs_at_a_count_without_enter", FCFS_PATH, "Number of processes: ", "-3\x04\x04",
                                    "Number of processes: \r\nfcfs: stdin:1: number of processes: -3 is negative\r\n"
                                    "number of processes again: \r\n"
                                    "fcfs: stdin:1: number of processes: missing (end of input)\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// An answer typed with Enter at the terminal has already begun a new line:
// the message follows it there, with no empty line before it, and the
// number is asked for again.
TEST(faults_e2e, a_rejected_answer_typed_with_enter_gets_no_empty_line)
{
    testing_child::session s(FCFS_PATH, testing_child::session::over::typing);
    ASSERT_TRUE(s.read_until("Number of processes: ", 10s).ends_with("Number of processes: "));
    s.send("abc\n");
    const std::string seen = s.read_until(" again: ", 10s);
    EXPECT_EQ(seen,
              "Number of processes: fcfs: stdin:1: number of processes: \"abc\" is not a number\r\n"
              "number of processes again: ");
    s.send("\x04");
    EXPECT_EQ(s.read_until("(end of input)\r\n", 10s),
              seen + "\r\nfcfs: stdin:1: number of processes: missing (end of input)\r\n");
    EXPECT_EQ(s.wait(10s), 1);
}

} // namespace
