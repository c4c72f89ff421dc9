// schedsim as built, against the dedicated schedulers as built: on random
// batches from batchgen, and on batches they reject, each policy's report,
// messages and status are the scheduler's byte for byte (its name apart in
// the messages). Then what only schedsim does: a job list from a FILE, its
// usage errors, the story on standard error and the events in their file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/child.h"

namespace {

struct pairing {
    std::vector<std::string> schedsim; // its arguments
    std::string program;
    std::vector<std::string> arguments;
    bool triples = false;
};

const std::vector<pairing> pairings = {
    {{"-a", "fcfs"}, FCFS_PATH, {}},
    {{"-a", "sjf"}, SJF_PATH, {}},
    {{"-a", "srtf"}, SRTF_PATH, {}},
    {{"-a", "rr"}, ROUNDROBIN_PATH, {}},
    {{"-a", "rr", "-q", "1"}, ROUNDROBIN_PATH, {"-q", "1"}},
    {{"-a", "rr", "-q", "3", "--preempted-first"}, ROUNDROBIN_PATH, {"-q", "3", "--preempted-first"}},
    {{"--policy=rr", "--quantum=7"}, ROUNDROBIN_PATH, {"--quantum=7"}},
    {{"-a", "priority"}, PRIORITY_PATH, {}, true},
    {{"-a", "priority", "-p"}, PRIORITY_PATH, {"-p"}, true},
};

std::string name_of(const std::string& path)
{
    return path.substr(path.find_last_of('/') + 1);
}

// The scheduler's messages as schedsim words them: each line begins with
// its name.
std::string renamed(const std::string& err, const std::string& program)
{
    std::istringstream lines(err);
    std::string text;
    for (std::string line; std::getline(lines, line);)
        text += (line.starts_with(program + ": ") ? "schedsim" + line.substr(program.size()) : line) + "\n";
    return text;
}

void expect_same(const pairing& p, const std::string& input, const std::string& what)
{
    const auto want = testing_child::run(p.program, input, {.arguments = p.arguments});
    const auto got = testing_child::run(SCHEDSIM_PATH, input, {.arguments = p.schedsim});
    EXPECT_EQ(got.status, want.status) << what;
    EXPECT_EQ(got.out, want.out) << what;
    EXPECT_EQ(got.err, renamed(want.err, name_of(p.program))) << what;
}

TEST(schedsim_e2e, plain_batches_are_reported_as_their_schedulers_report_them)
{
    // Arrivals close together and far apart, bursts of 0 among them, and
    // ties of every kind: many processes at an instant, equal bursts and
    // priorities.
    const std::vector<std::vector<std::string>> draws = {
        {"-n", "30", "-a", "uniform:20", "-z"},
        {"-n", "12", "-a", "zero", "-b", "uniform:1-3"},
        {"-n", "60", "-a", "poisson:3", "-b", "exponential:4"},
        {"-n", "25", "-l", "0.9", "-b", "uniform:0-12", "-z"},
        {"-n", "1"},
        {"-n", "0"},
    };
    // One seed, as every program runs under valgrind in CI (three took six
    // minutes there): the unit tests compare thousands of batches in memory.
    for (int seed = 1; seed <= 1; ++seed) {
        for (const auto& draw : draws) {
            for (const bool triples : {false, true}) {
                std::vector<std::string> args = draw;
                args.insert(args.end(), {"-s", std::to_string(seed)});
                if (triples)
                    args.insert(args.end(), {"-p", "0-3"});
                const auto batch = testing_child::run(BATCHGEN_PATH, "", {.arguments = args});
                ASSERT_EQ(batch.status, 0) << batch.err;
                for (const pairing& p : pairings)
                    if (p.triples == triples)
                        expect_same(p, batch.out, name_of(p.program) + " seed " + std::to_string(seed));
            }
        }
    }
}

TEST(schedsim_e2e, rejected_batches_are_rejected_as_their_schedulers_reject_them)
{
    const std::vector<std::string> inputs = {
        "",
        "2\n0 3\n",
        "2\n0 3\n1 -4\n",
        "x\n",
        "1\n0 99999999999\n",
        "3\n0 2147483647\n0 1\n5 2\n",
        "2\n0 1 2\n1 x 3\n",
    };
    for (const std::string& input : inputs)
        for (const pairing& p : pairings)
            expect_same(p, input, name_of(p.program) + " on \"" + input + "\"");
}

// The job list of schedsim(1), from a FILE, with the story on stderr and
// the events in a file of their own.
TEST(schedsim_e2e, a_job_list_tells_its_story_and_its_events)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "schedsim_e2e";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "jobs.txt") << "job 0 cpu 3 io 2 cpu 1\njob 1 cpu 2\n";
    const auto got = testing_child::run(
        SCHEDSIM_PATH, "",
        {.arguments = {"-a", "fcfs", "-j", "--explain", "--events=events.tsv", "jobs.txt"}, .directory = dir});
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(got.out,
              "ID\tAT\tBT\tIO\tPR\tET\tTAT\tWT\tIOW\n"
              "0\t0\t4\t2\t0\t6\t6\t0\t0\n"
              "1\t1\t2\t0\t0\t5\t4\t2\t0\n"
              "avg:\t\t\t\t\t\t5\t1\t0\n"
              "slices:\n"
              "ID\tSTART\tEND\tCPU\tKIND\n"
              "0\t0\t3\t0\trun\n"
              "1\t3\t5\t0\trun\n"
              "0\t3\t5\t-\tio\n"
              "0\t5\t6\t0\trun\n"
              "processors:\n"
              "CPU\tBUSY\tSWITCH\tIDLE\n"
              "0\t6\t0\t0\n");
    EXPECT_EQ(got.err,
              "t=0  P0 arrives, burst 3\n"
              "t=0  ready: P0 (burst 3)  -> P0 runs: the first in the queue\n"
              "t=1  P1 arrives, burst 2\n"
              "t=3  P0 ends its burst and leaves for I/O of 2\n"
              "t=3  ready: P1 (burst 2)  -> P1 runs: the first in the queue\n"
              "t=5  P1 completes\n"
              "t=5  P0 is back from I/O, burst 1\n"
              "t=5  ready: P0 (burst 1)  -> P0 runs: the first in the queue\n"
              "t=6  P0 completes\n");
    std::ifstream events(dir / "events.tsv");
    std::stringstream text;
    text << events.rdbuf();
    EXPECT_EQ(text.str(),
              "schedsim-events\t1\n"
              "TIME\tEVENT\tCPU\tID\tVALUE\tOTHER\tREADY\n"
              "0\tarrive\t-\t0\t3\t-\t-\n"
              "0\tdispatch\t0\t0\t3\t-\t0\n"
              "1\tarrive\t-\t1\t2\t-\t-\n"
              "3\tburst-end\t0\t0\t2\t-\t-\n"
              "3\tdispatch\t0\t1\t2\t-\t1\n"
              "5\tcomplete\t0\t1\t0\t-\t-\n"
              "5\tio-back\t-\t0\t1\t-\t-\n"
              "5\tdispatch\t0\t0\t1\t-\t0\n"
              "6\tcomplete\t0\t0\t0\t-\t-\n");
    std::filesystem::remove_all(dir);
}

