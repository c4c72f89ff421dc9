// Times fcfs, sjf, srtf, roundrobin, priority and gantt against the stdio
// baseline, and schedsim under each policy against its scheduler, on one batch (priority on the same batch with a
// priority drawn for each process) and prints each figure beside its target; exits with status 1 when a target is
// missed.
//
//   sched_bench [--size N] [--runs R]
//
// The programs run in turn, one run of each after another, so that a slow
// spell of the machine falls on all of them, and all on the one processor
// the benchmark started on, since processors of a shared machine differ in
// speed. The rounds go forwards and backwards in turn, so that no program
// always follows the same one: a virtual machine may take back the memory
// a process freed a few seconds after, and a program that always started
// after the baseline's long run would alone pay to fault it in again.
// Each time is the best of its runs, and each memory figure the peak above
// what the program takes to start. Targets hold from a million processes
// up; smaller batches are only measured.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "bench_run.h"

namespace {

struct program {
    const char* name;
    std::vector<std::string> command; // run on the batch
    bool triples; // on the batch with priorities
    std::vector<std::string> starting; // run on an empty batch, to measure start-up
    double best_seconds = 1e30;
    double peak_mib = 0;
    double startup_mib = 0; // on an empty batch
};

std::string temporary(const char* suffix)
{
    char path[] = "/tmp/sched_bench_XXXXXX";
    const int fd = mkstemp(path);
    close(fd);
    std::remove(path);
    return std::string(path) + suffix;
}

// The pairs, and the same pairs with a priority after each.
void write_batches(const std::string& pairs, const std::string& triples, long count)
{
    std::mt19937 random(1);
    std::uniform_int_distribution<int> at(0, 50'000'000);
    std::uniform_int_distribution<int> bt(1, 100);
    std::mt19937 drawn(2);
    std::uniform_int_distribution<int> pr(0, 99);
    std::ofstream batch(pairs);
    std::ofstream with_priorities(triples);
    batch << count << '\n';
    with_priorities << count << '\n';
    for (long i = 0; i < count; ++i) {
        const int a = at(random);
        const int b = bt(random);
        batch << a << ' ' << b << '\n';
        with_priorities << a << ' ' << b << ' ' << pr(drawn) << '\n';
    }
}

// A job list for schedsim -j on the batch's arrivals: three CPU bursts of
// 1 to 100 a process, an I/O burst of 1 to 100 between each two.
void write_job_list(const std::string& path, long count)
{
    std::mt19937 random(1);
    std::uniform_int_distribution<int> at(0, 50'000'000);
    std::uniform_int_distribution<int> burst(1, 100);
    std::ofstream jobs(path);
    for (long i = 0; i < count; ++i) {
        jobs << "job " << at(random) << " cpu " << burst(random);
        for (int more = 0; more < 2; ++more)
            jobs << " io " << burst(random) << " cpu " << burst(random);
        jobs << '\n';
    }
}

bool same_file(const std::string& a, const std::string& b)
{
    std::ifstream fa(a, std::ios::binary);
    std::ifstream fb(b, std::ios::binary);
    return std::equal(std::istreambuf_iterator<char>(fa), {}, std::istreambuf_iterator<char>(fb), {});
}

struct verdicts {
    bool judged; // targets apply
    bool missed = false;

    // A figure that must be at most `target`, or with `at_least`, at
    // least it.
    void line(const char* what, double value, const char* unit, double target, bool at_least = false)
    {
        const bool met = at_least ? value >= target : value <= target;
        std::printf("  %-42s %8.3f%s", what, value, unit);
        if (judged) {
            std::printf("   target %s %.3f%s: %s", at_least ? ">=" : "<=", target, unit, met ? "met" : "MISSED");
            missed = missed || !met;
        }
        std::printf("\n");
    }
};

} // namespace

