// A report's table: the prompts' line when the prompts reached the report,
// the header of either shape, and the rows, each checked on its own and
// kept as its process's record.
#pragma once

#include <cstdint>

#include "report_reader/lines.h"
#include "report_reader/report.h"

namespace report_reader {

// What the table tells the steps after it, beside the records and the
// figures of the rows.
struct table {
    // The line of the first row: the rows follow it in id order, one a
    // line, and a message names the row of a process by its id.
    std::int64_t first_row_line = 0;
    std::int64_t tat_total = 0;
    std::int64_t wt_total = 0;

    std::int64_t row_line(std::int32_t id) const { return first_row_line + id; }
};

// Reads the table up to the averages line, which is left as the cursor's
// line: `into` gets whether the table has priorities, the records, and of
// the figures the makespan, the busy time and the longest wait.
table read_table(cursor& in, report& into);

} // namespace report_reader
