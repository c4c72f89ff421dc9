// A student's table of answers, typed by hand, read as it was written: the
// rows of whole numbers, the averages and the student's own schedule, each
// with its line, before any of it is compared with a report.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace schedcheck {

// A column of a table of answers, as its header names it.
// IO and IOW are a job list's: its I/O in all, and its wait for the device.
enum class column { id, at, bt, pr, et, tat, wt, rt, io, iow };

// A line of whole numbers: a row, meant as the header's columns, or
// without a header as ID AT BT ET TAT WT (or ID AT BT PR ET TAT WT),
// whatever its count of fields.
struct answer_row {
    std::int64_t line = 0;
    std::vector<std::int32_t> fields;
};

// A decimal as typed, with the place of its last digit: 10^unit is one unit
// in that digit ("8.67" has unit -2, "15" unit 0, "1.2e+06" unit 5).
struct decimal {
    std::string text;
    double value = 0;
    int unit = 0;
};

// A line of averages, meant as avg TAT and avg WT, whatever its count; or
// the two, named ("avg TAT = 9, avg WT = 4.2"), on one line or on two.
struct answer_averages {
    std::int64_t line = 0;
    std::vector<decimal> values;
    std::vector<std::int64_t> lines; // each value's line
};

// A slice of the student's own schedule: process `id` (as typed) on the
// processor from `start` to `end`, from a Gantt line or a slices section.
struct typed_slice {
    std::int64_t line = 0;
    std::int32_t id = 0;
    std::int32_t start = 0;
    std::int32_t end = 0;
};

// The schedule of one processor as typed: `cpu` as its line names it
// ("CPU1: 0 P1 3"), or -1 when no processor is named. Its slices are in
// time order, idle time and slices of no length left out.
struct typed_lane {
    std::int32_t cpu = -1;
    std::int64_t line = 0; // where it begins
    std::vector<typed_slice> slices;
    std::int64_t slices_typed = 0; // before the joining, gaps apart
    std::int32_t end = 0; // of the last slice typed
};

struct answers {
    std::string title; // the file name, or "stdin"
    // The student's schedule, a lane a processor in the order typed;
    // `schedule_line` is where it begins, 0 when none is given.
    std::vector<typed_lane> schedule;
    std::int64_t schedule_line = 0;
    // The columns the header names, in its order; empty without a header.
    std::vector<column> columns;
    std::int64_t header_line = 0;
    std::vector<answer_row> rows; // in the table's order
    std::vector<answer_averages> averages; // in the table's order
    std::int64_t lines = 0; // the number of the last line
};

// Reads the table: blank lines skipped; a header line first, if any, of the
// column names in any case (the common names too: PID, Arrival, Burst time,
// CT, Turnaround, ...); rows of whole numbers (the ID perhaps written P0);
// and the averages, a line that starts with "avg" (or "average") or a line
// of two numbers alone; and perhaps the student's schedule, a Gantt line of
// times and names in turn ("0 P1 3 P2 6 | P1 | 9", "idle" for a gap) or a
// section "slices:", perhaps "ID START END", then a line a slice; on
// several processors a line a processor, its name first ("CPU1: 0 P2 4"),
// or a section whose lines give the CPU fourth ("ID START END CPU", perhaps
// with the KIND after it, as schedsim writes). Fields are separated by
// white space, commas or the bars of a Markdown table, whose rule line is
// skipped; on a line of
// averages with spaces between its values, a comma between digits is a
// decimal comma. What cannot be read throws `message::failure` as
// "TITLE:LINE: ..." with a hint.
answers read_answers(std::string_view text, const std::string& title);

// `text` as a decimal ("8.67", "-3", ".5", "1.2e+06", "-nan"); false when it
// is none. A table's averages are plain decimals: read_answers refuses an
// exponent, and a value past the range of a double.
bool parse_decimal(std::string_view text, decimal& into);

// "ID", "AT", ... "RT", "IO", "IOW".
std::string column_text(column c);

} // namespace schedcheck
