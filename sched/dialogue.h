// The dialogue of fcfs and sjf, whose policies give the completion times
// alone, and the runners of any scheduler's dialogue: on the standard
// streams, or on bytes in memory for the tests and the fuzzers.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "io/input.h"
#include "io/output.h"
#include "sched/batch.h"
#include "sched/completions.h"

namespace sched {

// A scheduling policy that works out the completions in one go.
using scheduler = completions (*)(const batch& b);

// The whole dialogue: prompts, reads and checks the batch, schedules it by
// `policy` and writes the table of results with the averages.
void run_batch(io::input& in, io::output& out, scheduler policy);

// `run_batch` on the standard streams, as program `name`; returns the exit
// status.
int run_program(const char* name, scheduler policy);

// A program's whole dialogue, its options applied.
using dialogue = std::function<void(io::input&, io::output&)>;

// `d` on the bytes `in`, as program `name`, its stdout and stderr kept in
// `out` and `err`; returns the exit status.
int run_program(const char* name, const dialogue& d, std::string_view in, std::string& out, std::string& err);

// `run_batch` by `policy` on bytes in memory, in the same way.
int run_program(const char* name, scheduler policy, std::string_view in, std::string& out, std::string& err);

} // namespace sched
