// The model of a chart, which the text and the SVG writers share and only
// draw: worked out once from the reports read, it holds the shared time
// scale and its round ticks, each report's figures as text, and the
// comparison's rows with the width of each column. The schedule itself is
// walked as segments with the idle stretches between them, and measured as
// the processor's busy time over slices of time.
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

// A stretch of time from `start` to `end`: process `id` running, the
// processor idle when `id` is -1, or busy with processes not told apart
// when it is `busy_stretch`.
struct segment {
    std::int64_t start;
    std::int64_t end;
    std::int32_t id;
    bool idle() const { return id == -1; }
    bool busy_stretch() const { return id == gantt::busy_stretch; }
};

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

// "P<id>", "idle", or "busy".
std::string label(const segment& s);

// The latest completion over all reports: the end of the shared time scale.
std::int64_t shared_end(std::span<const report> reports);

// Tick values at round numbers (1, 2 or 5 times a power of ten apart) from 0
// up to `end`, at least `least` and usually under twice as many.
std::vector<std::int64_t> round_ticks(std::int64_t end, int least);

// The least round number of time units (1, 2 or 5 times a power of ten)
// a column, at which `span` units take at most `columns` columns.
std::int64_t round_step(std::int64_t span, std::int64_t columns);

// Time `slice(i)` = i * end / count, for i from 0 to count: `count` slices
// that cover 0 to `end` in whole time units.
struct slices {
    std::int64_t end;
    std::int64_t count;
    std::int64_t boundary(std::int64_t i) const { return i * end / count; }
};

// How long the processor was busy within each slice.
std::vector<std::int64_t> busy_per_slice(const report& r, const slices& s);

// Calls `visit` with the wait of every process of the report (from its
// arrival to its first time on the processor, as the WT column has it:
// TAT - BT), in no particular order.
template <class Visit>
void for_each_wait(const report& r, Visit&& visit)
{
    for (const process& p : r.processes)
        visit(std::int64_t{p.wt()});
}

// The waits of the reports counted on one shared axis: bin `i` holds the
// waits from `i * step` to `(i + 1) * step` (excluded), for every report,
// its longest wait in the last nonempty bin.
struct wait_histogram {
    std::int64_t step = 1;
    std::int64_t bins = 0;
    std::int64_t longest = 0; // of all the reports
    std::vector<std::vector<std::int64_t>> counts; // a report each
};

// The histogram of at most `bins` bins; the step a round number.
wait_histogram waits_of(std::span<const report> reports, std::int64_t bins);

// A number as "%lg" prints it.
std::string format_number(double value);

// The figures of one report, a name and a value a line.
struct figure_line {
    std::string name;
    std::string value;
};
std::vector<figure_line> summary_lines(const figures& f);

// The comparison of several reports: a row each, named by its report's
// printable title, a column a figure, the best value of each column that
// has one marked with '*'.
struct table {
    std::vector<std::string> headings;
    std::vector<std::vector<std::string>> rows;
};
table comparison(std::span<const report> reports);

// The width of each column: its widest cell, the heading included.
std::vector<std::size_t> column_widths(const table& t);

// A report as a chart draws it: the report, and its figures as text.
struct lane {
    const report* source;
    std::vector<figure_line> figures;
};

// The comparison as drawn: its table, and where each column starts, in
// characters from the left, its cells two blanks past the widest cell of
// the column before.
struct comparison_model {
    table cells;
    std::vector<std::size_t> widths;
    std::vector<std::size_t> starts;
};

// Everything a writer draws but the segments.
struct chart_model {
    std::int64_t end = 0; // of the shared time scale
    std::vector<std::int64_t> ticks; // round times on the shared scale
    std::vector<lane> lanes; // a report each, in the order given
    std::optional<comparison_model> compared; // with two reports or more
};

// The model of the chart of `reports`, with at least `least_ticks` ticks
// on the shared scale.
chart_model model_of(std::span<const report> reports, int least_ticks);

} // namespace gantt
