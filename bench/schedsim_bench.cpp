// Times schedsim where it goes past the schedulers, and prints each figure
// beside its target; exits with status 1 when a target is missed.
//
//   schedsim_bench [--size N] [--runs R]
//
// - Job lists of N processes, each three CPU bursts with an I/O burst
//   between each two, under rr -q 10 alone, on 4 and on 64 processors, and
//   with a switch of 1: each within 3 times roundrobin -q 10 on a batch of
//   3N processes, as many bursts to run, at the same load.
// - Their memory: at most 64 bytes a process and 16 a burst.
// - The story: on a job list under fcfs, the time it adds to a run
//   (--story against none) at most the time of the run's report. On a
//   batch, whose story is eight times its report (a dispatch lists eight
//   ready processes), written at least as many bytes a second.
// - The growth: rr -q 10 on job lists and srtf on batches of N/10, N and
//   10N processes (10N only up to ten million), at one load; from one size
//   to the next the time grows at most as n log n.
//
// As in sched_bench, the programs run in turn, forwards and backwards, on
// the processor the benchmark started on, each time the best of its runs
// and each memory figure the peak above what the program takes to start.
// The runs here are long: the job lists and the growth each take half the
// runs asked for, at least one. On a virtual machine a run's time varies
// most with the time it takes to fault in fresh memory (at ten million
// processes up to as long again as the run itself, in one run of two), so
// the best of a few is the figure. Targets hold from a
// million processes up; smaller sizes are only measured.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench_run.h"

namespace {

struct program {
    std::string name;
    std::vector<std::string> command;
    std::string input;
    std::string empty; // an input of no process, to measure start-up
    double best_seconds = 1e30;
    double peak_mib = 0;
    double startup_mib = 0;
};

std::string temporary(const char* suffix)
{
    char path[] = "/tmp/schedsim_bench_XXXXXX";
    const int fd = mkstemp(path);
    close(fd);
    std::remove(path);
    return std::string(path) + suffix;
}

// The arrivals are spread over `span_a_process` time units a process, so
// that the load stays the same at every size.
constexpr long batch_span = 50; // a burst of 50.5 on average: a load of 1
constexpr long jobs_span = 150; // three

// `count` processes arriving uniformly over `span` units, bursts 1 to 100.
void write_batch(const std::string& name, long count, long span)
{
    std::mt19937 random(1);
    std::uniform_int_distribution<long> at(0, span);
    std::uniform_int_distribution<int> bt(1, 100);
    std::ofstream out(name);
    out << count << '\n';
    for (long i = 0; i < count; ++i) {
        const long a = at(random);
        out << a << ' ' << bt(random) << '\n';
    }
}

// A job list of `count` processes over `span` units: CPU, I/O, CPU, I/O,
// CPU, each 1 to 100.
void write_jobs(const std::string& name, long count, long span)
{
    std::mt19937 random(3);
    std::uniform_int_distribution<long> at(0, span);
    std::uniform_int_distribution<int> burst(1, 100);
    std::ofstream out(name);
    for (long i = 0; i < count; ++i) {
        out << "job " << at(random);
        for (const char* kind : {" cpu ", " io ", " cpu ", " io ", " cpu "})
            out << kind << burst(random);
        out << '\n';
    }
}

// Each program's best time and peak, `runs` rounds of all in turn.
void measure(std::vector<program>& programs, int runs)
{
    for (program& p : programs)
        p.startup_mib = bench::run("schedsim_bench", p.command, p.empty, "/dev/null").max_rss_mib;
    for (int i = 0; i < runs; ++i) {
        for (std::size_t turn = 0; turn < programs.size(); ++turn) {
            program& p = programs[i % 2 == 0 ? turn : programs.size() - 1 - turn];
            const bench::measure m = bench::run("schedsim_bench", p.command, p.input, "/dev/null");
            p.best_seconds = std::min(p.best_seconds, m.seconds);
            p.peak_mib = std::max(p.peak_mib, m.max_rss_mib);
        }
    }
}

double bytes_above_startup(const program& p)
{
    return (p.peak_mib - p.startup_mib) * 1048576.0;
}

void print(const std::vector<program>& programs, long count)
{
    for (const program& p : programs)
        std::printf("  %-34s %8.3f s   peak %7.1f MiB, %6.1f bytes a process above start-up\n", p.name.c_str(),
                    p.best_seconds, p.peak_mib, bytes_above_startup(p) / static_cast<double>(count));
}

struct verdicts {
    bool judged; // targets apply
    bool missed = false;

