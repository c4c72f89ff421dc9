// schedsim: one simulator for every policy, with what a real system adds:
// I/O bursts, several processors, the cost of a switch, and the story of
// why each decision was made.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "command_line/command_line.h"
#include "engine/mlfq.h"
#include "io/blocks.h"
#include "message/message.h"
#include "sched/command_line.h"
#include "schedsim/simulator.h"

namespace {

// What is wrong with `text` as a number from `low` to `high` for `option`,
// or "" when it is one, put in `value`.
std::string take_number(const char* option, const char* text, std::int32_t low, std::int32_t high, std::int32_t& value)
{
    // from_chars takes no leading blank and no plus sign, and an overflowing number comes back as
    // an error, so "2147483648" is refused like "4x", where `end` stops at the x.
    const std::string_view digits(text);
    std::int32_t got = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), got);
    // The empty test comes first because front() needs a character. The minus test is for "-0",
    // which from_chars would read as 0 and the range test would let through for an option that
    // starts at 0.
    if (digits.empty() || digits.front() == '-' || error != std::errc() || end != digits.data() + digits.size() ||
        got < low || got > high)
        return std::string(option) + ": " + message::quoted(digits) + " is not a number from " + std::to_string(low) +
            " to " + std::to_string(high);
    // Written on success alone: after a refusal `value` still holds what the caller put there.
    value = got;
    return {};
}

// What is wrong with `text` as a list of numbers from 1 to 2147483647, a
// comma between two, for `option`, or "" when it is one, put in `list`.
std::string take_list(const char* option, const char* text, std::vector<std::int32_t>& list)
{
    // An option given twice keeps its last list instead of joining the two.
    list.clear();
    const std::string_view all(text);
    for (std::size_t at = 0;;) {
        // find gives npos, the largest size, when no comma is left, and min turns that into the
        // end of the text. For "4,8" the first comma is at 1 and gives "4"; then `at` is 2, the
        // end is 3, and the item is "8".
        const std::size_t comma = std::min(all.find(',', at), all.size());
        // A copy, because take_number needs text ended by a null and an item inside the list is
        // ended by a comma.
        const std::string item(all.substr(at, comma - at));
        std::int32_t value = 0;
        // Only whether take_number complains matters here; its message is replaced by one that
        // quotes the item and the whole list. An empty item is refused too, so "", "4,,8" and "4,"
        // are errors.
        if (!take_number(option, item.c_str(), 1, 2147483647, value).empty())
            return std::string(option) + ": " + message::quoted(item) + " in " + message::quoted(all) +
                " is not a number from 1 to 2147483647";
        list.push_back(value);
        // Tested after the item is taken, so that a comma at the very end leads to one more turn
        // with an empty item, which is refused. For "4," that turn starts at 2, the size of the
        // text, where substr is still valid.
        if (comma == all.size())
            return {};
        at = comma + 1;
    }
}

// What is wrong with `text` as one of two words for `option`; `second`
// tells which it is.
std::string take_word(const char* option, const char* text, const char* first, const char* second, bool& is_second)
{
    // Views compare by their characters, where the two pointers would compare by address. The
    // match is exact, capitals included.
    const std::string_view word(text);
    if (word != first && word != second)
        return std::string(option) + ": " + message::quoted(word) + " is not " + first + " or " + second;
    // Left alone on a refusal, so the caller's initial value stands for the first word.
    is_second = word == second;
    return {};
}

