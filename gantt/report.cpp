#include "gantt/report.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <unistd.h>
#include <utility>

#include "console/console.h"
#include "sched/report_format.h"

namespace gantt {

namespace {

constexpr std::size_t block_size = 1 << 16;

std::string_view without_newline(std::string_view text)
{
    return text.substr(0, text.size() - 1);
}

// The prompts run together on one line, as a scheduler writes them when its
// input does not come from a terminal.
constexpr std::string_view prompt_line = "Number of processes: Arrival time and Burst time:";
static_assert(prompt_line.size() + 1 == report_format::count_prompt.size() + report_format::pairs_prompt.size());

struct row {
    std::int32_t id, at, bt, et, tat, wt;
};

// A decimal integer with an optional '-', as the schedulers write one, in
// 32 bits; `next` moves past it.
bool parse_field(const char*& next, const char* end, std::int32_t& value)
{
    const bool negative = next != end && *next == '-';
    const char* digits = next + (negative ? 1 : 0);
    const char* p = digits;
    std::int64_t magnitude = 0;
    // Eleven digits are already too many, so the magnitude cannot overflow.
    while (p != end && p - digits < 11 && static_cast<unsigned>(*p - '0') < 10)
        magnitude = magnitude * 10 + (*p++ - '0');
    if (p == digits || (p != end && static_cast<unsigned>(*p - '0') < 10))
        return false;
    const std::int64_t signed_value = negative ? -magnitude : magnitude;
    if (signed_value < std::numeric_limits<std::int32_t>::min() ||
        signed_value > std::numeric_limits<std::int32_t>::max())
        return false;
    value = static_cast<std::int32_t>(signed_value);
    next = p;
    return true;
}

// Exactly six decimal integers joined by tabs.
bool parse_row(std::string_view line, row& into)
{
    std::array<std::int32_t, report_format::fields> values{};
    const char* next = line.data();
    const char* const end = line.data() + line.size();
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            if (next == end || *next != report_format::field_separator)
                return false;
            ++next;
        }
        if (!parse_field(next, end, values[i]))
            return false;
    }
    if (next != end)
        return false;
    into = {values[0], values[1], values[2], values[3], values[4], values[5]};
    return true;
}

std::string where(const std::string& title, std::int64_t line)
{
    return title + ":" + std::to_string(line);
}

std::string process(std::int32_t id)
{
    std::string name = "P";
    return name += std::to_string(id);
}

// The checks of one row that need nothing but the row; `at` gives the
// place for a message.
template <class Place>
void check_row(const row& r, const Place& at)
{
    const std::array<std::pair<const char*, std::int32_t>, 5> times{{{"arrival time", r.at},
                                                                     {"burst time", r.bt},
                                                                     {"completion time", r.et},
                                                                     {"turnaround time", r.tat},
                                                                     {"waiting time", r.wt}}};
    for (const auto& [name, value] : times)
        if (value < 0) [[unlikely]]
            console::fail({at(), process(r.id), std::string(name) + " " + std::to_string(value) + " is negative"});
    const std::int64_t tat = std::int64_t{r.et} - r.at;
    if (r.tat != tat) [[unlikely]]
        console::fail({at(), process(r.id),
                       "turnaround time " + std::to_string(r.tat) + " is not ET - AT = " + std::to_string(tat)});
    const std::int64_t wt = std::int64_t{r.tat} - r.bt;
    if (r.wt != wt) [[unlikely]]
        console::fail(
            {at(), process(r.id), "waiting time " + std::to_string(r.wt) + " is not TAT - BT = " + std::to_string(wt)});
}

// LSD radix sort of the runs by start time, 13 bits a pass, each pass
// stable and a pass skipped where every start has the same digit; then the
// runs that share a start are put in order of end (the instants first) and
// id.
void sort_in_time_order(std::vector<run>& runs)
{
    // Two passes cover times up to 2^26, the third the rest of the 31 bits.
    constexpr int digit_bits = 13;
    constexpr int passes = 3;
    constexpr std::size_t radix = std::size_t{1} << digit_bits;
    const auto digit = [](const run& r, int pass) {
        return (static_cast<std::uint32_t>(r.start) >> (pass * digit_bits)) & (radix - 1);
    };
    std::vector<std::array<std::size_t, radix>> counts(passes);
    for (const run& r : runs)
        for (int pass = 0; pass < passes; ++pass)
            ++counts[static_cast<std::size_t>(pass)][digit(r, pass)];
    std::vector<run> spare;
    for (int pass = 0; pass < passes; ++pass) {
        auto& count = counts[static_cast<std::size_t>(pass)];
        if (runs.empty() || count[digit(runs[0], pass)] == runs.size())
            continue;
        std::size_t offset = 0;
        for (std::size_t& c : count)
            offset += std::exchange(c, offset);
        spare.resize(runs.size());
        for (const run& r : runs)
            spare[count[digit(r, pass)]++] = r;
        runs.swap(spare);
    }
    for (auto group = runs.begin(); group != runs.end();) {
        const auto next = std::find_if(group, runs.end(), [&](const run& r) { return r.start != group->start; });
        if (next - group > 1)
            std::sort(group, next,
                      [](const run& a, const run& b) { return a.end != b.end ? a.end < b.end : a.id < b.id; });
        group = next;
    }
}

} // namespace

line_source::line_source(int fd) : fd_(fd), buffer_(block_size) {}

line_source::line_source(std::string_view memory) : memory_(memory), end_(memory.size()), at_end_(true) {}

