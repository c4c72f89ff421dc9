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

// gantt's report holds one run a process in time order: the run's end is
// the ET, its length the BT.
schedule from_report(const gantt::report& report)
{
    schedule result;
    result.title = report.title;
    result.processes.resize(report.runs.size());
    result.slices.reserve(report.runs.size());
    for (const gantt::run& r : report.runs) {
        const std::int32_t tat = r.end - r.arrival;
        const std::int32_t bt = r.end - r.start;
        result.processes[static_cast<std::size_t>(r.id)] = {r.id, r.arrival, bt, std::nullopt, r.end, tat, tat - bt};
        result.slices.push_back({r.id, r.start, r.end});
    }
    result.average_turnaround = printed(report.summary.average_turnaround);
    result.average_waiting = printed(report.summary.average_waiting);
    return result;
}

} // namespace

schedule read_schedule(int fd, const std::string& title)
{
    gantt::line_source lines(fd);
    return from_report(gantt::read_report(lines, title));
}

schedule read_schedule(const std::string& text, const std::string& title)
{
    return from_report(gantt::read_report(text, title));
}

} // namespace schedcheck
