// What schedcheck must make of any text given as a table of answers,
// worked out apart from schedcheck: whether the table can be read and, when
// it can, which cells are right, which are wrong for a reason of their own
// and which follow from another, the lines too many, the summary and the
// exit status. Schedcheck's printed marking is read back into the same
// terms, so that the two compare.
//
// The rules, in the order they are applied:
//  1. The text is cut at each "\n" into lines, counted from 1; a last piece
//     without its newline is a line, an empty one after the last newline is
//     not. Fields are separated by the C locale's white space, '|', ',',
//     '=', ':' and ';'; on a line whose words (apart by white space and
//     bars) are two, or more after an "avg" word, a comma between two digits
//     is a decimal comma instead. A line of no fields, or a Markdown rule
//     line ("|---|:--:|"), is skipped.
//  2. A line that starts with "Number of processes" is a scheduler's report:
//     the table is refused there. A line whose only field is "slices" in any
//     case opens the student's schedule: then, before any slice, a line
//     "ID START END" (the ID by any of its names) is read past, and each line
//     of three whole numbers (the first perhaps after "P" or "p") is a slice;
//     the first other line ends it and is read as below. Outside it, a line
//     of an odd number of fields, 3 or more, digits and names in turn ("P"
//     or "p" and 1 to 9 digits, or "idle" or "-" for a gap), is a Gantt
//     line, unless the header has as many columns and ID the second; a
//     line of an even number of fields, names and "START-END" in turn
//     ("P1 0-3, P2 3-6"), is a list of slices, gaps among them; a line with
//     a '|' whose fields are all names is a chart's, and the next line with
//     fields must be its times, one more than the names. A second
//     schedule, a time before the one before it on a Gantt line or a chart,
//     a slice that ends before it starts or starts before the last one
//     ends, and a chart's names without their times, are refused. Lines of
//     a schedule are not the first line for rule 3.
//     A line whose first field is "cpu" in any case with digits after it,
//     or "cpu" and a field of digits, names a processor, and the rest of it
//     must be a Gantt line, a list of slices or a chart's names, the lane of
//     that processor; lanes of processors each begin once, beside no
//     schedule that names none and after no section. A section's slices
//     may give the CPU fourth, under a header "ID START END CPU", or the CPU
//     and "run" or "switch" fifth (its header then "ID START END CPU KIND"):
//     each CPU a lane of its own, whose slices follow its own before them;
//     a switch is in that order but is no slice. Against a report of one
//     processor, the first lane of another processor is refused at its line
//     (a section's lanes at the section's); a lane of CPU0 is the schedule.
//  3. The first line with fields, when all of them are letters and '_' and
//     it is not an averages line (rule 4; "avg nan nan" is one), is the
//     header: each word (words joined by '_' apart) one of the page's names
//     of a column in any case, "time" after a name and "ID" after "Process"
//     read past; it must name the ID column and no column twice.
//  4. A line whose first field is "avg", "average" or "averages" in any
//     case, with any '.' or ',' after it, or a line of two decimals when
//     the header does not name two columns, is an averages line: its values
//     in order, or each after the name of TAT or WT (the page's names of
//     those columns; "time", "and" and the "avg" words are read past), the
//     two perhaps on two lines. A value is a plain decimal: a sign, digits
//     with a point or a decimal comma, or "nan"; an exponent, a value past a
//     double's range, RT named, a value before any name, values in order and
//     by name on one line, or one named average without the other are
//     refused.
//  5. Any other line is a row; each field a whole number with a sign, the
//     ID perhaps after "P" or "p"; more than 32 bits is too large. A
//     line's first bad field is the one refused.
//
// Then the marking, against the columns the header places (without one, the
// report's 6, or 7 with PR), of which all are marked but a PR column in a
// report without priorities, which a note at the header names:
//  - When no row's ID is 0 or less and the highest is the report's count of
//    processes, the IDs are the report's plus 1, which a note at the first
//    row says; a row too short to hold the ID has none.
//  - Each process has the marked cells of its row, and the table has two
//    more, the averages, when it has an averages line. A row of the table's
//    length stands for its process; a row of another length stands for a
//    process that has no other row, with all its cells wrong. Rows of
//    processes that the report lacks, second rows and later averages lines
//    are lines too many. A process without a row has all its cells wrong,
//    named at the table's last line. A column the header leaves out holds
//    the report's value, in the rules below too.
//  - RT is the start of the process's first run, less its AT; a wrong RT
//    is a reason of its own. IO and IOW ("IO", "IOW" in the header) are
//    marked against a job list's report only, each a reason of its own, and
//    a note at the header says when they are not; a job list's WT is
//    TAT - BT - IO - IOW.
//  - A cell is wrong when it differs from the report's. A wrong TAT follows
//    when it is the student's ET - AT and the student's ET or AT is wrong; a
//    wrong WT when it is the student's TAT - BT (- IO - IOW, a job list's)
//    and the TAT, BT, IO or IOW is wrong;
//    in a report without slices, a wrong ET when it is the student's start
//    (the later of the student's AT and the student's ET of the run before
//    in time order, the report's when that process has no row of the
//    table's length) plus the student's BT, and the BT is wrong or the
//    start is another than with the report's AT or with the report's ET of
//    the run before. (The page says "when one of those is wrong"; a wrong
//    AT that does not move the start, as when the processor was left idle
//    while the process waited, is not taken for the cause, as schedcheck
//    takes it.) In a report with slices, a wrong ET follows when the
//    student's ET less the report's is that of the process completing last
//    before it in the report (by ET, then ID; 0 when that has no row of the
//    table's length), not 0; or the student's BT less the report's, not 0;
//    or the two added, neither 0.
//  - An average is right when it is within half a unit of its last digit,
//    or of the sixth significant digit of the exact average rounded to six,
//    of the exact average; for an empty batch only "nan" is right. Both are
//    worked out exactly, not in doubles: "0.000...1" past a double's range
//    is not the 0 of an average of 0, and a value half a unit and a hair
//    from the average is wrong. --decimals and how the marks quote the
//    student's average are not modelled. A wrong average follows when every process
//    has a row of the table's length, a cell of its column is wrong and it
//    agrees so with the average of the student's column. Each average is
//    named at its own line.
//  - The schedule, when given, against the report's runs in time order,
//    both without slices of no length (nor the schedule's gaps) and with
//    touching slices of one process joined: each of the report's slices a
//    cell. When no slice's ID is below 1 and the highest is the count of
//    processes, the IDs are the report's plus 1 (a note at the schedule's
//    first line). The k-th of each are compared: a slice wrong when its
//    process, start or end differs; it follows when an earlier slice was
//    wrong, its process is the report's and its start, its end and the end
//    of the slice before are all off by the same amount (it is named at the
//    line of the last wrong slice that does not follow). The report's
//    slices past the schedule's are wrong, named at its last slice's line;
//    the schedule's past the report's are lines too many, each one, at the
//    first one's line. A table that has a schedule and no row has no cells
//    of rows and names no missing row.
//  - Against a report of several processors the schedule is a lane a
//    processor; a lane that names none, or names one the report has not,
//    is refused at the line it begins (the first such lane). Each
//    processor's lane is marked as the schedule is above, against the
//    report's run slices of that processor, its cells those slices, the
//    marks naming the processor ("CPU1's slice 2"); the IDs from 1 when
//    no slice of any lane is below 1 and the highest of them all is the
//    count of processes. A processor without a lane has all its slices
//    wrong, named at the schedule's first line.
//  - Status 0 when nothing is wrong and no line is too many, 1 otherwise,
//    2 when the table is refused.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/oracle/report_model.h"

