// The charts as text for a terminal. Each report has a bar of labelled
// segments over a time axis, or a scaled overview when its segments cannot
// all be shown, and its figures under it. With overviews come the waits,
// and with several reports their comparison.
#pragma once

#include <span>
#include <string>

#include "report_reader/report.h"

namespace gantt {

inline constexpr int least_width = 20;
inline constexpr int most_width = 1000;

// The charts of `reports` in `width` columns, from `least_width` to
// `most_width`. A line too long is broken and carried on indented, and no
// line ends in a blank. The comparison takes the first form that fits: the
// whole table, the table turned, its columns in groups, or a list a report.
// Beside overviews come the waits of every report, on one shared axis.
std::string text_chart(std::span<const report_reader::report> reports, int width);

} // namespace gantt
