// roundrobin: the batch scheduled round robin, with its slices.
#include <charconv>
#include <string>
#include <string_view>

#include "message/message.h"
#include "sched/command_line.h"
#include "sched/roundrobin.h"

namespace {

// `text` as a quantum, put in `quantum`.
void take_quantum(const char* text, std::int32_t& quantum)
{
    const std::string_view digits(text);
    std::int32_t value = 0;
    // from_chars stops at the first character that is no digit, so "4x" gives 4 with `end` short
    // of the end and is refused below; "2147483648" sets `error` instead, as it doesn't fit in 32
    // bits.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || digits.front() == '-' || error != std::errc() || end != digits.data() + digits.size() ||
        value < 1)
        throw command_line::usage_fault("--quantum: " + message::quoted(digits) +
                                        " is not a number from 1 to 2147483647");
    // Reached only once every check has passed, so a refused text leaves the caller's quantum as
    // it was.
    quantum = value;
}

} // namespace

int main(int argc, char** argv)
{
    // Starts with the defaults; the option callbacks write to it and the dialogue reads it, all by
    // reference, so it must outlive the call to run_command.
    roundrobin::options o;
    // Only the quantum takes a value; --preempted-first ignores its argument and has 0 in place of
    // a short letter.
    const command_line::option options[] = {
        {"quantum", 'q', true, [&](const char* value) { take_quantum(value, o.quantum); }},
        {"preempted-first", 0, false, [&](const char*) { o.preempted_first = true; }},
    };
    // A constant, as nothing may be allocated before the runner can report
    // a heap that runs out.
    static_assert(roundrobin::default_quantum == 4, "the help gives the default quantum");
    // The 4 in this text is typed by hand: changing default_quantum fails the assertion above
    // until both are brought into line.
    constexpr const char* help = "Schedule a batch of processes round robin, and report each one's times and the\n"
                                 "slices of time each held the processor.\n"
                                 "With no FILE, or when FILE is -, read standard input.\n"
                                 "\n"
                                 "  -q, --quantum=N        let a process run at most N time units at a turn,\n"
                                 "                         1 to 2147483647 (by default 4)\n"
                                 "      --preempted-first  put a process whose quantum ends ahead of those that\n"
                                 "                         arrive at that instant (by default they go ahead)\n"
                                 "      --help             show this help and exit\n"
                                 "      --version          show the version and exit\n";
    // `o` is read when the dialogue runs, not when this is built, so options taken in between
    // still count.
    const sched::command c{
        .program = {.name = "roundrobin",
                    .usage = "Usage: roundrobin [-q N] [--preempted-first] [FILE]\n",
                    .help = help},
        .options = options,
        .dialogue = [&](io::input& in, io::output& out) { roundrobin::run_batch(in, out, o); },
    };
    return sched::run_command(argc, argv, c);
}