bool line_source::fill()
{
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    for (;;) {
        const ssize_t got = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
        if (got >= 0) {
            end_ += static_cast<std::size_t>(got);
            at_end_ = got == 0;
            memory_ = std::string_view(buffer_.data(), end_);
            return got > 0;
        }
        if (errno != EINTR)
            console::fail({"read error", std::strerror(errno)});
    }
}

bool line_source::next(std::string_view& line)
{
    cut_ = false;
    for (;;) {
        const std::size_t newline = memory_.find('\n', begin_);
        if (newline != std::string_view::npos && newline < end_) {
            line = memory_.substr(begin_, newline - begin_);
            begin_ = newline + 1;
            ++number_;
            return true;
        }
        if (at_end_ || end_ - begin_ == buffer_.size()) {
            if (begin_ == end_)
                return false;
            // The last line without its newline, or a line too long.
            cut_ = !at_end_;
            line = memory_.substr(begin_, end_ - begin_);
            begin_ = end_;
            ++number_;
            return true;
        }
        fill();
    }
}

report read_report(line_source& lines, std::string title)
{
    std::string_view line;
    const auto next = [&] {
        try {
            return lines.next(line);
        } catch (const console::failure& problem) {
            console::fail({title, problem.what()});
        }
    };
    const auto here = [&] { return where(title, std::max<std::int64_t>(lines.number(), 1)); };
    const auto check_length = [&] {
        if (lines.cut())
            console::fail({here(), "a line longer than " + std::to_string(block_size) + " bytes"});
    };

    bool more = next();
    check_length();
    if (more && line == prompt_line) {
        more = next();
        check_length();
    }
    if (!more)
        console::fail({here(), "the header line is missing (end of input)"});
    if (line != without_newline(report_format::header))
        console::fail({here(), console::quoted(line) + " is not the header line"});
    const std::int64_t first_row_line = lines.number() + 1;

    report result{title, {}, {}};
    figures& summary = result.summary;
    std::vector<run>& runs = result.runs;
    for (;;) {
        if (!next())
            console::fail({here(), "the averages line is missing (end of input)"});
        check_length();
        if (line.starts_with("avg:"))
            break;
        row r{};
        if (!parse_row(line, r))
            console::fail({here(), console::quoted(line) + " is not a row of six integers"});
        const auto expected_id = static_cast<std::int64_t>(runs.size());
        if (r.id != expected_id)
            console::fail({here(),
                           "the row of " + process(r.id) + " where " + process(static_cast<std::int32_t>(expected_id)) +
                               "'s should be (rows come in id order from 0)"});
        check_row(r, here);
        runs.push_back({r.et - r.bt, r.et, r.id, r.at});
        summary.makespan = std::max<std::int64_t>(summary.makespan, r.et);
        summary.busy += r.bt;
        if (!summary.longest_wait || r.wt > *summary.longest_wait) {
            summary.longest_wait = r.wt;
            summary.longest_waiter = r.id;
        }
    }
    const std::string averages(line);
    const std::int64_t averages_line = lines.number();
    std::optional<std::string> trailing;
    if (next())
        trailing = where(result.title, lines.number()) + ": " + console::quoted(line) + " follows the averages line";

    // In time order; the processes that took no time come before the one
    // that starts at their instant.
    sort_in_time_order(runs);
    std::int32_t free_at = 0;
    std::int32_t holder = -1;
    for (const run& r : runs) {
        if (r.start < free_at)
            console::fail({where(result.title, first_row_line + r.id),
                           process(r.id) + " runs from " + std::to_string(r.start) + " to " + std::to_string(r.end) +
                               " while " + process(holder) + " holds the processor until " + std::to_string(free_at)});
        if (r.end > free_at || holder < 0) {
            free_at = r.end;
            holder = r.id;
        }
    }
    summary.processes = static_cast<std::int64_t>(runs.size());
    summary.idle = summary.makespan - summary.busy;
    if (summary.makespan > 0) {
        const auto makespan = static_cast<double>(summary.makespan);
        summary.utilisation = 100.0 * static_cast<double>(summary.busy) / makespan;
        summary.throughput = static_cast<double>(summary.processes) / makespan;
    }

    // The schedulers add the times up in order of completion, which is time
    // order here; the averages line must be what those sums give.
    double tat_sum = 0;
    double wt_sum = 0;
    for (const run& r : runs) {
        tat_sum += static_cast<double>(r.end - r.arrival);
        wt_sum += static_cast<double>(r.start - r.arrival);
    }
    const std::string expected = report_format::averages_line(tat_sum / static_cast<double>(summary.processes),
                                                              wt_sum / static_cast<double>(summary.processes));
    if (averages != without_newline(expected)) {
        const std::string_view figures = without_newline(expected).substr(report_format::averages_prefix.size());
        const std::size_t tab = figures.find('\t');
        console::fail({where(result.title, averages_line),
                       console::quoted(averages) + " does not match the rows, whose averages are " +
                           std::string(figures.substr(0, tab)) + " and " + std::string(figures.substr(tab + 1))});
    }
    if (summary.processes > 0) {
        summary.average_turnaround = tat_sum / static_cast<double>(summary.processes);
        summary.average_waiting = wt_sum / static_cast<double>(summary.processes);
    }
    if (trailing)
        throw console::failure(*trailing);
    return result;
}

report read_report(std::string_view text, std::string title)
{
    line_source lines(text);
    return read_report(lines, std::move(title));
}

} // namespace gantt