// Round robin lists the processes of the last dispatch again, those that
// ran with less left: each is told with its burst as it stands now.
TEST(schedsim_e2e, the_story_lists_a_process_again_with_its_burst_left)
{
    const auto got =
        testing_child::run(SCHEDSIM_PATH, "3\n0 5\n0 5\n0 5\n", {.arguments = {"-a", "rr", "-q", "2", "--explain"}});
    EXPECT_EQ(got.status, 0) << got.err;
    const std::string expected =
        "t=0  ready: P0 (burst 5), P1 (burst 5), P2 (burst 5)  -> P0 runs: the head of the queue\n"
        "t=2  P0's quantum ends, 3 left: back to the queue\n"
        "t=2  ready: P1 (burst 5), P2 (burst 5), P0 (burst 3)  -> P1 runs: the head of the queue\n"
        "t=4  P1's quantum ends, 3 left: back to the queue\n"
        "t=4  ready: P2 (burst 5), P0 (burst 3), P1 (burst 3)  -> P2 runs: the head of the queue\n"
        "t=6  P2's quantum ends, 3 left: back to the queue\n"
        "t=6  ready: P0 (burst 3), P1 (burst 3), P2 (burst 3)  -> P0 runs: the head of the queue\n"
        "t=8  P0's quantum ends, 1 left: back to the queue\n"
        "t=8  ready: P1 (burst 3), P2 (burst 3), P0 (burst 1)  -> P1 runs: the head of the queue\n";
    EXPECT_EQ(got.err.substr(got.err.find("t=0  ready"), expected.size()), expected);
}