namespace model {

// The report that the answers are marked against, as a model of its own:
// its table in id order from 0, and its runs in time order.
struct exercise_row {
    std::int32_t at = 0;
    std::int32_t bt = 0;
    std::int32_t pr = 0; // when the report has a PR column
    std::int32_t et = 0;
    std::int32_t io = 0; // a job list's I/O in all, and its wait for the device
    std::int32_t iow = 0;
};

struct exercise_run {
    std::int32_t id = 0;
    std::int64_t start = 0;
    std::int64_t end = 0;
};

struct exercise {
    bool priorities = false; // a PR column after BT
    bool sliced = false; // the report lists its slices
    bool jobs = false; // a job list's report: IO and IOW, and WT = TAT - BT - IO - IOW
    std::vector<exercise_row> rows;
    std::vector<exercise_run> runs; // a slice each, or a run a process
    // Of a report of several processors, each one's run slices in order.
    std::vector<std::vector<exercise_run>> lanes;
};

enum class table_fault {
    none,
    not_whole, // a field of a row
    too_large, // a field of a row, past 32 bits
    not_a_number, // an average
    not_plain, // an average with an exponent
    too_large_average, // past a double's range
    not_averages, // named averages that do not pair, or name RT
    not_the_header,
    a_report,
    not_a_schedule, // a second schedule, times going back, slices that overlap
    not_the_processors, // a lane of a processor the report has not
    no_processor_named, // a lane of none, against several processors
};

enum class column { id, at, bt, pr, et, tat, wt, rt, io, iow, avg_tat, avg_wt, slice };

// The cell of a process, or of the averages (id -1), or a slice of the
// report's schedule (its number from 1, column::slice; on several
// processors, plus the processor's number times `lane_cells`).
using cell = std::pair<std::int32_t, column>;
inline constexpr std::int32_t lane_cells = 1 << 20;

struct wrong_cell {
    bool follows = false; // from an earlier wrong cell
    std::int64_t line = 0; // where the marking names it
    // The report's value and the student's, for a cell of a row of the
    // table's length: "ET is 17, not 18"; 0 for the others.
    std::int64_t right = 0;
    std::int64_t typed = 0;
    bool operator==(const wrong_cell&) const = default;
};

struct marking {
    table_fault fault = table_fault::none;
    std::int64_t fault_line = 0;
    std::map<cell, wrong_cell> wrong;
    std::vector<std::int64_t> lines_too_many; // in order
    std::vector<column> marked; // the columns of a row that are marked, ID among them
    std::vector<std::int64_t> notes; // the lines of the notes: PR not marked, IDs from 1
    std::string summary; // the last line of the output, and all that --quiet prints
    int status = 0;
    std::vector<std::string> strange; // marks read back that say none of the above
    std::int64_t processors = 1; // the report's, for a refusal's words
};

// The exercise of a report that the report model accepts; `priorities` in
// id order for a report with a PR column, or empty.
exercise exercise_of(const report_reading& report, bool sliced, const std::vector<std::int32_t>& priorities);

marking mark(std::string_view answers, const exercise& report);

// Schedcheck's output for a table it read, "TITLE:LINE: text" lines and the
// summary, read back: the cells each line names and whether they follow,
// and the lines too many.
marking read_marks(std::string_view printed, const std::string& title, const std::vector<column>& marked);

// Whether a refusal of the table says what `want` says: "TITLE:LINE: ..."
// at the model's line, with the words of the model's fault.
bool same_refusal(std::string_view message, const std::string& title, const marking& want);

// What differs between the two, empty when nothing does; the status is left
// to the caller, which has it apart.
std::string difference(const marking& want, const marking& got);

} // namespace model
