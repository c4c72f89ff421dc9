/*
 * Derives a schedule's summary numbers from its rows, and refuses rows that overlap in time or an
 * averages line that disagrees with them. The makespan, the busy time and the longest wait must be
 * in the summary before the figures are worked out; the process count set there is the divisor for
 * the averages, so their check comes later. The overlap check also builds the runs in time order,
 * and for a large report the sums are then taken over those runs.
 */
#include "report_reader/figures.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "message/message.h"
#include "report_format/report_format.h"
#include "sort/radix_sort.h"

namespace report_reader {

void work_out_figures(report& r)
{
    figures& summary = r.summary;
    summary.processes = static_cast<std::int64_t>(r.processes.size());
    summary.idle = summary.makespan - summary.busy;
    // With a makespan of 0 both ratios stay unset instead of dividing by zero.
    if (summary.makespan > 0) {
        const auto makespan = static_cast<double>(summary.makespan);
        summary.utilisation = 100.0 * static_cast<double>(summary.busy) / makespan;
        summary.throughput = static_cast<double>(summary.processes) / makespan;
    }
    // With slices a process may first run before et - bt, so the rows alone cannot give its
    // response or the switches.
    if (r.sliced)
        return;
    summary.longest_response = summary.longest_wait;
    summary.longest_responder = summary.longest_waiter;
    std::int64_t running = 0;
    for (const process& p : r.processes)
        running += p.bt > 0 ? 1 : 0;
    // Bursts of 4, 0 and 2 give two running processes and one switch; the floor of 0 keeps an
    // empty batch from counting -1.
    summary.context_switches = std::max<std::int64_t>(running - 1, 0);
}

namespace {

// The runs by start time, by the radix sort of sort/; then the runs that
// share a start are put in order of end (the instants first) and id.
void sort_in_time_order(memory::large_vector<run>& runs, sort::digit_counts& counts)
{
    // The counts were gathered by the caller from these same starts, one for each run.
    sort::radix_sort(
        runs, [](const run& r) { return r.start; }, counts);
    for (auto group = runs.begin(); group != runs.end();) {
        // The search begins at the group's own first run, which always matches, so `next` moves on
        // by at least one and the loop ends.
        const auto next = std::find_if(group, runs.end(), [&](const run& r) { return r.start != group->start; });
        // An instant 5 to 5 has to precede a run 5 to 8, or the overlap check would see it start
        // at 5 while the processor is held until 8.
        if (next - group > 1)
            std::sort(group, next,
                      [](const run& a, const run& b) { return a.end != b.end ? a.end < b.end : a.id < b.id; });
        group = next;
    }
}

// A run a process, from et - bt to et, in time order. They are made in id
// order, which is time order already when the processes ran in the order
// of their ids, as fcfs's do on a batch in order of arrival; then the sort
// and its spare room are not needed.
void runs_in_time_order(report& r)
{
    sort::digit_counts counts;
    bool in_order = true;
    r.runs.resize(r.processes.size());
    for (std::size_t id = 0; id < r.processes.size(); ++id) {
        const process& p = r.processes[id];
        const run next{p.et - p.bt, p.et, static_cast<std::int32_t>(id), p.at};
        if (id > 0) {
            const run& before = r.runs[id - 1];
            // Equal starts with equal ends are in order too, because the ids rise as the runs are
            // made.
            in_order = in_order && (before.start != next.start ? before.start < next.start : before.end <= next.end);
        }
        r.runs[id] = next;
        // Counted even while the order holds, since only the last run settles whether the sort is
        // needed.
        counts.add(static_cast<std::uint32_t>(next.start));
    }
    if (!in_order)
        sort_in_time_order(r.runs, counts);
}

} // namespace

void check_overlap(const cursor& in, const table& rows, report& r)
{
    runs_in_time_order(r);
    std::int32_t free_at = 0;
    std::int32_t holder = -1;
    for (const run& p : r.runs) {
        // A start equal to `free_at` is accepted: a run may begin at the instant the last one
        // ends.
        if (p.start < free_at)
            message::fail({in.at(rows.row_line(p.id)),
                           process_name(p.id) + " runs from " + std::to_string(p.start) + " to " +
                               std::to_string(p.end) + " while " + process_name(holder) +
                               " holds the processor until " + std::to_string(free_at)});
        // The first run becomes the holder even if it ends at 0; later, an instant at `free_at`
        // leaves the holder as it is, so a message names the process that took the time.
        if (p.end > free_at || holder < 0) {
            free_at = p.end;
            holder = p.id;
        }
    }
}

time_sums exact_sums(const table& rows)
{
    return {static_cast<double>(rows.tat_total), static_cast<double>(rows.wt_total)};
}

time_sums sums_in_order(std::span<const run> completion_order)
{
    time_sums sums;
    for (const run& r : completion_order) {
        // An arrival of 2 with a run from 5 to 9 adds 7 to the turnaround and 3 to the waiting.
        sums.turnaround += static_cast<double>(r.end - r.arrival);
        sums.waiting += static_cast<double>(r.start - r.arrival);
    }
    return sums;
}

void check_averages(const cursor& in, const averages_line& averages, const time_sums& sums, report& r)
{
    figures& summary = r.summary;
    const auto count = static_cast<double>(summary.processes);
    const std::string_view prefix =
        r.priorities ? report_format::priority_averages_prefix : report_format::averages_prefix;
    // The line is rebuilt and compared as text, so it must show the very digits the format writes;
    // there is no numeric tolerance.
    const std::string expected = report_format::averages_line(sums.turnaround / count, sums.waiting / count, prefix);
    if (!leniency::same(averages.text, without_newline(expected))) {
        // Past the prefix the two averages stand with a tab between them, and the message quotes
        // each side of it.
        const std::string_view both = without_newline(expected).substr(prefix.size());
        const std::size_t tab = both.find('\t');
        message::fail({in.at(averages.line),
                       quoted_line(averages.text,
                                   "does not match the rows, whose averages are " + std::string(both.substr(0, tab)) +
                                       " and " + std::string(both.substr(tab + 1)))});
    }
    if (summary.processes > 0) {
        summary.average_turnaround = sums.turnaround / count;
        summary.average_waiting = sums.waiting / count;
        if (!r.sliced)
            summary.average_response = summary.average_waiting;
    }
}

} // namespace report_reader