int main(int argc, char** argv)
{
    const bench::options options = bench::options_of("sched_bench", argc, argv);
    const long count = options.count;
    const int runs = options.runs;
    // The children inherit the processor.
    const bool pinned = bench::pin_to_this_processor();

    const std::string batch = temporary(".batch");
    const std::string triples = temporary(".triples");
    const std::string empty = temporary(".empty");
    const std::string reference = temporary(".baseline");
    const std::string report = temporary(".fcfs");
    const std::string srtf_report = temporary(".srtf");
    const std::string roundrobin_report = temporary(".roundrobin");
    const std::string priority_report = temporary(".priority");
    const std::string jobs = temporary(".jobs");
    const std::string extended_report = temporary(".extended");
    write_batches(batch, triples, count);
    write_job_list(jobs, count);
    std::ofstream(empty) << "0\n";

    // The baseline's table is the reference for fcfs's; gantt reads fcfs's.
    bench::run("sched_bench", {BASELINE_PATH}, batch, reference);
    bench::run("sched_bench", {FCFS_PATH}, batch, report);
    const bool fcfs_agrees = same_file(reference, report);
    bench::run("sched_bench", {SRTF_PATH}, batch, srtf_report);
    bench::run("sched_bench", {ROUNDROBIN_PATH, "-q", "10"}, batch, roundrobin_report);
    bench::run("sched_bench", {PRIORITY_PATH, "-p"}, triples, priority_report);
    // schedsim's extended report, a lane a processor and the I/O: its
    // writer measured once, here.
    const bench::measure extended_writer =
        bench::run("sched_bench", {SCHEDSIM_PATH, "-a", "rr", "-q", "10", "--cpus=4", "-j", jobs}, "", extended_report);

    // The places in `programs` that the targets name.
    enum : std::size_t {
        baseline,
        fcfs,
        sjf,
        gantt,
        gantt_svg,
        srtf,
        roundrobin,
        priority,
        priority_p,
        gantt_srtf,
        gantt_roundrobin,
        gantt_priority_p,
        schedsim_fcfs,
        schedsim_sjf,
        schedsim_srtf,
        schedsim_roundrobin,
        schedsim_priority,
        schedsim_priority_p,
        schedsim_hrrn,
        schedsim_aging,
        schedsim_aging_p,
        schedsim_stride,
        schedsim_lottery,
        schedsim_mlfq,
        schedsim_fair,
        schedsim_fair_10,
        gantt_extended
    };
    std::vector<program> programs = {
        {"baseline", {BASELINE_PATH}, false, {BASELINE_PATH}},
        {"fcfs", {FCFS_PATH}, false, {FCFS_PATH}},
        {"sjf", {SJF_PATH}, false, {SJF_PATH}},
        {"gantt", {GANTT_PATH, report}, false, {GANTT_PATH, "--version"}},
        {"gantt --svg", {GANTT_PATH, "--svg", report}, false, {GANTT_PATH, "--version"}},
        {"srtf", {SRTF_PATH}, false, {SRTF_PATH}},
        {"roundrobin -q 10", {ROUNDROBIN_PATH, "-q", "10"}, false, {ROUNDROBIN_PATH, "-q", "10"}},
        {"priority", {PRIORITY_PATH}, true, {PRIORITY_PATH}},
        {"priority -p", {PRIORITY_PATH, "-p"}, true, {PRIORITY_PATH, "-p"}},
        // gantt on the reports of srtf, roundrobin and priority -p, each
        // written before the rounds, as fcfs's is.
        {"gantt srtf", {GANTT_PATH, srtf_report}, false, {GANTT_PATH, "--version"}},
        {"gantt roundrobin", {GANTT_PATH, roundrobin_report}, false, {GANTT_PATH, "--version"}},
        {"gantt priority -p", {GANTT_PATH, priority_report}, false, {GANTT_PATH, "--version"}},
        // schedsim on the same batches, a policy each.
        {"schedsim fcfs", {SCHEDSIM_PATH, "-a", "fcfs"}, false, {SCHEDSIM_PATH, "-a", "fcfs"}},
        {"schedsim sjf", {SCHEDSIM_PATH, "-a", "sjf"}, false, {SCHEDSIM_PATH, "-a", "sjf"}},
        {"schedsim srtf", {SCHEDSIM_PATH, "-a", "srtf"}, false, {SCHEDSIM_PATH, "-a", "srtf"}},
        {"schedsim rr -q 10", {SCHEDSIM_PATH, "-a", "rr", "-q", "10"}, false, {SCHEDSIM_PATH, "-a", "rr"}},
        {"schedsim priority", {SCHEDSIM_PATH, "-a", "priority"}, true, {SCHEDSIM_PATH, "-a", "priority"}},
        {"schedsim priority -p", {SCHEDSIM_PATH, "-a", "priority", "-p"}, true, {SCHEDSIM_PATH, "-a", "priority"}},
        // The policies of their own, each against roundrobin -q 10.
        {"schedsim hrrn", {SCHEDSIM_PATH, "-a", "hrrn"}, false, {SCHEDSIM_PATH, "-a", "hrrn"}},
        {"schedsim priority --aging 100",
         {SCHEDSIM_PATH, "-a", "priority", "--aging=100"},
         true,
         {SCHEDSIM_PATH, "-a", "priority", "--aging=100"}},
        {"schedsim priority -p --aging 100",
         {SCHEDSIM_PATH, "-a", "priority", "-p", "--aging=100"},
         true,
         {SCHEDSIM_PATH, "-a", "priority", "-p", "--aging=100"}},
        {"schedsim stride -q 10", {SCHEDSIM_PATH, "-a", "stride", "-q", "10"}, false, {SCHEDSIM_PATH, "-a", "stride"}},
        {"schedsim lottery -q 10",
         {SCHEDSIM_PATH, "-a", "lottery", "-q", "10", "-s", "1"},
         false,
         {SCHEDSIM_PATH, "-a", "lottery", "-s", "1"}},
        {"schedsim mlfq --quanta=10,20,40",
         {SCHEDSIM_PATH, "-a", "mlfq", "--quanta=10,20,40"},
         false,
         {SCHEDSIM_PATH, "-a", "mlfq"}},
        // fair at its defaults, and with slices of 10 at the least, as
        // roundrobin -q 10's quanta are.
        {"schedsim fair", {SCHEDSIM_PATH, "-a", "fair"}, false, {SCHEDSIM_PATH, "-a", "fair"}},
        {"schedsim fair --granularity=10",
         {SCHEDSIM_PATH, "-a", "fair", "--latency=40", "--granularity=10"},
         false,
         {SCHEDSIM_PATH, "-a", "fair"}},
        {"gantt schedsim rr --cpus 4 with I/O", {GANTT_PATH, extended_report}, false, {GANTT_PATH, "--version"}},
    };
    static_assert(schedsim_fair_10 == 25 && gantt_extended == 26);
    for (program& p : programs)
        p.startup_mib = bench::run("sched_bench", p.starting, empty, "/dev/null").max_rss_mib;
    for (int i = 0; i < runs; ++i) {
        for (std::size_t turn = 0; turn < programs.size(); ++turn) {
            program& p = programs[i % 2 == 0 ? turn : programs.size() - 1 - turn];
            const bench::measure m = bench::run("sched_bench", p.command, p.triples ? triples : batch, "/dev/null");
            p.best_seconds = std::min(p.best_seconds, m.seconds);
            p.peak_mib = std::max(p.peak_mib, m.max_rss_mib);
        }
    }
    const auto megabytes = [](const std::string& file) {
        return static_cast<double>(std::filesystem::file_size(file)) / 1e6;
    };
    const double report_mb = megabytes(report);
    const double srtf_mb = megabytes(srtf_report);
    const double roundrobin_mb = megabytes(roundrobin_report);
    const double priority_mb = megabytes(priority_report);
    const double extended_mb = megabytes(extended_report);
    for (const std::string& file : {batch, triples, empty, reference, report, srtf_report, roundrobin_report,
                                    priority_report, jobs, extended_report})
        std::remove(file.c_str());

    std::printf("batch: %ld processes, arrivals 0..50000000, bursts 1..100, priorities 0..99; best of %d interleaved "
                "runs%s, stdout to /dev/null\n",
                count, runs, pinned ? " on one processor" : "");
    const auto bytes_a_process = [count](const program& p) {
        return (p.peak_mib - p.startup_mib) * 1048576.0 / static_cast<double>(count);
    };
    for (const program& p : programs)
        std::printf("  %-16s %8.3f s   peak %6.1f MiB, %5.1f bytes a process above start-up\n", p.name, p.best_seconds,
                    p.peak_mib, bytes_a_process(p));

    const auto seconds = [&](std::size_t i) { return programs[i].best_seconds; };
    const auto bytes_each = [&](std::size_t i) { return bytes_a_process(programs[i]); };
    verdicts v{count >= 1'000'000};
    std::printf("%s\n", v.judged ? "targets:" : "figures (targets hold from 1000000 processes up):");
    v.line("fcfs / baseline", seconds(fcfs) / seconds(baseline), "", 0.12);
    v.line("sjf / baseline", seconds(sjf) / seconds(baseline), "", 0.16);
    v.line("fcfs memory a process", bytes_each(fcfs), " B", 32);
    v.line("sjf memory a process", bytes_each(sjf), " B", 32);
    // gantt reads a report nearly three times the size of the batch, and
    // is held to fcfs's own budget for it.
    v.line("gantt / baseline", seconds(gantt) / seconds(baseline), "", 0.12);
    v.line("gantt --svg / baseline", seconds(gantt_svg) / seconds(baseline), "", 0.12);
    v.line("gantt peak / fcfs peak", programs[gantt].peak_mib / programs[fcfs].peak_mib, "", 2);
    v.line("gantt --svg peak / fcfs peak", programs[gantt_svg].peak_mib / programs[fcfs].peak_mib, "", 2);
    // The preemptive schedules and priority: their time against sjf's,
    // roundrobin's with its millions of slices against the baseline's, and
    // their memory, which grows with the processes and not the slices.
    v.line("srtf / sjf", seconds(srtf) / seconds(sjf), "", 2);
    v.line("priority / sjf", seconds(priority) / seconds(sjf), "", 2);
    v.line("priority -p / sjf", seconds(priority_p) / seconds(sjf), "", 1.8);
    v.line("roundrobin -q 10 / baseline", seconds(roundrobin) / seconds(baseline), "", 0.5);
    v.line("srtf memory a process", bytes_each(srtf), " B", 40);
    v.line("roundrobin memory a process", bytes_each(roundrobin), " B", 40);
    v.line("priority memory a process", bytes_each(priority), " B", 40);
    v.line("priority -p memory a process", bytes_each(priority_p), " B", 40);
    // gantt on every report: its time within 0.8 of the scheduler's that
    // wrote it, and on the reports with slices, at least the megabytes a
    // second it reads of fcfs's, so that its budget follows the report's
    // size; and twice the peak of the writer.
    const double fcfs_rate = report_mb / seconds(gantt);
    std::printf("  reports: fcfs %.1f MB, srtf %.1f MB, roundrobin -q 10 %.1f MB, priority -p %.1f MB; gantt reads "
                "fcfs's at %.1f MB/s\n",
                report_mb, srtf_mb, roundrobin_mb, priority_mb, fcfs_rate);
    v.line("gantt / fcfs", seconds(gantt) / seconds(fcfs), "", 0.8);
    v.line("gantt srtf / srtf", seconds(gantt_srtf) / seconds(srtf), "", 0.8);
    v.line("gantt srtf rate", srtf_mb / seconds(gantt_srtf), " MB/s", fcfs_rate, true);
    v.line("gantt roundrobin / roundrobin", seconds(gantt_roundrobin) / seconds(roundrobin), "", 0.8);
    v.line("gantt roundrobin rate", roundrobin_mb / seconds(gantt_roundrobin), " MB/s", fcfs_rate, true);
    v.line("gantt priority -p / priority -p", seconds(gantt_priority_p) / seconds(priority_p), "", 0.8);
    v.line("gantt priority -p rate", priority_mb / seconds(gantt_priority_p), " MB/s", fcfs_rate, true);
    v.line("gantt srtf peak / srtf peak", programs[gantt_srtf].peak_mib / programs[srtf].peak_mib, "", 2);
    v.line("gantt roundrobin peak / roundrobin peak",
           programs[gantt_roundrobin].peak_mib / programs[roundrobin].peak_mib, "", 2);
    v.line("gantt priority -p peak / priority -p peak",
           programs[gantt_priority_p].peak_mib / programs[priority_p].peak_mib, "", 2);
    // schedsim against each policy's scheduler, and its memory: 64 bytes a
    // process and 16 a burst, a batch's process having one.
    const std::pair<std::size_t, std::size_t> pairs[] = {
        {schedsim_fcfs, fcfs},         {schedsim_sjf, sjf},
        {schedsim_srtf, srtf},         {schedsim_roundrobin, roundrobin},
        {schedsim_priority, priority}, {schedsim_priority_p, priority_p}};
    for (const auto& [simulator, scheduler] : pairs) {
        const std::string name = std::string(programs[simulator].name) + " / " + programs[scheduler].name;
        v.line(name.c_str(), seconds(simulator) / seconds(scheduler), "", 1.5);
    }
    for (const auto& [simulator, scheduler] : pairs) {
        const std::string name = std::string(programs[simulator].name) + " memory a process";
        v.line(name.c_str(), bytes_each(simulator), " B", 64 + 16);
    }
    for (const std::size_t simulator : {schedsim_hrrn, schedsim_aging, schedsim_aging_p, schedsim_stride}) {
        const std::string name = std::string(programs[simulator].name) + " / " + programs[roundrobin].name;
        v.line(name.c_str(), seconds(simulator) / seconds(roundrobin), "", 2);
        const std::string memory = std::string(programs[simulator].name) + " memory a process";
        v.line(memory.c_str(), bytes_each(simulator), " B", 64 + 16);
    }
    // A lottery draws at every quantum, also with one process ready.
    v.line("schedsim lottery -q 10 / roundrobin -q 10", seconds(schedsim_lottery) / seconds(roundrobin), "", 3);
    v.line("schedsim lottery -q 10 memory a process", bytes_each(schedsim_lottery), " B", 64 + 16);
    for (const std::size_t simulator : {schedsim_mlfq, schedsim_fair, schedsim_fair_10}) {
        const std::string name = std::string(programs[simulator].name) + " / " + programs[roundrobin].name;
        v.line(name.c_str(), seconds(simulator) / seconds(roundrobin), "", 2);
        const std::string memory = std::string(programs[simulator].name) + " memory a process";
        v.line(memory.c_str(), bytes_each(simulator), " B", 64 + 16);
    }
    // gantt on schedsim's extended report, measured beside its writer:
    // every slice is kept, the I/O of each process drawn.
    std::printf("  extended report (schedsim -a rr -q 10 --cpus=4 -j, three CPU bursts a process): %.1f MB, written in "
                "%.3f s, peak %.1f MiB\n",
                extended_mb, extended_writer.seconds, extended_writer.max_rss_mib);
    std::printf("  %-42s %8.3f\n", "gantt extended / its writer", seconds(gantt_extended) / extended_writer.seconds);
    std::printf("  %-42s %8.3f\n", "gantt extended peak / its writer's peak",
                programs[gantt_extended].peak_mib / extended_writer.max_rss_mib);
    std::printf("fcfs output equals the baseline's: %s\n", fcfs_agrees ? "yes" : "NO");
    return v.missed || !fcfs_agrees ? 1 : 0;
}
