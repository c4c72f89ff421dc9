// The charts as text for a terminal: a bar of labelled segments over a time
// axis for each report, or a scaled overview when the segments cannot all
// be shown, each with its figures, the waits beside the overviews, and the
// comparison of the reports.
#pragma once

#include <span>
#include <string>

#include "report_reader/report.h"

namespace gantt {

inline constexpr int least_width = 20;
inline constexpr int most_width = 1000;

// Every line fits in `width` columns, from `least_width` to `most_width`,
// a long one broken and carried on indented, and none ends in a blank; the
// comparison takes the first form that fits: the whole table, the table
// turned, its columns in groups, or a list a report. Beside overviews, the
// waits of every report on a shared axis.
std::string text_chart(std::span<const report_reader::report> reports, int width);

} // namespace gantt
