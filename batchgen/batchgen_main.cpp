// batchgen: writes a batch of processes for the schedulers, drawn from a
// seed, their arrivals and bursts from the distributions asked for.
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

#include "batchgen/answers.h"
#include "batchgen/batch.h"
#include "command_line/command_line.h"
#include "io/output.h"
#include "io/runner.h"
#include "message/message.h"

namespace {

using batchgen::arrival_kind;
using batchgen::burst_kind;
using batchgen::most;

constexpr const char* program = "batchgen";

constexpr const char* usage = "Usage: batchgen [--processes=N] [--seed=SEED] [--arrivals=KIND] [--bursts=KIND]\n"
                              "                [--load=R] [--priorities=LOW-HIGH] [--allow-zero] [--answers]\n"
                              "                [--io=KIND] [--cpu-bursts=N|LOW-HIGH] [--tickets=LOW-HIGH]\n"
                              "                [--nice=LOW-HIGH]\n";
// The defaults quoted here are kept by hand: 5 processes, uniform:10 and the two uniform:1-10
// repeat the initializers of plan and job_plan, and the 3 CPU bursts with --io repeat check_jobs.
// A change on either side needs the other.
constexpr const char* help = "Write a batch of processes for the schedulers, drawn from SEED: the count, then\n"
                             "\"AT BT\" a line, or \"AT BT PR\" with --priorities (for priority).\n"
                             "\n"
                             "  --processes=N (-n N)       N processes (default 5)\n"
                             "  --seed=SEED (-s SEED)      draw from SEED, 0 to 18446744073709551615; by\n"
                             "                             default from the clock, said on standard error\n"
                             "  --arrivals=KIND (-a KIND)  uniform:SPAN  uniform over 0..SPAN, ascending;\n"
                             "                                           by default uniform:10, the first\n"
                             "                                           at 0\n"
                             "                             poisson:GAP   the first at 0, then exponential\n"
                             "                                           gaps of mean GAP\n"
                             "                             zero          all at 0\n"
                             "  --bursts=KIND (-b KIND)    uniform:LOW-HIGH  uniform over LOW..HIGH (the\n"
                             "                                               default, uniform:1-10)\n"
                             "                             exponential:MEAN  exponential, rounded\n"
                             "                             normal:MEAN,DEV   normal, rounded\n"
                             "  --load=R (-l R)            Poisson arrivals whose mean gap is the mean\n"
                             "                             burst / R, so that the processor is busy the\n"
                             "                             fraction R of the time\n"
                             "  --priorities=LOW-HIGH (-p LOW-HIGH)\n"
                             "                             a third column, uniform over LOW..HIGH\n"
                             "  --allow-zero (-z)          bursts may be 0 (they are at least 1 otherwise)\n"
                             "  --answers                  an exercise sheet and its answer key, the\n"
                             "                             reports of every policy on the batch\n"
                             "\n"
                             "A job list for schedsim -j in place of the batch, with any of these:\n"
                             "  --io=KIND (-i KIND)        I/O bursts between the CPU bursts, drawn as\n"
                             "                             --bursts draws (by default uniform:1-10)\n"
                             "  --cpu-bursts=N|LOW-HIGH (-c N)\n"
                             "                             CPU bursts a process, uniform over LOW..HIGH\n"
                             "                             (by default 3 with --io, 1 without)\n"
                             "  --tickets=LOW-HIGH (-t LOW-HIGH)\n"
                             "                             tickets a process, from 1\n"
                             "  --nice=LOW-HIGH            a nice value a process, from -20 to 19\n"
                             "\n"
                             "  --help                     show this help and exit\n"
                             "  --version                  show the version and exit\n";

const command_line::program batchgen_program{.name = program, .usage = usage, .help = help};

// A value refused: the driver writes it as a usage error.
[[noreturn]] void refuse(const std::string& what)
{
    // Callers count on this never returning: time_or_count and take_seed dereference an optional
    // right after the call that refuses an empty one.
    throw command_line::usage_fault(what);
}

// The command line as given, with what each option's value means.
struct command {
    // Starts with the plan's defaults, so an option that is not given leaves its default in place.
    batchgen::plan plan;
    // A flag of its own, because 0 is a seed that can be asked for and so cannot mean "none".
    bool seeded = false;
    bool answers = false; // the sheet and its key, not the batch
    std::string arrivals_text; // "--arrivals=..." or "--load=...", for messages; "" for the default
    std::string bursts_text;
    // 0 is free to mean this because take_load refuses a load of 0.
    double load = 0.0; // 0: not given
    std::string load_text;
    // Set together with `plan.jobs`, so it is never empty where check_jobs quotes it.
    std::string jobs_text; // the first option that asks for a job list
    // Kept apart from `plan.jobs`, which --tickets and --nice make too: only --io raises the
    // default number of CPU bursts.
    bool io_given = false;
    bool cpu_bursts_given = false;
};

// A whole decimal number from 0 to `largest`, or nothing.
std::optional<std::uint64_t> whole_number(std::string_view text, std::uint64_t largest)
{
    std::uint64_t value = 0;
    // Only digits get through, so an empty text, a sign or a blank gives nothing, while leading
    // zeros are allowed: "007" is 7.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The error has to be tested besides the value: for 18446744073709551616, one past the
    // largest, from_chars reports a range error and leaves `value` at 0, which `largest` alone
    // would let through.
    if (error != std::errc{} || end != text.data() + text.size() || value > largest)
        return std::nullopt;
    return value;
}

std::int32_t time_or_count(std::string_view what, std::string_view text)
{
    // The bound of `most` is what makes the narrowing to 32 bits below lossless.
    const auto value = whole_number(text, most);
    if (!value)
        refuse(std::string(what) + ": " + message::quoted(text) + " is not a whole number from 0 to 2147483647");
    return static_cast<std::int32_t>(*value);
}

// A decimal number with an optional fraction, as "2" or "0.75", above 0 (or
// at least 0 with `zero_too`) and at most 2147483647.
double real_number(std::string_view what, std::string_view text, bool zero_too)
{
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    // Without a point the fraction counts as "0", so "3" passes the digit test. "3." and ".5" each
    // have an empty half and are refused.
    const std::string_view fraction = point == std::string_view::npos ? "0" : text.substr(point + 1);
    double value = 0.0;
    // Tested before from_chars, which by itself would take "inf", "nan" and "-1", and would stop
    // quietly at the second point of "1.2.3"; here that point lands in the fraction and fails.
    const bool digits = !whole.empty() && !fraction.empty() &&
        whole.find_first_not_of("0123456789") == std::string_view::npos &&
        fraction.find_first_not_of("0123456789") == std::string_view::npos;
    if (digits)
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    // Whether 0 will do is the caller's choice: a gap, a load and an exponential mean must be
    // above it, while the mean and deviation of a normal may be 0.
    if (!digits || value > most || (value == 0.0 && !zero_too))
        refuse(std::string(what) + ": " + message::quoted(text) + " is not a number " +
               (zero_too ? "from 0 to 2147483647" : "above 0 and at most 2147483647") + ", as 3 or 2.5");
    return value;
}

// "LOW-HIGH", both whole numbers, LOW at most HIGH. The dash is the first
// after LOW's first character, so that in "-1-5" the number at fault is
// "-1".
batchgen::range range_of(std::string_view what, std::string_view text)
{
    // In "1-10" the dash is at 1, giving "1" and "10". "5" has none, "5-" has nothing after it,
    // and an empty text finds none either, so all three are refused here.
    const std::size_t dash = text.find('-', 1);
    if (dash == std::string_view::npos || dash + 1 == text.size())
        refuse(std::string(what) + ": " + message::quoted(text) + " is not a range LOW-HIGH, as 1-10");
    // Braces evaluate from left to right, so when both ends are bad the message is about LOW.
    const batchgen::range r{time_or_count(what, text.substr(0, dash)), time_or_count(what, text.substr(dash + 1))};
    // Equal ends are fine: 4-4 draws 4 each time. The order matters to uniform_in, which takes
    // HIGH - LOW + 1 as the number of values to draw from.
    if (r.low > r.high)
        refuse(std::string(what) + ": " + message::quoted(text) + " runs backwards (LOW is above HIGH)");
    return r;
}

// Splits "KIND:VALUE" into its two parts; VALUE is empty without a colon.
std::pair<std::string_view, std::string_view> kind_and_value(std::string_view text)
{
    // Only the first colon splits, so any later one stays in VALUE and fails when it is read as a
    // number. Both parts are views into `text` and hold no copy.
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return {text, ""};
    return {text.substr(0, colon), text.substr(colon + 1)};
}

void parse_arrivals(command& c, const char* text)
{
    // Set before the value is read, so that a refused number is reported with the whole option.
    // Being non-empty also tells check_together that --load would clash, and main that the first
    // arrival must stay as drawn.
    c.arrivals_text = std::string("--arrivals=") + text;
    const std::string& what = c.arrivals_text;
    const auto [kind, value] = kind_and_value(text);
    if (kind == "uniform" && !value.empty()) {
        c.plan.arrivals = arrival_kind::uniform;
        c.plan.span = time_or_count(what, value);
    } else if (kind == "poisson" && !value.empty()) {
        c.plan.arrivals = arrival_kind::poisson;
        c.plan.mean_gap = real_number(what, value, false);
    } else if (kind == "zero" && std::string_view(text) == "zero") {
        // The whole text was compared, since "zero:" also splits into the kind "zero" and an empty
        // value.
        c.plan.arrivals = arrival_kind::zero;
    } else {
        refuse("--arrivals: " + message::quoted(text) + " is not uniform:SPAN, poisson:GAP or zero");
    }
}

// Where a distribution of bursts is kept: the CPU bursts' or the I/O's.
struct distribution {
    // References into the plan, so parse_distribution writes straight to where the draws later
    // read; one is built for the length of a call.
    burst_kind& kind;
    batchgen::range& uniform;
    double& mean;
    double& deviation;
};

// "KIND:VALUE" of `option` ("--bursts" or "--io"); `what` is the option as
// given, for messages.
void parse_distribution(const char* option, const std::string& what, const char* text, distribution d)
{
    // Each kind sets all the members that its own draws read, so values left over from another
    // kind do no harm.
    const auto [kind, value] = kind_and_value(text);
    if (kind == "uniform" && !value.empty()) {
        d.kind = burst_kind::uniform;
        d.uniform = range_of(what, value);
    } else if (kind == "exponential" && !value.empty()) {
        d.kind = burst_kind::exponential;
        d.mean = real_number(what, value, false);
    } else if (kind == "normal" && value.find(',') != std::string_view::npos) {
        // "normal:5,2" gives a mean of 5 and a deviation of 2. Splitting at the first comma leaves
        // "2,1" of "normal:5,2,1" as the deviation, which real_number refuses, as it does an empty
        // half.
        const std::size_t comma = value.find(',');
        d.kind = burst_kind::normal;
        d.mean = real_number(what, value.substr(0, comma), true);
        d.deviation = real_number(what, value.substr(comma + 1), true);
    } else {
        refuse(std::string(option) + ": " + message::quoted(text) +
               " is not uniform:LOW-HIGH, exponential:MEAN or normal:MEAN,DEV");
    }
}

void parse_bursts(command& c, const char* text)
{
    c.bursts_text = std::string("--bursts=") + text;
    batchgen::plan& p = c.plan;
    parse_distribution("--bursts", c.bursts_text, text, {p.bursts, p.burst_range, p.burst_mean, p.burst_deviation});
}

// The job list's part of the plan, made when `option` first asks for it.
batchgen::job_plan& jobs(command& c, const std::string& option)
{
    // Made once only, so that --tickets after --io adds to the same job plan rather than resetting
    // it. That the plan exists is also what makes main write a job list.
    if (!c.plan.jobs) {
        c.plan.jobs.emplace();
        c.jobs_text = option;
    }
    return *c.plan.jobs;
}

void parse_io(command& c, const char* text)
{
    const std::string what = std::string("--io=") + text;
    batchgen::job_plan& j = jobs(c, what);
    parse_distribution("--io", what, text, {j.io, j.io_range, j.io_mean, j.io_deviation});
    // Read by check_jobs once all options are in, since --cpu-bursts may come before or after
    // --io.
    c.io_given = true;
}

// "N" or "LOW-HIGH", from 1.
void parse_cpu_bursts(command& c, const char* text)
{
    const std::string what = std::string("--cpu-bursts=") + text;
    batchgen::job_plan& j = jobs(c, what);
    const std::string_view given(text);
    // "4" becomes the range 4-4 and "2-6" goes to range_of, as does an empty text, to be refused
    // there.
    if (!given.empty() && given.find('-') == std::string_view::npos) {
        const std::int32_t n = time_or_count("--cpu-bursts", given);
        j.cpu_bursts = {n, n};
    } else {
        j.cpu_bursts = range_of("--cpu-bursts", given);
    }
    // Testing LOW is enough, as HIGH is never below it. write_job_list writes the first CPU burst
    // whatever the count, so a count of 0 could not be honoured.
    if (j.cpu_bursts.low == 0)
        refuse("--cpu-bursts: " + message::quoted(text) + ": a process has at least 1 CPU burst");
    c.cpu_bursts_given = true;
}

void parse_tickets(command& c, const char* text)
{
    batchgen::job_plan& j = jobs(c, std::string("--tickets=") + text);
    j.tickets = range_of("--tickets", text);
    // Checked after the range is stored, which does no harm, as refusing ends the parse.
    if (j.tickets->low == 0)
        refuse("--tickets: " + message::quoted(text) + ": a process has at least 1 ticket");
}

// A nice value, "-20" to "19".
std::int32_t nice_value(std::string_view text, std::string_view all)
{
    // The sign is taken off here because whole_number accepts digits only; "--5" still has a dash
    // left after this and is refused.
    const bool negative = !text.empty() && text.front() == '-';
    // One limit of 20 serves both signs, and the next test takes 20 itself away from the positive
    // side: "-20" passes, "20" does not.
    const auto magnitude = whole_number(negative ? text.substr(1) : text, 20);
    if (!magnitude || (!negative && *magnitude > 19))
        refuse("--nice: " + message::quoted(all) + ": " + message::quoted(text) +
               " is not a whole number from -20 to 19");
    // The two arms meet in an unsigned 64-bit type, so -20 passes through as 2^64 - 20; the cast
    // keeps the low 32 bits, which are -20 again.
    return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(*magnitude) : *magnitude);
}

