// The model of a chart, which the text and the SVG writers share and only
// draw. Worked out once from the reports read, it holds the end of the
// shared time scale, each report's figures as text, and the comparison's
// rows with the width of each column. The schedule itself is walked as
// segments, with the idle stretches between them, and measured as the
// processor's busy time in bins of time.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "report_reader/report.h"

namespace gantt {

// The reports drawn, as the report reader gives them.
using report_reader::busy_stretch;
using report_reader::figures;
using report_reader::process;
using report_reader::process_name;
using report_reader::report;
using report_reader::run;

// On a processor's lane of an extended report, the id of a run that is
// the processor switching to process `id`: below every other id.
inline std::int32_t switch_to(std::int32_t id)
{
    return -3 - id;
}

// A stretch of time from `start` to `end`: process `id` running, the
// processor idle when `id` is -1, busy with processes not told apart
// when it is `busy_stretch`, or switching to a process (`switch_to`).
struct segment {
    std::int64_t start;
    std::int64_t end;
    std::int32_t id;
    bool idle() const { return id == -1; }
    bool busy_stretch() const { return id == gantt::busy_stretch; }
    bool switching() const { return id <= -3; }
};

// An extended report's lanes, a processor each, as reports of their own
// that the writers draw as they draw a report of one processor: the
// title "CPU n", the report's makespan and count, and as runs that
// processor's runs and switches, in time order.
std::vector<report> lanes_of(const report& r);

// The lanes a report takes in the SVG chart: one, or for an extended
// report one a processor, and one for the I/O when there is any.
std::size_t lanes_drawn(const report& r);
bool has_io(const report& r);

// The processes that do I/O, in the order of the rows of the I/O lane:
// as their first I/O bursts come in the report.
std::vector<std::int32_t> io_rows(const report& r);

// An extended report's I/O bursts in a line, "I/O: P0 6-9, P1 7-12", each
// process's bursts in time order, the processes in id order; empty when
// there are none.
std::string io_line(const report& r);

// Calls `visit` with every segment of the schedule in time order, from time
// 0 to the last completion, an idle segment for each gap.
template <class Visit>
void for_each_segment(const report& r, Visit&& visit)
{
    std::int64_t clock = 0;
    for (const run& p : r.runs) {
        if (p.start > clock)
            visit(segment{clock, p.start, -1});
        visit(segment{p.start, p.end, p.id});
        clock = p.end;
    }
}

// "P<id>", "idle", "busy", or "~" for a switch.
std::string label(const segment& s);

// The latest completion over all reports: the end of the shared time scale.
std::int64_t shared_end(std::span<const report> reports);

// Tick values at round numbers (1, 2 or 5 times a power of ten apart) from 0
// up to `end`, at least `least` and usually under twice as many.
std::vector<std::int64_t> round_ticks(std::int64_t end, int least);

// The least round number of time units a column (1, 2 or 5 times a power
// of ten) at which `span` units fit in `columns` columns.
std::int64_t round_step(std::int64_t span, std::int64_t columns);

// `count` bins of time that cover 0 to `end` in whole time units: bin `i`
// runs from boundary(i) = i * end / count to boundary(i + 1).
struct time_bins {
    std::int64_t end;
    std::int64_t count;
    std::int64_t boundary(std::int64_t i) const { return i * end / count; }
};

// How long the processor was busy within each bin.
std::vector<std::int64_t> busy_per_bin(const report& r, const time_bins& bins);

// An extended report's time in I/O within each bin, all processes' added:
// over a bin's length, how many were in I/O at once on average.
std::vector<std::int64_t> io_per_bin(const report& r, const time_bins& bins);

// Calls `visit` with the wait of every process of the report, in no
// particular order. A wait is TAT - BT, as in the WT column: from arrival
// to the first time on the processor.
template <class Visit>
void for_each_wait(const report& r, Visit&& visit)
{
    if (r.jobs) {
        for (std::size_t id = 0; id < r.processes.size(); ++id)
            visit(std::int64_t{report_reader::waiting_time(r, id)});
        return;
    }
    for (const process& p : r.processes)
        visit(std::int64_t{p.wt()});
}

// The waits of the reports, counted on one shared axis. Bin `i` holds the
// waits from `i * step` up to, but not including, `(i + 1) * step`. The
// last bin holds the longest wait of all.
struct wait_histogram {
    std::int64_t step = 1;
    std::int64_t bins = 0;
    std::int64_t longest = 0; // of all the reports
    std::vector<std::vector<std::int64_t>> counts; // a report each
};

// The histogram of at most `bins` bins; the step a round number.
wait_histogram waits_of(std::span<const report> reports, std::int64_t bins);

// The figures of one report, a name and a value a line.
struct figure_line {
    std::string name;
    std::string value;
};
std::vector<figure_line> summary_lines(const figures& f);

// An extended report's figures past those: the time switching, and each
// processor's utilisation.
std::vector<figure_line> processor_lines(const report& r);

// The longest wait and who had it, "t (Pi)"; "-" for an empty batch.
std::string longest_wait(const figures& f);

// The figures of the reports as tab-separated values for a study: a
// header line, then a line a report, its title first (a tab or a newline
// of a label written as a blank) and then the summary's figures in the
// summary's order, plain numbers without units: the utilisation in
// percent, each longest time apart from the process that had it (its ID),
// and "-" for a figure that is undefined.
std::string figures_tsv(std::span<const report> reports);

// How the reports' batches differ, the first difference that the reports
// show, in a line: the number of processes, the sum of the bursts, or a
// process's arrival or burst; empty when none is seen, for the same batch.
std::string batch_difference(std::span<const report> reports);

// The comparison of several reports: a row a report, named by its
// printable title, and a column a figure. Where a figure has a best value,
// '*' marks it, unless `starred` is false.
struct table {
    std::vector<std::string> headings;
    std::vector<std::vector<std::string>> rows;
};
table comparison(std::span<const report> reports, bool starred = true);

// The width of each column: its widest cell, the heading included.
std::vector<std::size_t> column_widths(const table& t);

// A report as a chart draws it: the report, and its figures as text.
struct charted_report {
    const report* source;
    std::vector<figure_line> figures;
};

// The comparison as drawn: its table, each column's width, and where each
// column starts, in characters from the left. Two blanks part a column from
// the widest cell of the one before. The reports of different batches are
// compared with nothing marked best, and `batches_differ` says how.
struct comparison_model {
    std::string batches_differ;
    table cells;
    std::vector<std::size_t> widths;
    std::vector<std::size_t> starts;
};

// The comparison of `reports`, one or more; a lone report's has no best.
comparison_model compared_of(std::span<const report> reports);

// Everything a writer draws but the segments and the time axes, whose
// ticks each writer places for itself.
struct chart_model {
    std::int64_t end = 0; // of the shared time scale
    std::vector<charted_report> charted; // a report each, in the order given
    std::optional<comparison_model> compared; // with two reports or more
};

// The model of the chart of `reports`.
chart_model model_of(std::span<const report> reports);

} // namespace gantt
