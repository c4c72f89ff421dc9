// A model of schedsim's rules written apart from its engine: the clock
// advances one time unit at a time, and at every instant each rule is
// applied as the manual page states it, in its order. Meant for small job
// lists; the report it gives is the one schedsim must print for them.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace unit_simulation {

struct job {
    int at = 0;
    std::vector<int> bursts; // CPU, I/O, CPU ...: an odd count, each at least 1
    int pr = 0;
    int tickets = 1;
    int nice = 0;
};

struct rules {
    enum class policy { fcfs, sjf, srtf, rr, priority, hrrn, stride, lottery, mlfq, fair };
    policy which = policy::fcfs;
    int quantum = 4; // rr, stride
    int aging = 0; // priority: the aging period, 0 for none
    std::vector<unsigned long> draws; // lottery's, in their order
    std::vector<int> quanta = {4, 8, 16}; // mlfq: a level each, the top first
    std::vector<int> allotments = {4, 8, 16}; // mlfq
    int boost = 0; // mlfq: 0 for none
    bool io_resets = false; // mlfq
    int latency = 24; // fair
    int granularity = 3; // fair
    bool preempted_first = false; // rr
    bool preemptive = false; // priority
    int cpus = 1;
    int switch_cost = 0;
    bool shared_device = false;
    bool back_at_head = false;

    // The command line that asks schedsim for these rules, job list read
    // (lottery's draws in a file of their own, not named).
    std::vector<std::string> arguments() const;
};

// The job list as a person would type it.
std::string job_list_text(std::span<const job> jobs);

// The extended report schedsim writes for `jobs` under `r`.
std::string report(std::span<const job> jobs, const rules& r);

} // namespace unit_simulation
