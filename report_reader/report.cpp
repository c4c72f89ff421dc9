#include "report_reader/report.h"

#include <utility>

#include "message/message.h"
#include "report_format/report_format.h"
#include "report_format/simulation_format.h"
#include "report_reader/extended.h"
#include "report_reader/figures.h"
#include "report_reader/lines.h"
#include "report_reader/slices.h"
#include "report_reader/table.h"

namespace report_reader {

std::string process_name(std::int32_t id)
{
    std::string name = "P";
    return name += std::to_string(id);
}

std::int32_t waiting_time(const report& r, std::size_t id)
{
    const std::int32_t wt = r.processes[id].wt();
    return r.jobs ? wt - r.io[id].io - r.io[id].iow : wt;
}

namespace {

// A job list's report past its table: the averages line, then the slices
// as schedsim extends them, the slices' title the cursor's line.
void read_job_report(cursor& in, const table& rows, const averages_line& averages, report& result)
{
    check_job_averages(in, averages, result);
    if (!result.sliced) {
        if (in.lines().number() == averages.line)
            message::fail({in.here(), "the slices are missing (end of input)"});
        message::fail({in.here(), quoted_line(in.line(), "is not the slices' title line")});
    }
    if (!in.next_line())
        message::fail({in.here(), "the slices' header line is missing (end of input)"});
    if (!leniency::same(in.line(), without_newline(simulation_format::slices_header)))
        message::fail({in.here(), quoted_line(in.line(), "is not the slices' header line")});
    in.require_newline();
    read_extended_slices(in, rows, result);
}

} // namespace

// The reading of one report, a step a call, in the order of its lines: the
// table, up to the averages line; then for a report without slices the
// overlap check of the rows, the averages, and the end; for one with
// slices, the slices and their checks, the averages among them. Each fault
// is thrown at the step that finds it, named with the line it is on.
report read_report(line_source& lines, std::string title, slices_kept kept)
{
    report result{};
    result.title = std::move(title);
    cursor in(lines, message::printable(result.title));
    const table rows = read_table(in, result);
    const averages_line averages{std::string(in.line()), lines.number(), lines.unended()};
    // The line after the averages tells whether slices follow. When none
    // do, it and a missing newline of the averages are faults found now
    // but thrown after the overlap check and the averages, so that the
    // fault named is always the first in the report.
    const bool more = in.next_line();
    result.sliced = more && leniency::same(in.line(), without_newline(report_format::slices_title));
    work_out_figures(result);
    if (result.jobs) {
        read_job_report(in, rows, averages, result);
        return result;
    }
    if (result.sliced) {
        read_slices(in, rows, averages, kept, result);
        return result;
    }
    check_overlap(in, rows, result);
    const bool exact = report_format::integer_totals_are_exact(rows.tat_total);
    // Without slices, the runs in time order are in order of completion.
    check_averages(in, averages, exact ? exact_sums(rows) : sums_in_order(result.runs), result);
    if (averages.unended)
        message::fail({in.at(averages.line), quoted_line(averages.text, "ends the input without its newline")});
    if (more)
        message::fail({in.here(), quoted_line(in.line(), "follows the averages line")});
    return result;
}

report read_report(std::string_view text, std::string title, slices_kept kept)
{
    line_source lines(text);
    return read_report(lines, std::move(title), kept);
}

} // namespace report_reader
