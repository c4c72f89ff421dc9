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
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench_run.h"

namespace {

// A kind of batch, and batchgen's time at most this fraction of fcfs's on
// the batch it made.
struct kind {
    std::vector<std::string> options;
    double target;
};

} // namespace

int main(int argc, char** argv)
{
    const bench::options options = bench::options_of("batchgen_bench", argc, argv);
    const long count = options.count;
    const int runs = options.runs;
    const bool pinned = bench::pin_to_this_processor();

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
        bench::run("batchgen_bench", command, "", batch);
        double generating = 1e30;
        double scheduling = 1e30;
        for (int i = 0; i < runs; ++i) {
            generating = std::min(generating, bench::run("batchgen_bench", command, "", "/dev/null").seconds);
            scheduling = std::min(scheduling, bench::run("batchgen_bench", {FCFS_PATH}, batch, "/dev/null").seconds);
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
