// What srtf, roundrobin and priority do alike on their command line, over
// the shared driver: at most one FILE, read instead of standard input ("-"
// for standard input), then the dialogue on it under the program runner.
#pragma once

#include <functional>
#include <span>

#include "command_line/command_line.h"
#include "io/input.h"
#include "io/output.h"

namespace sched {

struct command {
    command_line::program program;
    std::span<const command_line::option> options;
    std::function<void(io::input&, io::output&)> dialogue;
};

// Runs the program of `c` on its command line; returns the exit status.
int run_command(int argc, char** argv, const command& c);

} // namespace sched
