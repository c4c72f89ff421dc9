// schedsim's extended report past its table (report_format/
// simulation_format.h): a job list's averages line, the slices with their
// processor and kind, and the processors' section, each checked against the
// rows and the slices before it, and the figures a processor.
#pragma once

#include "report_reader/figures.h"
#include "report_reader/lines.h"
#include "report_reader/report.h"
#include "report_reader/table.h"

namespace report_reader {

// A job list's averages line: the averages of TAT, WT and IOW under their
// columns.
void check_job_averages(const cursor& in, const averages_line& averages, report& r);

// The slices after their header, the cursor's line, to the processors'
// section and its end: into `r`'s slices, processors and figures.
void read_extended_slices(cursor& in, const table& rows, report& r);

} // namespace report_reader