// `text` as a decimal number from 0 to 2^64 - 1, or nothing.
std::optional<std::uint64_t> whole_number(std::string_view text)
{
    // The same strict reading as take_number's, but over the full 64 bits: 18446744073709551616
    // overflows and gives nothing, while 0 is a number like the others. That is why the result is
    // an optional and not a special value.
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || text.front() == '-' || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The draws of file `name`, a number a line.
std::vector<std::uint64_t> read_draws(const char* name)
{
    std::ifstream in(name);
    if (!in)
        message::fail({"--random", message::printable(name), std::strerror(errno)});
    std::vector<std::uint64_t> draws;
    std::string line;
    // Lines are counted from 1 for the message. An empty line, or one that ends in a carriage
    // return, is not a number and stops the program; a newline at the end of the file adds no
    // line.
    for (std::size_t number = 1; std::getline(in, line); ++number) {
        const std::optional<std::uint64_t> draw = whole_number(line);
        if (!draw)
            message::fail({"--random", message::printable(name) + ":" + std::to_string(number),
                           message::quoted(line) + " is not a number from 0 to 18446744073709551615"});
        // Relies on message::fail not returning, since `draw` is empty when the line is refused.
        draws.push_back(*draw);
    }
    return draws;
}

// Where a story or the events go: standard error for "", standard output
// for "-", or the file named, made anew; nowhere for nullptr.
struct output_file {
    // Filled when this object makes the stream itself, on standard error or a file; left empty for
    // "-", where the caller's stream is shared so that both texts go through one buffer in order.
    std::optional<io::output> own;
    // Either null, the caller's stream or the one inside `own`; schedsim::run skips the pass of a
    // null one.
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
        // The empty name is tested before open, so standard error is used through its existing
        // descriptor. An existing file loses its contents here, before the simulation starts.
        fd = *name == 0 ? STDERR_FILENO : ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0)
            message::fail({message::printable(name), std::strerror(errno)});
        // `stream` now points inside this very object, which therefore has to stay where it was
        // built.
        stream = &own.emplace(fd);
    }
    // A copy would close the descriptor a second time and hold a `stream` that points into the
    // other object.
    output_file(const output_file&) = delete;
    output_file& operator=(const output_file&) = delete;
    ~output_file()
    {
        // Leaves alone -1, when nothing was opened, and standard error, which the program still
        // needs. This body runs before `own` is destroyed, so the text has to be flushed by then:
        // the simulator's tell does it after its pass, and also when the pass throws.
        if (fd > STDERR_FILENO)
            ::close(fd);
    }
};

// The ranges and defaults here are plain text: the limits are enforced in main's `take` and by
// schedsim::check, and defaults are applied in the simulator, so a change there has to be repeated
// here.
constexpr const char* help = "Simulate the scheduling of processes under POLICY: fcfs, sjf, srtf, rr,\n"
                             "priority, hrrn, stride, lottery, mlfq or fair; a batch of pairs (triples\n"
                             "for priority) as the schedulers read it, or with -j a job list of CPU and\n"
                             "I/O bursts.\n"
                             "With no FILE, or when FILE is -, read standard input.\n"
                             "\n"
                             "  -a, --policy=POLICY    the policy: fcfs, sjf, srtf, rr, priority, hrrn,\n"
                             "                         stride, lottery, mlfq or fair\n"
                             "  -q, --quantum=N        rr, stride, lottery: a turn of at most N units (by\n"
                             "                         default 4 for rr, 1 for the others)\n"
                             "  -s, --seed=SEED        lottery: draw from SEED (printed when not given)\n"
                             "      --random=FILE      lottery: take the draws from FILE, a number a line\n"
                             "      --preempted-first  rr: a process whose quantum ends goes ahead of\n"
                             "                         those that arrive at that instant\n"
                             "  -p, --preemptive       priority: a better priority preempts\n"
                             "      --aging=T          priority: a waiting process's priority improves\n"
                             "                         by one every T units it waits\n"
                             "      --levels=N         mlfq: N levels, 1 to 64 (by default as many as\n"
                             "                         --quanta lists, or 3)\n"
                             "      --quanta=LIST      mlfq: the quantum of each level from the top, or\n"
                             "                         one for all, commas between (by default 4,\n"
                             "                         doubled level by level)\n"
                             "      --allotments=LIST  mlfq: the CPU time a process may use at each\n"
                             "                         level before it moves down (by default the\n"
                             "                         level's quantum)\n"
                             "      --boost=T          mlfq: every T units, every process to the top\n"
                             "      --io-resets        mlfq: I/O starts a level's allotment again\n"
                             "      --latency=L        fair: the target latency (by default 24)\n"
                             "      --granularity=G    fair: the least slice (by default 3)\n"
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

