// schedsim's dialogue: the input read (a batch with its scheduler's
// prompts, or a job list), the run simulated under the options, and the
// report written: a batch on one processor with no switch cost exactly as
// its scheduler reports it, anything else in the extended report
// (report_format/simulation_format.h); the story of the run, and its events
// in their machine-readable form, when asked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/simulation.h"
#include "io/input.h"
#include "io/output.h"

namespace schedsim {

enum class policy { none, fcfs, sjf, srtf, rr, priority, hrrn, stride, lottery, mlfq, fair };

struct options {
    policy which = policy::none;
    std::int32_t quantum = 4; // rr's
    bool quantum_given = false; // stride's and lottery's are 1 unless given
    std::int32_t aging = 0; // priority's aging period, 0 for none
    bool preempted_first = false; // rr's
    bool preemptive = false; // priority's
    std::uint64_t seed = 0; // lottery's, unless it has `draws`
    std::vector<std::uint64_t> draws; // lottery's, from --random
    bool listed = false; // lottery: the draws are `draws`
    std::int32_t levels = 0; // mlfq's, 0 for as many as --quanta gives, or 3
    std::vector<std::int32_t> quanta; // mlfq's: one a level, or one for all
    std::vector<std::int32_t> allotments; // mlfq's, as the quanta by default
    std::int32_t boost = 0; // mlfq's boost period, 0 for none
    bool io_resets = false; // mlfq: I/O starts a level's allotment again
    std::int32_t latency = 0; // fair's target latency, 0 for its default
    std::int32_t granularity = 0; // fair's least slice, 0 for its default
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