// "LOW-HIGH", each from -20 to 19: the dash between them is the first
// after LOW's first character, as in "-5-5" and "-20--10".
void parse_nice(command& c, const char* text)
{
    batchgen::job_plan& j = jobs(c, std::string("--nice=") + text);
    const std::string_view given(text);
    // "-5-5" splits at 2 into "-5" and "5", and "-20--10" at 3 into "-20" and "-10". A lone "-5"
    // has no dash past its first character and is refused. range_of will not do here, as its
    // numbers take no sign.
    const std::size_t dash = given.find('-', 1);
    if (given.empty() || dash == std::string_view::npos || dash + 1 == given.size())
        refuse("--nice: " + message::quoted(text) + " is not a range LOW-HIGH, as -5-5");
    j.nice = batchgen::range{nice_value(given.substr(0, dash), given), nice_value(given.substr(dash + 1), given)};
    if (j.nice->low > j.nice->high)
        refuse("--nice: " + message::quoted(text) + " runs backwards (LOW is above HIGH)");
}

// A job list's checks, once all options are read.
void check_jobs(command& c)
{
    batchgen::job_plan& j = *c.plan.jobs;
    // main looks at `answers` before `jobs`, so without this refusal the job list would be dropped
    // without a word.
    if (c.answers)
        refuse("--answers writes batches for the schedulers, not the job list of " + c.jobs_text);
    if (c.plan.allow_zero)
        refuse("--allow-zero: a job list's bursts are at least 1 (" + c.jobs_text + ")");
    // A count given with --cpu-bursts stands, even 1, which leaves no place for an I/O burst.
    if (c.io_given && !c.cpu_bursts_given)
        j.cpu_bursts = {3, 3};
    // write_job_list cuts exponential and normal draws to at least 1, but uniform draws are used
    // as they fall, so their range has to start at 1 or more.
    if (j.io == burst_kind::uniform && j.io_range.low == 0)
        refuse("--io: I/O bursts are at least 1, and " +
               message::quoted(std::to_string(j.io_range.low) + "-" + std::to_string(j.io_range.high)) +
               " starts at 0");
    // A copy with the I/O distribution in the place of the CPU one, so that bursts_too_large can
    // judge it. The range is not copied, because a uniform burst cannot pass HIGH, which is at
    // most `most` already.
    batchgen::plan io = c.plan;
    io.bursts = j.io;
    io.burst_mean = j.io_mean;
    io.burst_deviation = j.io_deviation;
    const std::string too_large = batchgen::bursts_too_large(io);
    if (!too_large.empty())
        refuse("--io: " + too_large);
}