// A value that an option's `take` refuses, with what is wrong with it, is a
// usage error.
void refuse_unless_empty(const std::string& wrong)
{
    if (!wrong.empty())
        throw command_line::usage_fault(wrong);
}

} // namespace

int main(int argc, char** argv)
{
    // The option handlers fill this and the variables below by reference, and the dialogue reads
    // them later, so they have to outlive the call of run_command.
    schedsim::options o;
    bool explain = false;
    // Null means not given, which output_file turns into no stream; an empty name is different and
    // means standard error.
    const char* events = nullptr;
    const char* story_file = nullptr;
    // A flag of its own, since 0 is a valid seed and cannot stand for a missing one.
    bool seeded = false;
    const char* random_file = nullptr;
    const auto take = [&](std::size_t index, const char* value) -> std::string {
        std::int32_t number = 0;
        bool second = false;
        std::string wrong;
        // The numbers are the places of the rows in `options` below, repeated in each row's call.
        // A new option needs its row, its number and its case together; an index without a case
        // ends up as --granularity.
        switch (index) {
        case 0:
            o.which = schedsim::policy_named(value);
            if (o.which == schedsim::policy::none)
                return "--policy: " + message::quoted(value) +
                    " is not fcfs, sjf, srtf, rr, priority, hrrn, stride, lottery, mlfq or fair";
            return {};
        case 1:
            // Tells a quantum that was asked for from the default in `o`: stride and lottery use 1
            // unless this is set, whereas rr takes `o.quantum` as it is.
            o.quantum_given = true;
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
            // Read into a signed temporary because the processor count is unsigned. After a
            // refusal it is 0 and so is the count, but the message returned makes
            // refuse_unless_empty throw before a run could use it.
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
            // True for "head", the second word.
            o.setup.io_back_first = second;
            return wrong;
        case 9:
            explain = true;
            return {};
        case 10:
            events = value;
            return {};
        case 11:
            story_file = value;
            return {};
        case 12:
            // The least value is 1 because the simulator takes 0 as no aging. The same holds for
            // --levels, --boost, --latency and --granularity, whose values are tested with "> 0"
            // to see whether they were given.
            return take_number("--aging", value, 1, 2147483647, o.aging);
        case 13:
            // Uses whole_number because a seed may take all 64 bits, more than take_number can
            // hold.
            if (const std::optional<std::uint64_t> seed = whole_number(value)) {
                o.seed = *seed;
                seeded = true;
                return {};
            }
            return "--seed: " + message::quoted(value) + " is not a number from 0 to 18446744073709551615";
        case 14:
            // The name is just noted; the file is read in the dialogue, once the policy is known
            // to be lottery.
            random_file = value;
            return {};
        case 15:
            // The limit comes from the engine, so the number in the help text has to follow it.
            return take_number("--levels", value, 1, static_cast<std::int32_t>(engine::mlfq_most_levels), o.levels);
        case 16:
            // How many quanta there are is not judged here, as --levels may still come later on
            // the command line; schedsim::check compares the counts.
            return take_list("--quanta", value, o.quanta);
        case 17:
            return take_list("--allotments", value, o.allotments);
        case 18:
            return take_number("--boost", value, 1, 2147483647, o.boost);
        case 19:
            o.io_resets = true;
            return {};
        case 20:
            return take_number("--latency", value, 1, 1000000, o.latency);
        default:
            return take_number("--granularity", value, 1, 1000000, o.granularity);
        }
    };
    // Each option taken by `take`, by its place in the table.
    const command_line::option options[] = {
        {"policy", 'a', true, [&](const char* value) { refuse_unless_empty(take(0, value)); }},
        {"quantum", 'q', true, [&](const char* value) { refuse_unless_empty(take(1, value)); }},
        {"preempted-first", 0, false, [&](const char* value) { refuse_unless_empty(take(2, value)); }},
        {"preemptive", 'p', false, [&](const char* value) { refuse_unless_empty(take(3, value)); }},
        {"jobs", 'j', false, [&](const char* value) { refuse_unless_empty(take(4, value)); }},
        {"cpus", 'c', true, [&](const char* value) { refuse_unless_empty(take(5, value)); }},
        {"switch", 0, true, [&](const char* value) { refuse_unless_empty(take(6, value)); }},
        {"io-device", 0, true, [&](const char* value) { refuse_unless_empty(take(7, value)); }},
        {"io-return", 0, true, [&](const char* value) { refuse_unless_empty(take(8, value)); }},
        {"explain", 0, false, [&](const char* value) { refuse_unless_empty(take(9, value)); }},
        {"events", 0, true, [&](const char* value) { refuse_unless_empty(take(10, value)); }},
        {"story", 0, true, [&](const char* value) { refuse_unless_empty(take(11, value)); }},
        {"aging", 0, true, [&](const char* value) { refuse_unless_empty(take(12, value)); }},
        {"seed", 's', true, [&](const char* value) { refuse_unless_empty(take(13, value)); }},
        {"random", 0, true, [&](const char* value) { refuse_unless_empty(take(14, value)); }},
        {"levels", 0, true, [&](const char* value) { refuse_unless_empty(take(15, value)); }},
        {"quanta", 0, true, [&](const char* value) { refuse_unless_empty(take(16, value)); }},
        {"allotments", 0, true, [&](const char* value) { refuse_unless_empty(take(17, value)); }},
        {"boost", 0, true, [&](const char* value) { refuse_unless_empty(take(18, value)); }},
        {"io-resets", 0, false, [&](const char* value) { refuse_unless_empty(take(19, value)); }},
        {"latency", 0, true, [&](const char* value) { refuse_unless_empty(take(20, value)); }},
        {"granularity", 0, true, [&](const char* value) { refuse_unless_empty(take(21, value)); }},
    };
    const sched::command c{
        .program = {.name = "schedsim", .usage = "Usage: schedsim -a POLICY [OPTION]... [FILE]\n", .help = help},
        .options = options,
        .dialogue =
            [&](io::input& in, io::output& out) {
                // Rules between options wait until here because options come in any order. They
                // run before the draws are read and before the output files are opened, so a wrong
                // combination does not empty an existing file.
                if (const std::string wrong = schedsim::check(o); !wrong.empty())
                    command_line::usage_error(c.program, wrong);
                // Tested apart from schedsim::check, which sees just `o`: whether a seed was given
                // and the name of the draws' file are kept in main.
                if ((seeded || random_file != nullptr) && o.which != schedsim::policy::lottery)
                    command_line::usage_error(c.program, "--seed and --random: only for lottery");
                if (random_file != nullptr) {
                    o.draws = read_draws(random_file);
                    // Makes the simulator build the lottery from the listed draws. With both
                    // --random and --seed the list wins, and the seed goes unused.
                    o.listed = true;
                } else if (o.which == schedsim::policy::lottery && !seeded) {
                    // With neither option the seed is the clock's count of nanoseconds, so two
                    // runs normally differ.
                    const auto now = std::chrono::system_clock::now().time_since_epoch();
                    o.seed =
                        static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
                    // Printed so that the run can be repeated with -s. It is written straight to
                    // the descriptor before the story's stream exists, so it comes ahead of a
                    // story on standard error.
                    io::write_all(STDERR_FILENO, message::diagnostic("schedsim", "seed " + std::to_string(o.seed)));
                }
                // --explain wins over --story: with both, the story goes to standard error and the
                // named file is not opened.
                const output_file story(explain ? "" : story_file, out);
                const output_file event_lines(events, out);
                // With "-" for both, `out` receives the story, then the events, then the report,
                // since run makes its passes in that order. The two objects above stay alive until
                // it returns or throws.
                schedsim::run(o, in, out, {story.stream, event_lines.stream});
            },
    };
    // The handlers and the dialogue hold references to main's variables, `c` included, which stay
    // valid because the call is made from within main.
    return sched::run_command(argc, argv, c);
}
