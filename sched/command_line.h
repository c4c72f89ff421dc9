// The command line that srtf, roundrobin and priority share: getopt_long,
// the options of each program, and an optional FILE to read instead of
// standard input ("-" for standard input), with the conventions of every
// program with options (command_line/command_line.h) for --help, --version
// and usage errors. Then the dialogue, on FILE or on standard input, under
// the program runner.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>

#include "io/input.h"
#include "io/output.h"

namespace sched {

struct program_option {
    const char* name; // the long name
    char letter; // the short name, or 0 for none
    bool takes_value;
};

struct command {
    const char* program;
    const char* usage; // the usage line, "Usage: ...\n"
    const char* help; // what --help writes after the usage line
    std::span<const program_option> options;
    // Takes option `index` of `options` with its value (nullptr for an
    // option without one); returns what is wrong with the value, or "".
    std::function<std::string(std::size_t index, const char* value)> take;
    std::function<void(io::input&, io::output&)> dialogue;
};

// Runs the program of `c` on its command line; returns the exit status.
int run_command(int argc, char** argv, const command& c);

} // namespace sched