// The checks that take more than one option, once all are read.
void check_together(command& c)
{
    batchgen::plan& p = c.plan;
    if (c.bursts_text.empty())
        c.bursts_text = "--bursts=uniform:1-10";
    if (p.jobs)
        check_jobs(c);
    // Uniform draws are not cut to the least burst as the other kinds are, so a range from 0 would
    // give bursts of 0 unasked.
    if (p.bursts == burst_kind::uniform && p.burst_range.low == 0 && !p.allow_zero)
        refuse(c.bursts_text + ": bursts of 0 need --allow-zero");
    // The draws are narrowed to 32 bits after rounding with no test of their own; this check is
    // what keeps them in range.
    const std::string too_large = batchgen::bursts_too_large(p);
    if (!too_large.empty())
        refuse(c.bursts_text + ": " + too_large);
    if (c.load == 0.0)
        return;
    // Any --arrivals clashes, even a Poisson one, since --load sets both the kind and the gap.
    if (!c.arrivals_text.empty()) {
        refuse(p.arrivals == arrival_kind::poisson
                   ? "--load and " + c.arrivals_text + " both set the mean gap"
                   : "--load makes the arrivals Poisson, and cannot go with " + c.arrivals_text);
    }
    // A job list's process asks for its mean number of CPU bursts times the
    // mean burst.
    const double bursts_a_process = p.jobs
        ? (static_cast<double>(p.jobs->cpu_bursts.low) + static_cast<double>(p.jobs->cpu_bursts.high)) / 2.0
        : 1.0;
    // With uniform:1-10 the mean burst is 5.5, so a load of 0.5 gives a gap of 11. In a job list
    // with 1-5 CPU bursts a process asks for 3 * 5.5 = 16.5, and the gap is 33.
    const double mean = batchgen::mean_burst(p) * bursts_a_process;
    // The mean is that of the distribution before its draws are cut, so normal:0,3 is refused here
    // although its bursts come out as 1 or more.
    if (mean <= 0.0)
        refuse("--load: the mean burst of " + c.bursts_text + " is 0, so no gap gives a load");
    p.arrivals = arrival_kind::poisson;
    p.mean_gap = mean / c.load;
    // A very small load gets here: 5.5 / 0.000000001 is 5500000000, past the largest time.
    if (p.mean_gap > most || p.mean_gap <= 0.0)
        refuse("--load: the mean gap, the mean burst / R, is not above 0 and at most 2147483647");
    // From here on --load stands for the arrivals option, so main names it when an arrival comes
    // too late.
    c.arrivals_text = c.load_text;
}

