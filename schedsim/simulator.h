// schedsim's dialogue: the input read (a batch with its scheduler's
// prompts, or a job list), the run simulated under the options, and the
// report written: a batch on one processor with no switch cost exactly as
// its scheduler reports it, anything else in the extended report
// (report_format/simulation_format.h); the story of the run, and its events
// in their machine-readable form, when asked.
#pragma once

#include <cstdint>
#include <string>

#include "engine/simulation.h"
#include "io/input.h"
#include "io/output.h"

namespace schedsim {

enum class policy { none, fcfs, sjf, srtf, rr, priority };

struct options {
    policy which = policy::none;
    std::int32_t quantum = 4; // rr's
    bool preempted_first = false; // rr's
    bool preemptive = false; // priority's
    bool jobs = false; // the input is a job list
    engine::setup setup;
};

// The policy named `name`, or none.
policy policy_named(const std::string& name);

// What is wrong with the options together, or "".
std::string check(const options& o);

// Where the story and the events go, when they are told.
struct tellers {
    io::output* story = nullptr;
    io::output* events = nullptr;
};

// The whole dialogue under `o`, which `check` passed.
void run(const options& o, io::input& in, io::output& out, const tellers& t = {});

} // namespace schedsim
