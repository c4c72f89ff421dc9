// priority: the batch scheduled by priority, the lower number first, with
// or without preemption.
#include "sched/command_line.h"
#include "sched/priority.h"

int main(int argc, char** argv)
{
    // Both lambdas below hold this by reference: the option's handler sets it and the dialogue
    // reads it, so it must stay alive until `run_command` returns.
    bool preemptive = false;
    // The handler ignores its argument and can only turn the flag on, so repeating the option
    // changes nothing.
    const command_line::option options[] = {{"preemptive", 'p', false, [&](const char*) { preemptive = true; }}};
    // The dialogue reads the flag when it is called, not when `c` is built, so the options must be
    // applied first: after `-p`, `run_batch` gets true, which selects both preemption and the
    // slices.
    const sched::command c{
        .program =
            {
                .name = "priority",
                .usage = "Usage: priority [--preemptive] [FILE]\n",
                .help = "Schedule a batch of processes by priority, the lower number first, ties to the\n"
                        "lower ID, and report each one's times.\n"
                        "With no FILE, or when FILE is -, read standard input.\n"
                        "\n"
                        "  --preemptive (-p)  let an arriving process of a strictly better priority\n"
                        "                     preempt the running one, and report the slices of time\n"
                        "                     each held the processor\n"
                        "  --help             show this help and exit\n"
                        "  --version          show the version and exit\n",
            },
        .options = options,
        .dialogue = [&](io::input& in, io::output& out) { priority::run_batch(in, out, preemptive); },
    };
    return sched::run_command(argc, argv, c);
}
