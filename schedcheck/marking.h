// The marking of a student's table against a report: every cell right or
// wrong, and each wrong one explained by the definitions, or said to follow
// from an earlier wrong cell.
//
// A cell is a field of the report's table (ID AT BT ET TAT WT, or with PR,
// or a job list's IO and IOW) or one of the two averages, counted when the
// table gives any averages, or one of the report's slices, counted when the
// table gives the student's own schedule. A
// cell is wrong when the table gives another value, or none: a missing row,
// or a row of the wrong length, has every cell wrong. A wrong cell "follows"
// from an earlier one when the student's own figures give it by the
// definitions (TAT = ET - AT from the student's ET and AT, WT = TAT - BT,
// ET after the previous run's ET, an average of the student's column), or
// in a report of slices when a slip explains it (an ET late by as much as
// that of the process completing before it, or as its own BT is long): it
// counts as wrong, and its row gets one note naming the cause instead of a
// reason a cell. Lines that the report has no place for (a row of a process
// it does not have, a second row of a process, a second averages line) are
// lines too many, and so is each slice of a schedule past the report's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "schedcheck/answers.h"
#include "schedcheck/schedule.h"

namespace schedcheck {

// One line of the marking: a wrong cell, a note, or a fault of the table,
// at a line of the table.
struct mark {
    std::int64_t line = 0;
    std::string text;
};

struct verdict {
    std::vector<mark> marks; // in the order of the table's lines
    std::int64_t cells = 0;
    std::int64_t wrong = 0; // of the cells
    std::int64_t following = 0; // of the wrong cells, those that follow from another
    std::int64_t lines_too_many = 0;
    std::int64_t wrong_rows = 0; // the processes with a wrong cell, missing rows too
    bool averages_given = false;

    bool all_right() const { return wrong == 0 && lines_too_many == 0; }
};

// How the averages are marked: with `decimals`, right only when rounded
// to that many decimals; without, to the digits the student gave.
struct rules {
    std::optional<int> decimals;
};

verdict mark_answers(const answers& table, const schedule& report, const rules& how = {});

// The score: "26 of 26 cells right", "23 of 26 cells right; 3 wrong, 2 of
// them following from an earlier wrong cell", then "; 1 line too many"
// when there are any.
std::string summary(const verdict& result);

// One mark as printed, "TITLE:LINE: text" and a newline.
std::string mark_line(const mark& m, const std::string& title);

// The marks as printed, one a line, then the summary.
std::string marking_text(const verdict& result, const std::string& title);

// Whether an average typed as `given` agrees with `sum` / `count`, exactly:
// within half a unit in the last digit given, or in the sixth significant
// digit, the last that "%lg" prints, if that is larger. For a count of 0
// only nan agrees.
bool agrees(const decimal& given, std::int64_t sum, std::int64_t count);

// Whether `given` is sum / count rounded to `decimals` decimals, halves
// away from zero; for a count of 0 only nan is.
bool rounded_right(const decimal& given, std::int64_t sum, std::int64_t count, int decimals);

} // namespace schedcheck