    void line(const std::string& what, double value, const char* unit, double target)
    {
        std::printf("  %-64s %8.3f%s", what.c_str(), value, unit);
        if (judged) {
            const bool met = value <= target;
            std::printf("   target <= %.3f%s: %s", target, unit, met ? "met" : "MISSED");
            missed = missed || !met;
        }
        std::printf("\n");
    }
};

std::vector<std::string> schedsim(std::initializer_list<const char*> words)
{
    std::vector<std::string> command{SCHEDSIM_PATH};
    command.insert(command.end(), words.begin(), words.end());
    return command;
}

// The job lists and the story at `count` processes.
void job_lists(long count, int runs, verdicts& v)
{
    const std::string jobs = temporary(".jobs");
    const std::string bursts = temporary(".batch"); // as many processes as the job list has CPU bursts
    const std::string batch = temporary(".batch");
    const std::string no_jobs = temporary(".nojobs");
    const std::string no_batch = temporary(".nobatch");
    write_jobs(jobs, count, jobs_span * count);
    write_batch(bursts, 3 * count, jobs_span * count);
    write_batch(batch, count, batch_span * count);
    std::ofstream(no_jobs).flush();
    std::ofstream(no_batch) << "0\n";

    enum : std::size_t { roundrobin, rr, rr_4, rr_64, rr_switch, fcfs, fcfs_story, fcfs_jobs, fcfs_jobs_story };
    std::vector<program> programs = {
        {"roundrobin -q 10 (3N processes)", {ROUNDROBIN_PATH, "-q", "10"}, bursts, no_batch},
        {"schedsim rr -q 10 -j", schedsim({"-a", "rr", "-q", "10", "-j"}), jobs, no_jobs},
        {"schedsim rr -q 10 -j --cpus=4", schedsim({"-a", "rr", "-q", "10", "-j", "--cpus=4"}), jobs, no_jobs},
        {"schedsim rr -q 10 -j --cpus=64", schedsim({"-a", "rr", "-q", "10", "-j", "--cpus=64"}), jobs, no_jobs},
        {"schedsim rr -q 10 -j --switch=1", schedsim({"-a", "rr", "-q", "10", "-j", "--switch=1"}), jobs, no_jobs},
        {"schedsim fcfs", schedsim({"-a", "fcfs"}), batch, no_batch},
        {"schedsim fcfs --story", schedsim({"-a", "fcfs", "--story=/dev/null"}), batch, no_batch},
        {"schedsim fcfs -j", schedsim({"-a", "fcfs", "-j"}), jobs, no_jobs},
        {"schedsim fcfs -j --story", schedsim({"-a", "fcfs", "-j", "--story=/dev/null"}), jobs, no_jobs},
    };
    // The sizes of fcfs's report and story of the batch.
    const std::string report = temporary(".report");
    const std::string story = temporary(".story");
    bench::run("schedsim_bench", schedsim({"-a", "fcfs"}), batch, report);
    const std::string story_option = "--story=" + story;
    bench::run("schedsim_bench", schedsim({"-a", "fcfs", story_option.c_str()}), batch, "/dev/null");
    const auto report_mb = static_cast<double>(std::filesystem::file_size(report)) / 1e6;
    const auto story_mb = static_cast<double>(std::filesystem::file_size(story)) / 1e6;
    measure(programs, runs);
    for (const std::string& file : {jobs, bursts, batch, no_jobs, no_batch, report, story})
        std::remove(file.c_str());

    std::printf("job lists: %ld processes over 0..%ld, CPU, I/O, CPU, I/O, CPU bursts of 1..100; a batch of %ld "
                "processes over the same span; best of %d runs\n",
                count, jobs_span * count, 3 * count, runs);
    print(programs, count);
    const auto seconds = [&](std::size_t i) { return programs[i].best_seconds; };
    for (const std::size_t i : {rr, rr_4, rr_64, rr_switch})
        v.line(programs[i].name + " / roundrobin -q 10", seconds(i) / seconds(roundrobin), "", 3);
    const double budget = 64.0 * static_cast<double>(count) + 16.0 * 5.0 * static_cast<double>(count);
    for (const std::size_t i : {rr, rr_4, rr_64, rr_switch, fcfs_jobs})
        v.line(programs[i].name + " memory / 64 a process + 16 a burst", bytes_above_startup(programs[i]) / budget, "",
               1);
    // The story's own time, against the report's; on the batch, its own
    // bytes a second.
    v.line("schedsim fcfs -j: story's time / report's",
           (seconds(fcfs_jobs_story) - seconds(fcfs_jobs)) / seconds(fcfs_jobs), "", 1);
    const double report_rate = report_mb / seconds(fcfs);
    const double story_rate = story_mb / (seconds(fcfs_story) - seconds(fcfs));
    std::printf("  fcfs on the batch: the report %.1f MB at %.0f MB/s, the story %.1f MB at %.0f MB/s\n", report_mb,
                report_rate, story_mb, story_rate);
    v.line("schedsim fcfs: report's bytes a second / story's", report_rate / story_rate, "", 1);
}

// The growth from `count` / 10 to `count` and on to 10 `count`.
void growth(long count, int runs, verdicts& v)
{
    std::vector<long> sizes = {std::max(1L, count / 10), count};
    if (10 * count <= 10'000'000)
        sizes.push_back(10 * count);
    std::vector<program> programs;
    std::vector<std::string> files;
    for (const long n : sizes) {
        const std::string jobs = temporary(".jobs");
        const std::string batch = temporary(".batch");
        const std::string no_jobs = temporary(".nojobs");
        const std::string no_batch = temporary(".nobatch");
        write_jobs(jobs, n, jobs_span * n);
        write_batch(batch, n, batch_span * n);
        std::ofstream(no_jobs).flush();
        std::ofstream(no_batch) << "0\n";
        files.insert(files.end(), {jobs, batch, no_jobs, no_batch});
        programs.push_back(
            {"schedsim rr -q 10 -j, " + std::to_string(n), schedsim({"-a", "rr", "-q", "10", "-j"}), jobs, no_jobs});
        programs.push_back({"schedsim srtf, " + std::to_string(n), schedsim({"-a", "srtf"}), batch, no_batch});
    }
    measure(programs, runs);
    for (const std::string& file : files)
        std::remove(file.c_str());

    std::printf("growth: job lists and batches at the loads above, best of %d runs\n", runs);
    for (const program& p : programs)
        std::printf("  %-34s %8.3f s   peak %7.1f MiB\n", p.name.c_str(), p.best_seconds, p.peak_mib);
    for (std::size_t k = 1; k < sizes.size(); ++k) {
        const double n0 = static_cast<double>(sizes[k - 1]);
        const double n1 = static_cast<double>(sizes[k]);
        const double n_log_n = n1 * std::log(n1) / (n0 * std::log(n0));
        for (std::size_t which = 0; which < 2; ++which) {
            const program& small = programs[2 * (k - 1) + which];
            const program& large = programs[2 * k + which];
            const double ratio = large.best_seconds / small.best_seconds;
            char exponent[32];
            std::snprintf(exponent, sizeof exponent, " (n^%.2f)", std::log(ratio) / std::log(n1 / n0));
            const std::string name = std::string(which == 0 ? "rr -q 10 -j" : "srtf") + " time " +
                std::to_string(sizes[k]) + " / " + std::to_string(sizes[k - 1]) + exponent;
            v.line(name, ratio, "", n_log_n);
            const std::string memory =
                std::string(which == 0 ? "rr -q 10 -j" : "srtf") + " memory a process at " + std::to_string(sizes[k]);
            const double per_process = (large.peak_mib - large.startup_mib) * 1048576.0 / n1;
            v.line(memory, per_process, " B", which == 0 ? 64 + 16 * 5 : 64 + 16);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    const bench::options options = bench::options_of("schedsim_bench", argc, argv);
    const bool pinned = bench::pin_to_this_processor();
    std::printf("schedsim_bench%s, stdout to /dev/null\n", pinned ? " on one processor" : "");
    verdicts v{options.count >= 1'000'000};
    std::printf("%s\n", v.judged ? "targets:" : "figures (targets hold from 1000000 processes up):");
    job_lists(options.count, std::max(1, options.runs / 2), v);
    growth(options.count, std::max(1, options.runs / 2), v);
    return v.missed ? 1 : 0;
}