// The table's run holds the slices in a temporary file in $TMPDIR while
// the table is written; where none can be made or written, a run of the
// slices' own writes them. The report is the same in every case, and no
// file is left behind. A batch of few processes with long bursts has many
// slices a process: more than fit in memory, and in the larger cases more
// than the file's buffer holds, so that a failing write comes in the run
// and not only at its end. Round robin's slices on a batch take a run of
// their own in every case; mlfq's are held as the extended slices are.
TEST(schedsim_e2e, the_slices_are_the_same_with_a_temporary_file_and_without)
{
    const auto long_bursts = [](int burst) {
        return "3\n0 " + std::to_string(burst) + "\n1 " + std::to_string(burst) + "\n2 " + std::to_string(burst) + "\n";
    };
    struct report_case {
        const char* what;
        std::vector<std::string> arguments;
        std::string input;
        std::string want; // the scheduler's report, or "" for the run without a file
    };
    const std::vector<std::string> rr_1 = {"-q", "1"};
    const std::vector<report_case> cases = {
        {"rr -q 1, bursts of 3000", {"-a", "rr", "-q", "1"}, long_bursts(3000), ""},
        {"mlfq --quanta=1, bursts of 3000", {"-a", "mlfq", "--quanta=1"}, long_bursts(3000), ""},
        {"mlfq --quanta=1, bursts of 10000", {"-a", "mlfq", "--quanta=1"}, long_bursts(10000), ""},
        {"rr -q 1 -j --cpus=2 --switch=1, small",
         {"-a", "rr", "-q", "1", "-j", "--cpus=2", "--switch=1"},
         "job 0 cpu 300 io 5 cpu 200\njob 1 cpu 400\njob 2 cpu 100 io 50 cpu 300\n",
         ""},
        {"rr -q 1 -j --cpus=2 --switch=1, large",
         {"-a", "rr", "-q", "1", "-j", "--cpus=2", "--switch=1"},
         "job 0 cpu 6000 io 5 cpu 2000\njob 1 cpu 8000\njob 2 cpu 1000 io 50 cpu 7000\n",
         ""},
    };
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "schedsim_e2e_spool";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    struct environment {
        const char* what;
        testing_child::options how;
    };
    // Files past 4 KiB are refused, or end the program: more than the
    // file's buffer writes at once, less than a memory checker's files
    // take. Such a checker keeps those files in TMPDIR too, and cannot
    // start without it.
    const environment without_a_file = {"a write to a file past 4 KiB a signal that ends the program",
                                        {.file_size = 4096, .environment = {{"TMPDIR", dir.string()}}}};
    std::vector<environment> environments = {
        {"a temporary file", {.environment = {{"TMPDIR", dir.string()}}}},
        {"every write to the file past 4 KiB failing",
         {.file_size = 4096, .file_size_signal_ignored = true, .environment = {{"TMPDIR", dir.string()}}}},
        without_a_file,
    };
    if (std::getenv("TEST_WRAPPER") == nullptr)
        environments.push_back(
            {"TMPDIR a missing directory", {.environment = {{"TMPDIR", (dir / "missing").string()}}}});
    for (report_case c : cases) {
        if (c.arguments[1] == "rr" && c.arguments.size() == 4) {
            const auto scheduler = testing_child::run(ROUNDROBIN_PATH, c.input, {.arguments = rr_1});
            ASSERT_EQ(scheduler.status, 0) << scheduler.err;
            c.want = scheduler.out;
        } else {
            testing_child::options alone = without_a_file.how;
            alone.arguments = c.arguments;
            const auto two_runs = testing_child::run(SCHEDSIM_PATH, c.input, alone);
            ASSERT_EQ(two_runs.status, 0) << two_runs.err;
            c.want = two_runs.out;
        }
        for (const environment& e : environments) {
            testing_child::options how = e.how;
            how.arguments = c.arguments;
            const auto got = testing_child::run(SCHEDSIM_PATH, c.input, how);
            EXPECT_EQ(got.status, 0) << c.what << ", " << e.what;
            EXPECT_EQ(got.err, "") << c.what << ", " << e.what;
            EXPECT_TRUE(got.out == c.want)
                << c.what << ", " << e.what << ": " << got.out.size() << " bytes, want " << c.want.size();
            EXPECT_TRUE(std::filesystem::is_empty(dir)) << c.what << ", " << e.what;
        }
    }
    std::filesystem::remove_all(dir);
}

