// srtf: the batch scheduled shortest-remaining-time-first, with its slices.
#include "sched/command_line.h"
#include "sched/srtf.h"

int main(int argc, char** argv)
{
    // There are no settings to carry from the options to the dialogue, so run_batch is given as it
    // is, with no lambda around it. An option added here would need an object that outlives the
    // call below, captured by reference.
    const sched::command c{
        .program =
            {
                .name = "srtf",
                .usage = "Usage: srtf [FILE]\n",
                .help = "Schedule a batch of processes shortest-remaining-time-first, with preemption,\n"
                        "and report each one's times and the slices of time each held the processor.\n"
                        "With no FILE, or when FILE is -, read standard input.\n"
                        "\n"
                        "      --help       show this help and exit\n"
                        "      --version    show the version and exit\n",
            },
        .options = {},
        .dialogue = srtf::run_batch,
    };
    return sched::run_command(argc, argv, c);
}
