// The figures of a report and the checks of the whole schedule that its
// rows alone give: the figures worked out from the rows, the runs of a
// report without slices put in time order and checked for overlaps, and
// the averages line checked against the sums of the times.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "report_reader/lines.h"
#include "report_reader/report.h"
#include "report_reader/table.h"

namespace report_reader {

// The averages line as it was read, kept while the lines after it are.
struct averages_line {
    std::string text;
    std::int64_t line = 0;
    bool unended = false; // the input ended without its newline
};

// The figures of the rows, and of a schedule without slices, where a
// process first runs at et - bt, so that its response is its wait, and
// the processor passes from each process that takes time to the next.
void work_out_figures(report& r);

// The runs of a report without slices, a process each, put in time order,
// where none may start before the one holding the processor ends; the
// processes that took no time come before the one that starts at their
// instant.
void check_overlap(const cursor& in, const table& rows, report& r);

// The sums of the turnaround and the waiting times that the averages line
// must give.
struct time_sums {
    double turnaround = 0;
    double waiting = 0;
};

// The schedulers add the times up in order of completion. Their sums are
// the integer totals while those are exact (below 2^53), as they are but
// for the largest reports; past that, the sums taken in that order.
time_sums exact_sums(const table& rows);
time_sums sums_in_order(std::span<const run> completion_order);

// The averages line is what the sums give; the average times are then
// kept among the figures.
void check_averages(const cursor& in, const averages_line& averages, const time_sums& sums, report& r);

} // namespace report_reader