// A lottery with no seed draws from one it prints; given it, the run is
// the same, and prints none.
TEST(schedsim_e2e, a_lottery_prints_the_seed_it_draws_from)
{
    const std::string jobs = "job 0 cpu 9 tickets 3\njob 1 cpu 9 tickets 5\njob 2 cpu 9 tickets 2\n";
    const auto drawn = testing_child::run(SCHEDSIM_PATH, jobs, {.arguments = {"-a", "lottery", "-j"}});
    ASSERT_EQ(drawn.status, 0);
    ASSERT_TRUE(drawn.err.starts_with("schedsim: seed ") && drawn.err.ends_with("\n")) << drawn.err;
    const std::string seed = drawn.err.substr(15, drawn.err.size() - 16);
    const auto again = testing_child::run(SCHEDSIM_PATH, jobs, {.arguments = {"-a", "lottery", "-j", "-s", seed}});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(again.out, drawn.out);
}

// The story's ready list: beside each burst, the figure the policy's rule
// compares; and a turn's end, named as the policy names its turns. A burst of 0 has no ratio; a lottery's ranges run on
// across the blocks of ids the draw searches (P255 and P256 lie on either side), and a draw finds the first process of
// a block.
TEST(schedsim_e2e, the_story_shows_what_each_rule_compares)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "schedsim_e2e_figures";
    std::filesystem::create_directories(dir);
    std::string jobs;
    for (int id = 0; id < 250; ++id)
        jobs += "job 100 cpu 1\n";
    for (int id = 250; id < 260; ++id)
        jobs += "job 0 cpu 5 tickets " + std::to_string(id - 249) + "\n";
    std::ofstream(dir / "blocks.txt") << jobs;
    std::ofstream(dir / "draws.txt") << "54\n21\n";
    const std::string ranges = "t=1  ready: P250 (burst 5, tickets 0-0), P251 (burst 5, tickets 1-2), "
                               "P252 (burst 5, tickets 3-5), P253 (burst 5, tickets 6-9), "
                               "P254 (burst 5, tickets 10-14), P255 (burst 5, tickets 15-20), "
                               "P256 (burst 5, tickets 21-27), P257 (burst 5, tickets 28-35), ... (10 in all)";
    const struct {
        std::vector<std::string> arguments;
        std::string input;
        std::vector<std::string> lines;
    } cases[] = {
        {{"-a", "hrrn"},
         "3\n0 2\n0 0\n1 3\n",
         {"t=0  ready: P1 (burst 0, no ratio), P0 (burst 2, ratio 2/2)  -> P1 runs:",
          "t=2  ready: P2 (burst 3, ratio 4/3)  -> P2 runs:"}},
        {{"-a", "priority", "--aging=2"},
         "3\n0 3 4\n0 3 1\n0 3 3\n",
         {"t=0  ready: P1 (burst 3, aged 1), P2 (burst 3, aged 3), P0 (burst 3, aged 4)  -> P1 runs:",
          "t=3  ready: P2 (burst 3, aged 2), P0 (burst 3, aged 3)  -> P2 runs:"}},
        {{"-a", "stride", "-j"},
         "job 0 cpu 2 tickets 5000\njob 0 cpu 2 tickets 2500\n",
         {"t=0  ready: P0 (burst 2, pass 0), P1 (burst 2, pass 0)  -> P0 runs:",
          "t=1  ready: P1 (burst 2, pass 0), P0 (burst 1, pass 2)  -> P1 runs:"}},
        {{"-a", "lottery", "-j", "--random=draws.txt", "blocks.txt"},
         "",
         {"(10 in all)  -> P259 runs: draw 54, ticket 54 of 0-54\n", ranges + "  -> P256 runs: draw 21, ticket 21"}},
        {{"-a", "mlfq", "--quanta=2,4", "-j"},
         "job 0 cpu 5\njob 1 cpu 1\n",
         {"t=2  P0's quantum ends, 3 left: back to the queue\n",
          "t=2  ready: P1 (burst 1, level 0), P0 (burst 3, level 1)  -> P1 runs:"}},
        {{"-a", "fair", "--latency=4", "--granularity=1", "-j"},
         "job 0 cpu 4\njob 0 cpu 4 nice 5\n",
         {"t=0  ready: P0 (burst 4, virtual runtime 0), P1 (burst 4, virtual runtime 0)  -> P0 runs:",
          "t=3  P0's slice ends, 1 left: back to the queue\n"}},
        {{"-a", "rr", "-q", "2", "--cpus=2", "-j"},
         "job 0 cpu 5\njob 0 cpu 1\n",
         {"t=2  P0's quantum ends on CPU 0, 3 left: none ready, it goes on\n"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.emplace_back("--explain");
        const auto got = testing_child::run(SCHEDSIM_PATH, c.input, {.arguments = arguments, .directory = dir});
        for (const std::string& line : c.lines)
            EXPECT_NE(got.err.find(line), std::string::npos) << c.arguments[1] << ": " << line << "\n" << got.err;
    }
    std::filesystem::remove_all(dir);
}

TEST(schedsim_e2e, usage_errors_and_job_list_faults)
{
    struct fault {
        std::vector<std::string> arguments;
        std::string input;
        int status;
        std::string first_line;
    };
    const std::vector<fault> faults = {
        {{}, "", 2, "schedsim: no policy: -a POLICY is needed"},
        {{"-a", "random"},
         "",
         2,
         "schedsim: --policy: \"random\" is not fcfs, sjf, srtf, rr, priority, hrrn, stride, lottery, mlfq or fair"},
        {{"-a", "rr", "--aging=4"}, "", 2, "schedsim: --aging: only for priority"},
        {{"-a", "rr", "--quanta=2"},
         "",
         2,
         "schedsim: --levels, --quanta, --allotments, --boost and --io-resets: only for mlfq"},
        {{"-a", "fair", "--io-resets"},
         "",
         2,
         "schedsim: --levels, --quanta, --allotments, --boost and --io-resets: only for mlfq"},
        {{"-a", "mlfq", "--quanta=2,x"},
         "",
         2,
         "schedsim: --quanta: \"x\" in \"2,x\" is not a number from 1 to 2147483647"},
        {{"-a", "mlfq", "--allotments=2,,3"},
         "",
         2,
         "schedsim: --allotments: \"\" in \"2,,3\" is not a number from 1 to 2147483647"},
        {{"-a", "mlfq", "--levels=2", "--quanta=1,2,3"}, "", 2, "schedsim: --quanta: 3 quanta for 2 levels"},
        {{"-a", "mlfq", "--quanta=1,2", "--allotments=1,2,3"},
         "",
         2,
         "schedsim: --allotments: 3 allotments for 2 levels"},
        {{"-a", "mlfq", "--levels=65"}, "", 2, "schedsim: --levels: \"65\" is not a number from 1 to 64"},
        {{"-a", "mlfq", "--boost=0"}, "", 2, "schedsim: --boost: \"0\" is not a number from 1 to 2147483647"},
        {{"-a", "mlfq", "--latency=4"}, "", 2, "schedsim: --latency and --granularity: only for fair"},
        {{"-a", "fair", "--granularity=0"}, "", 2, "schedsim: --granularity: \"0\" is not a number from 1 to 1000000"},
        {{"-a", "priority", "--aging=0"}, "", 2, "schedsim: --aging: \"0\" is not a number from 1 to 2147483647"},
        {{"-a", "rr", "-s", "1"}, "", 2, "schedsim: --seed and --random: only for lottery"},
        {{"-a", "lottery", "-s", "-1"},
         "",
         2,
         "schedsim: --seed: \"-1\" is not a number from 0 to 18446744073709551615"},
        {{"-a", "lottery", "-j", "--random=/dev/null"},
         "job 0 cpu 1\n",
         1,
         "schedsim: --random: the draws ran out at draw 1"},
        {{"-a", "rr", "-q", "0"}, "", 2, "schedsim: --quantum: \"0\" is not a number from 1 to 2147483647"},
        {{"-a", "fcfs", "--cpus=0"}, "", 2, "schedsim: --cpus: \"0\" is not a number from 1 to 1024"},
        {{"-a", "fcfs", "--switch=-1"}, "", 2, "schedsim: --switch: \"-1\" is not a number from 0 to 2147483647"},
        {{"-a", "fcfs", "--io-device=two"}, "", 2, "schedsim: --io-device: \"two\" is not unlimited or shared"},
        {{"-a", "fcfs", "--io-return=middle"}, "", 2, "schedsim: --io-return: \"middle\" is not tail or head"},
        {{"-a", "fcfs", "a", "b"}, "", 2, "schedsim: more than one FILE: \"b\""},
        {{"-a", "fcfs", "-j"}, "cpu 3\n", 1, "schedsim: stdin:1: process 0: \"job\" must start it, not \"cpu\""},
        {{"-a", "fcfs", "-j"},
         "job 0 cpu 3 io 2\n",
         1,
         "schedsim: stdin:1: process 0: it ends with an I/O burst; its last burst must be on the CPU"},
        {{"-a", "fcfs", "-j"}, "job 0\n\njob 1 cpu 2", 1, "schedsim: stdin:3: process 0: no CPU burst"},
        {{"-a", "fcfs", "-j"},
         "job 0 cpu 3 cpu 2\n",
         1,
         "schedsim: stdin:1: process 0: an I/O burst must come next, not \"cpu\""},
        {{"-a", "fcfs", "-j"},
         "job 0 cpu 0\n",
         1,
         "schedsim: stdin:1: process 0: cpu burst: 0 is not from 1 to 2147483647"},
        // A number after its keyword, read as most tokens are: not one, none,
        // too large, past a comment that holds a number of its own; a number
        // where a word belongs, too large, or past a comment.
        {{"-a", "fcfs", "-j"}, "job 0 cpu x\n", 1, "schedsim: stdin:1: process 0: cpu burst: \"x\" is not a number"},
        {{"-a", "fcfs", "-j"}, "job 0 cpu", 1, "schedsim: stdin:1: process 0: cpu burst: missing (end of input)"},
        {{"-a", "fcfs", "-j"},
         "job 0 cpu 99999999999\n",
         1,
         "schedsim: stdin:1: process 0: cpu burst: 99999999999 is not from 1 to 2147483647"},
        {{"-a", "fcfs", "-j"},
         "job 0 cpu # 7 a remark\n 0\n",
         1,
         "schedsim: stdin:2: process 0: cpu burst: 0 is not from 1 to 2147483647"},
        {{"-a", "fcfs", "-j"},
         "job 0 cpu 2 99999999999\n",
         1,
         "schedsim: stdin:1: process 0: a number where a word belongs: \"99999999999\""},
        {{"-a", "fcfs", "-j"},
         "job 0 cpu 2 # c\n 3\n",
         1,
         "schedsim: stdin:2: process 0: a number where a word belongs: \"3\""},
        {{"-a", "fcfs", "-j"},
         "job 0 cpu 2 nice 20\n",
         1,
         "schedsim: stdin:1: process 0: nice: 20 is not from -20 to 19"},
        {{"-a", "fcfs", "-j"},
         "job 0 cpu 2\n# job 1 cpu x\njob 1 cpu 1 tickets 0\n",
         1,
         "schedsim: stdin:3: process 1: tickets: 0 is not from 1 to 2147483647"},
        {{"-a", "fcfs", "-j"},
         "job 0 cpu 2 colour 3\n",
         1,
         "schedsim: stdin:1: process 0: \"colour\" is not cpu, io, priority, tickets, nice or job"},
        {{"-a", "fcfs", "-j"},
         "job 0 cpu 2 3\n",
         1,
         "schedsim: stdin:1: process 0: a number where a word belongs: \"3\""},
        {{"-a", "fcfs", "-j"}, "job 2147483647 cpu 1\n", 1, "schedsim: process 0: completion time exceeds 2147483647"},
    };
    for (const fault& f : faults) {
        const auto got = testing_child::run(SCHEDSIM_PATH, f.input, {.arguments = f.arguments});
        EXPECT_EQ(got.status, f.status) << f.first_line;
        EXPECT_EQ(got.err.substr(0, got.err.find('\n')), f.first_line);
        EXPECT_EQ(got.out, "") << f.first_line;
    }
}

} // namespace