void take_seed(command& c, const char* text)
{
    // With this limit the comparison in whole_number refuses nothing, and a seed too large is
    // caught by the range error of from_chars.
    const auto seed = whole_number(text, UINT64_MAX);
    if (!seed)
        refuse("--seed: " + message::quoted(text) + " is not a whole number from 0 to 18446744073709551615");
    c.plan.seed = *seed;
    c.seeded = true;
}

void take_load(command& c, const char* text)
{
    c.load = real_number("--load", text, false);
    c.load_text = std::string("--load=") + text;
}

// The command line, or false when the heap runs out.
bool parse(int argc, char** argv, command& c)
{
    // Every handler writes into `c` by reference and checks its own value only; what depends on
    // several options waits for check_together, so their order on the command line does not
    // matter.
    const command_line::option table[] = {
        {"processes", 'n', true, [&](const char* v) { c.plan.processes = time_or_count("--processes", v); }},
        {"seed", 's', true, [&](const char* v) { take_seed(c, v); }},
        {"arrivals", 'a', true, [&](const char* v) { parse_arrivals(c, v); }},
        {"bursts", 'b', true, [&](const char* v) { parse_bursts(c, v); }},
        {"load", 'l', true, [&](const char* v) { take_load(c, v); }},
        {"priorities", 'p', true, [&](const char* v) { c.plan.priorities = range_of("--priorities", v); }},
        {"allow-zero", 'z', false, [&](const char*) { c.plan.allow_zero = true; }},
        {"answers", 0, false, [&](const char*) { c.answers = true; }},
        {"io", 'i', true, [&](const char* v) { parse_io(c, v); }},
        {"cpu-bursts", 'c', true, [&](const char* v) { parse_cpu_bursts(c, v); }},
        {"tickets", 't', true, [&](const char* v) { parse_tickets(c, v); }},
        {"nice", 0, true, [&](const char* v) { parse_nice(c, v); }},
    };
    return command_line::parse(argc, argv, batchgen_program, table, [&](command_line::operands given) {
        if (!given.empty())
            refuse("unexpected operand " + message::quoted(given[0]));
        check_together(c);
    });
}

