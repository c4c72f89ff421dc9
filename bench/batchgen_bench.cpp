// Times batchgen making a batch against fcfs scheduling that same batch,
// for a few kinds of batch, and prints each ratio beside its target; exits
// with status 1 when a target is missed.
//
//   batchgen_bench [--size N] [--runs R]
//
// As in sched_bench, the two programs run in turn on the processor the
// benchmark started on, each time the best of its runs, so that a slow
// spell of the machine falls on both. The target holds from a million
// processes up; smaller batches are only measured.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A kind of batch, and batchgen's time at most this fraction of fcfs's on
// the batch it made.
struct kind {
    std::vector<std::string> options;
    double target;
};

// Runs `command` with stdin from `input` (none when empty) and stdout into
// `output`; returns the seconds it took.
double run(const std::vector<std::string>& command, const std::string& input, const std::string& output)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open(input.empty() ? "/dev/null" : input.c_str(), O_RDONLY);
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        std::vector<char*> argv;
        argv.reserve(command.size() + 1);
        for (const std::string& word : command)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "batchgen_bench: %s failed\n", command[0].c_str());
        std::exit(2);
    }
    return elapsed.count();
}

long number_after(int& i, int argc, char** argv)
{
    if (i + 1 >= argc) {
        std::fprintf(stderr, "batchgen_bench: %s needs a number\n", argv[i]);
        std::exit(2);
    }
    return std::atol(argv[++i]);
}

} // namespace

int main(int argc, char** argv)
{
    long count = 1'000'000;
    int runs = 11;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--size") == 0) {
            count = number_after(i, argc, argv);
        } else if (std::strcmp(argv[i], "--runs") == 0) {
            runs = static_cast<int>(number_after(i, argc, argv));
        } else {
            std::fprintf(stderr, "usage: batchgen_bench [--size N] [--runs R]\n");
            return 2;
        }
    }
    if (count < 1 || count > 2147483647 || runs < 1) {
        std::fprintf(stderr, "batchgen_bench: the size must be from 1 to 2147483647, the runs at least 1\n");
        return 2;
    }
    const int processor = sched_getcpu();
    cpu_set_t only{};
    CPU_ZERO(&only);
    CPU_SET(processor, &only);
    const bool pinned = processor >= 0 && sched_setaffinity(0, sizeof only, &only) == 0;

    // The classroom defaults, well under fcfs's time; then the larger
    // numbers of a study of the policies, whose exponential draws take a
    // logarithm each and the normal ones one a pair, about 15 ns apiece.
    const std::vector<kind> kinds = {
        {{}, 0.5},
        {{"--load=0.9", "--bursts=exponential:40"}, 0.75},
        {{"--arrivals=uniform:50000000", "--bursts=normal:50,20"}, 0.75},
    };
    char path[] = "/tmp/batchgen_bench_XXXXXX";
    close(mkstemp(path));
    const std::string batch = path;

    std::printf("batchgen -n %ld -s 1 against fcfs on its batch; best of %d interleaved runs%s, stdout to /dev/null\n",
                count, runs, pinned ? " on one processor" : "");
    const bool judged = count >= 1'000'000;
    bool missed = false;
    for (const kind& k : kinds) {
        std::vector<std::string> command = {BATCHGEN_PATH, "-n", std::to_string(count), "-s", "1"};
        command.insert(command.end(), k.options.begin(), k.options.end());
        run(command, "", batch);
        double generating = 1e30;
        double scheduling = 1e30;
        for (int i = 0; i < runs; ++i) {
            generating = std::min(generating, run(command, "", "/dev/null"));
            scheduling = std::min(scheduling, run({FCFS_PATH}, batch, "/dev/null"));
        }
        std::string options = "defaults";
        if (!k.options.empty()) {
            options.clear();
            for (const std::string& word : k.options)
                options += (options.empty() ? "" : " ") + word;
        }
        const double ratio = generating / scheduling;
        std::printf("  %-50s batchgen %6.3f s, fcfs %6.3f s, ratio %5.3f", options.c_str(), generating, scheduling,
                    ratio);
        if (judged) {
            std::printf("   target <= %.3f: %s", k.target, ratio <= k.target ? "met" : "MISSED");
            missed = missed || ratio > k.target;
        }
        std::printf("\n");
    }
    std::remove(batch.c_str());
    return missed ? 1 : 0;
}
