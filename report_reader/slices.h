// The slices section of a report, after the averages line: its header,
// then a slice a line to the end of the input, each checked against its
// process's row and the slice before it as it comes, and each process's
// slices checked against its row at the end.
#pragma once

#include "report_reader/figures.h"
#include "report_reader/lines.h"
#include "report_reader/report.h"
#include "report_reader/table.h"

namespace report_reader {

// Reads the section, the slices' title being the cursor's line, into the
// runs of `r`; the averages line is checked there too, before the slices
// when the integer totals are exact, else after them, when the order of
// completion is known.
void read_slices(cursor& in, const table& rows, const averages_line& averages, slices_kept kept, report& r);

} // namespace report_reader
