// Times fcfs, sjf and the stdio baseline side by side on one batch of a
// million processes and prints the ratios and the peak memory of each.
//
//   sched_bench [processes] [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct measure {
    double seconds;
    double max_rss_mib;
};

struct program {
    const char* name;
    const char* path;
    std::vector<measure> runs;
};

std::string write_batch(int count)
{
    char path[] = "/tmp/sched_bench_XXXXXX";
    const int fd = mkstemp(path);
    close(fd);
    std::mt19937 random(1);
    std::uniform_int_distribution<int> at(0, 50'000'000);
    std::uniform_int_distribution<int> bt(1, 100);
    std::ofstream batch(path);
    batch << count << '\n';
    for (int i = 0; i < count; ++i)
        batch << at(random) << ' ' << bt(random) << '\n';
    return path;
}

// One run with stdin from `input` and stdout into `output`.
measure run(const char* path, const std::string& input, const char* output)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open(input.c_str(), O_RDONLY);
        const int out = open(output, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        execl(path, path, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "sched_bench: %s failed\n", path);
        std::exit(1);
    }
    return {elapsed.count(), static_cast<double>(usage.ru_maxrss) / 1024.0};
}

double best_seconds(const program& p)
{
    double best = p.runs.front().seconds;
    for (const measure& m : p.runs)
        best = std::min(best, m.seconds);
    return best;
}

double peak_mib(const program& p)
{
    double peak = 0;
    for (const measure& m : p.runs)
        peak = std::max(peak, m.max_rss_mib);
    return peak;
}

bool same_file(const std::string& a, const std::string& b)
{
    std::ifstream fa(a, std::ios::binary);
    std::ifstream fb(b, std::ios::binary);
    return std::equal(std::istreambuf_iterator<char>(fa), {}, std::istreambuf_iterator<char>(fb), {});
}

const char* verdict(bool met)
{
    return met ? "met" : "MISSED";
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 1'000'000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 11;
    const std::string batch = write_batch(count);

    // The baseline's table is the reference for fcfs's.
    const std::string reference = batch + ".baseline";
    const std::string ours = batch + ".fcfs";
    run(BASELINE_PATH, batch, reference.c_str());
    run(FCFS_PATH, batch, ours.c_str());
    const bool fcfs_agrees = same_file(reference, ours);

    std::vector<program> programs = {{"baseline", BASELINE_PATH, {}}, {"fcfs", FCFS_PATH, {}}, {"sjf", SJF_PATH, {}}};
    for (int i = 0; i < runs; ++i)
        for (program& p : programs)
            p.runs.push_back(run(p.path, batch, "/dev/null"));
    std::remove(batch.c_str());
    std::remove(reference.c_str());
    std::remove(ours.c_str());

    std::printf("batch: %d processes, arrivals 0..50000000, bursts 1..100; best of %d runs, stdout to /dev/null\n",
                count, runs);
    for (const program& p : programs)
        std::printf("  %-8s %8.3f s   max RSS %6.1f MiB\n", p.name, best_seconds(p), peak_mib(p));
    const double fcfs_ratio = best_seconds(programs[1]) / best_seconds(programs[0]);
    const double sjf_ratio = best_seconds(programs[2]) / best_seconds(programs[1]);
    const double peak = std::max(peak_mib(programs[1]), peak_mib(programs[2]));
    std::printf("fcfs / baseline  %5.2f   (at most 0.30: %s)\n", fcfs_ratio, verdict(fcfs_ratio <= 0.3));
    std::printf("sjf / fcfs       %5.2f   (at most 1.30: %s)\n", sjf_ratio, verdict(sjf_ratio <= 1.3));
    std::printf("peak memory      %5.1f MiB (at most 48 MiB: %s)\n", peak, verdict(peak <= 48));
    std::printf("fcfs output equals the baseline's: %s\n", fcfs_agrees ? "yes" : "NO");
    return 0;
}
