// What the benchmarks share: their two options, the pinning to the
// processor they start on, and one timed run of a program as a child.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace bench {

// `--size N` processes, `--runs R` runs of each program.
struct options {
    long count = 1'000'000;
    int runs = 11;
};

// The options of `program`'s command line; a usage error exits with
// status 2.
inline options options_of(const char* program, int argc, char** argv)
{
    options o;
    const auto number_after = [&](int& i) {
        if (i + 1 >= argc) {
            std::fprintf(stderr, "%s: %s needs a number\n", program, argv[i]);
            std::exit(2);
        }
        return std::atol(argv[++i]);
    };
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--size") == 0) {
            o.count = number_after(i);
        } else if (std::strcmp(argv[i], "--runs") == 0) {
            o.runs = static_cast<int>(number_after(i));
        } else {
            std::fprintf(stderr, "usage: %s [--size N] [--runs R]\n", program);
            std::exit(2);
        }
    }
    if (o.count < 1 || o.count > 2147483647 || o.runs < 1) {
        std::fprintf(stderr, "%s: the size must be from 1 to 2147483647, the runs at least 1\n", program);
        std::exit(2);
    }
    return o;
}

// The benchmark and its children kept on the processor it started on, as
// the processors of a shared machine differ in speed; false when it cannot
// be.
inline bool pin_to_this_processor()
{
    const int processor = sched_getcpu();
    cpu_set_t only{};
    CPU_ZERO(&only);
    CPU_SET(processor, &only);
    return processor >= 0 && sched_setaffinity(0, sizeof only, &only) == 0;
}

struct measure {
    double seconds;
    double max_rss_mib;
};

// One run of `command` with stdin from `input` (/dev/null when empty) and
// stdout into `output`: its time and peak memory. A run that fails ends
// the benchmark with status 2.
inline measure run(const char* program, const std::vector<std::string>& command, const std::string& input,
                   const std::string& output)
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
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s: %s failed\n", program, command[0].c_str());
        std::exit(2);
    }
    return {elapsed.count(), static_cast<double>(usage.ru_maxrss) / 1024.0};
}

} // namespace bench
