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
};

struct rules {
    enum class policy { fcfs, sjf, srtf, rr, priority };
    policy which = policy::fcfs;
    int quantum = 4; // rr
    bool preempted_first = false; // rr
    bool preemptive = false; // priority
    int cpus = 1;
    int switch_cost = 0;
    bool shared_device = false;
    bool back_at_head = false;

    // The command line that asks schedsim for these rules, job list read.
    std::vector<std::string> arguments() const;
};

// The job list as a person would type it.
std::string job_list_text(std::span<const job> jobs);

// The extended report schedsim writes for `jobs` under `r`.
std::string report(std::span<const job> jobs, const rules& r);

} // namespace unit_simulation
