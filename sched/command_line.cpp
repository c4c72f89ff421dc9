/*
 * Parses the options and the optional FILE, then runs the dialogue under the program runner, on
 * FILE or on standard input.
 */
#include "sched/command_line.h"

#include <optional>
#include <string>
#include <unistd.h>

#include "io/runner.h"
#include "message/message.h"

namespace sched {

int run_command(int argc, char** argv, const command& c)
{
    std::optional<std::string> file;
    // With no operand `file` stays unset, which later selects standard input.
    const auto take_file = [&](command_line::operands given) {
        if (given.size() > 1)
            throw command_line::usage_fault("more than one FILE: " + message::quoted(given[1]));
        if (!given.empty())
            file = given[0];
    };
    if (!command_line::parse(argc, argv, c.program, c.options, take_file))
        return c.program.failure_status;
    return io::run_on_standard_output(c.program.name, [&](io::output& out) {
        if (!file) {
            io::input in(STDIN_FILENO, &out);
            c.dialogue(in, out);
            return;
        }
        // Declared before `in`, so that it outlives the input reading from its descriptor.
        const command_line::input_file f(*file);
        io::input in(f.fd(), &out);
        in.name_source(f.name());
        c.dialogue(in, out);
    });
}

} // namespace sched
