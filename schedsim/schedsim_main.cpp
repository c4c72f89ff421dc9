// schedsim: one simulator for every policy, with what a real system adds:
// I/O bursts, several processors, the cost of a switch, and the story of
// why each decision was made.
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <unistd.h>

#include "command_line/command_line.h"
#include "message/message.h"
#include "sched/command_line.h"
#include "schedsim/simulator.h"

namespace {

// What is wrong with `text` as a number from `low` to `high` for `option`,
// or "" when it is one, put in `value`.
std::string take_number(const char* option, const char* text, std::int32_t low, std::int32_t high, std::int32_t& value)
{
    const std::string_view digits(text);
    std::int32_t got = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), got);
    if (digits.empty() || digits.front() == '-' || error != std::errc() || end != digits.data() + digits.size() ||
        got < low || got > high)
        return std::string(option) + ": " + message::quoted(digits) + " is not a number from " + std::to_string(low) +
            " to " + std::to_string(high);
    value = got;
    return {};
}

// What is wrong with `text` as one of two words for `option`; `second`
// tells which it is.
std::string take_word(const char* option, const char* text, const char* first, const char* second, bool& is_second)
{
    const std::string_view word(text);
    if (word != first && word != second)
        return std::string(option) + ": " + message::quoted(word) + " is not " + first + " or " + second;
    is_second = word == second;
    return {};
}

// Where a story or the events go: standard error for "", standard output
// for "-", or the file named, made anew; nowhere for nullptr.
struct output_file {
    std::optional<io::output> own;
    io::output* stream = nullptr;
    int fd = -1;

    output_file(const char* name, io::output& standard_output)
    {
        if (name == nullptr)
            return;
        if (std::string_view(name) == "-") {
            stream = &standard_output;
            return;
        }
        fd = *name == 0 ? STDERR_FILENO : ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0)
            message::fail({message::printable(name), std::strerror(errno)});
        stream = &own.emplace(fd);
    }
    output_file(const output_file&) = delete;
    output_file& operator=(const output_file&) = delete;
    ~output_file()
    {
        if (fd > STDERR_FILENO)
            ::close(fd);
    }
};

constexpr const char* help = "Simulate the scheduling of processes under POLICY: fcfs, sjf, srtf, rr or\n"
                             "priority; a batch of pairs (triples for priority) as the schedulers read it,\n"
                             "or with -j a job list of CPU and I/O bursts. With no FILE, or when FILE is -,\n"
                             "read standard input.\n"
                             "\n"
                             "  -a, --policy=POLICY    the policy: fcfs, sjf, srtf, rr or priority\n"
                             "  -q, --quantum=N        rr: a turn of at most N units (by default 4)\n"
                             "      --preempted-first  rr: a process whose quantum ends goes ahead of\n"
                             "                         those that arrive at that instant\n"
                             "  -p, --preemptive       priority: a better priority preempts\n"
                             "  -j, --jobs             read a job list instead of a batch\n"
                             "  -c, --cpus=N           N processors sharing one ready queue, 1 to 1024\n"
                             "      --switch=C         a switch to another process costs C units\n"
                             "      --io-device=KIND   unlimited (every process its own device, the\n"
                             "                         default) or shared (one device, first come first\n"
                             "                         served)\n"
                             "      --io-return=WHERE  tail (the default) or head: where a process back\n"
                             "                         from I/O joins the ready queue\n"
                             "      --explain          tell the story of the run on standard error\n"
                             "      --story=FILE       tell it in FILE instead (- for standard output)\n"
                             "      --events=FILE      write the run's events to FILE, one a line, in\n"
                             "                         their machine-readable form (- for standard output)\n"
                             "      --help             show this help and exit\n"
                             "      --version          show the version and exit\n";

} // namespace

int main(int argc, char** argv)
{
    schedsim::options o;
    bool explain = false;
    const char* events = nullptr;
    const char* story_file = nullptr;
    const auto take = [&](std::size_t index, const char* value) -> std::string {
        std::int32_t number = 0;
        bool second = false;
        std::string wrong;
        switch (index) {
        case 0:
            o.which = schedsim::policy_named(value);
            if (o.which == schedsim::policy::none)
                return "--policy: " + message::quoted(value) + " is not fcfs, sjf, srtf, rr or priority";
            return {};
        case 1:
            return take_number("--quantum", value, 1, 2147483647, o.quantum);
        case 2:
            o.preempted_first = true;
            return {};
        case 3:
            o.preemptive = true;
            return {};
        case 4:
            o.jobs = true;
            return {};
        case 5:
            wrong = take_number("--cpus", value, 1, 1024, number);
            o.setup.cpus = static_cast<std::uint32_t>(number);
            return wrong;
        case 6:
            return take_number("--switch", value, 0, 2147483647, o.setup.switch_cost);
        case 7:
            wrong = take_word("--io-device", value, "unlimited", "shared", second);
            o.setup.devices = second ? engine::io_devices::shared : engine::io_devices::unlimited;
            return wrong;
        case 8:
            wrong = take_word("--io-return", value, "tail", "head", second);
            o.setup.io_back_first = second;
            return wrong;
        case 9:
            explain = true;
            return {};
        case 10:
            events = value;
            return {};
        default:
            story_file = value;
            return {};
        }
    };
    // Each option taken by `take`, by its place in the table; a value it
    // refuses is a usage error.
    const auto by = [&](std::size_t index) {
        return [&take, index](const char* value) {
            if (std::string wrong = take(index, value); !wrong.empty())
                throw command_line::usage_fault(wrong);
        };
    };
    const command_line::option options[] = {
        {"policy", 'a', true, by(0)},      {"quantum", 'q', true, by(1)}, {"preempted-first", 0, false, by(2)},
        {"preemptive", 'p', false, by(3)}, {"jobs", 'j', false, by(4)},   {"cpus", 'c', true, by(5)},
        {"switch", 0, true, by(6)},        {"io-device", 0, true, by(7)}, {"io-return", 0, true, by(8)},
        {"explain", 0, false, by(9)},      {"events", 0, true, by(10)},   {"story", 0, true, by(11)},
    };
    const sched::command c{
        .program = {.name = "schedsim", .usage = "Usage: schedsim -a POLICY [OPTION]... [FILE]\n", .help = help},
        .options = options,
        .dialogue =
            [&](io::input& in, io::output& out) {
                if (const std::string wrong = schedsim::check(o); !wrong.empty())
                    command_line::usage_error(c.program, wrong);
                const output_file story(explain ? "" : story_file, out);
                const output_file event_lines(events, out);
                schedsim::run(o, in, out, {story.stream, event_lines.stream});
            },
    };
    return sched::run_command(argc, argv, c);
}