// Nanoseconds, so that runs shortly after one another still draw different batches.
std::uint64_t seed_from_clock()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

} // namespace

int main(int argc, char** argv)
{
    // The command line and the arrival times come before the output, with
    // the same care for a heap that runs out; an arrival past the largest
    // time is a usage error, found before anything is written.
    command c;
    if (!parse(argc, argv, c))
        return batchgen_program.failure_status;
    std::vector<std::int32_t> arrivals;
    const bool made = io::parse_reporting(program, [&] {
        try {
            if (!c.seeded) {
                c.plan.seed = seed_from_clock();
                // The seed goes to standard error, which keeps standard output a batch that a
                // scheduler can read. Given back as --seed with the same options, it makes the
                // same batch.
                io::write_all(STDERR_FILENO, message::diagnostic(program, "seed " + std::to_string(c.plan.seed)));
            }
            // The times come in ascending order, so the first is the earliest, and putting 0 there
            // keeps the order.
            arrivals = batchgen::arrival_times(c.plan);
            // The default exercise starts at 0, as a textbook's does: the
            // earliest of its uniform arrivals is moved there. Arrivals
            // asked for are drawn as asked.
            if (c.arrivals_text.empty() && !arrivals.empty())
                arrivals.front() = 0;
        } catch (const message::failure& late) {
            // Only Poisson arrivals can fail this way, and those come from --arrivals or --load,
            // so `arrivals_text` is never empty here.
            command_line::usage_error(
                batchgen_program, c.arrivals_text + ": " + late.what() + "; ask for fewer processes or a shorter gap");
        }
    });
    if (!made)
        return batchgen_program.failure_status;
    return io::run_on_standard_output(program, [&](io::output& out) {
        // All three writers take the same arrival times, and each draws its bursts from the seed
        // in the plan, so the seed must be settled by now.
        if (c.answers)
            batchgen::write_answers(out, c.plan, arrivals);
        else if (c.plan.jobs)
            batchgen::write_job_list(out, c.plan, arrivals);
        else
            batchgen::write_batch(out, c.plan, arrivals);
    });
}
