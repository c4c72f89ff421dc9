#include "schedcheck/report_adapter.h"

#include <array>
#include <cstdio>

#include "gantt/report.h"

namespace schedcheck {

namespace {

// "%lg", as the report's averages line prints an average; an empty batch
// has none, and its report prints 0/0 as "-nan".
std::string printed(const std::optional<double>& average)
{
    if (!average)
        return "-nan";
    std::array<char, 64> text{};
    const int size = std::snprintf(text.data(), text.size(), "%lg", *average);
    return {text.data(), static_cast<std::size_t>(size)};
}

// gantt's report with its table kept: the rows as they were read, and
// the runs, which are the slices of a report that lists them, or else one
// a process, in time order.
schedule from_report(const gantt::report& report)
{
    schedule result;
    result.title = report.title;
    result.priorities = report.priorities;
    result.preemptive = report.sliced;
    result.processes.reserve(report.table.size());
    for (const gantt::table_row& r : report.table)
        result.processes.push_back(
            {r.id, r.at, r.bt, report.priorities ? std::optional(r.pr) : std::nullopt, r.et, r.tat, r.wt});
    result.slices.reserve(report.runs.size());
    for (const gantt::run& r : report.runs)
        result.slices.push_back({r.id, r.start, r.end});
    result.average_turnaround = printed(report.summary.average_turnaround);
    result.average_waiting = printed(report.summary.average_waiting);
    return result;
}

} // namespace

schedule read_schedule(int fd, const std::string& title)
{
    gantt::line_source lines(fd);
    return from_report(gantt::read_report(lines, title, gantt::keep::table));
}

schedule read_schedule(const std::string& text, const std::string& title)
{
    return from_report(gantt::read_report(text, title, gantt::keep::table));
}

} // namespace schedcheck
