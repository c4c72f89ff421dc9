// The charts as text for a terminal. Each report has a bar of labelled
// segments over a time axis, in as many rows as it needs, or a scaled
// overview when its segments cannot all be shown, and its figures under it. With overviews come the waits,
// and with several reports their comparison.
#pragma once

#include <span>
#include <string>

#include "report_reader/report.h"

namespace gantt {

inline constexpr int least_width = 20;
inline constexpr int most_width = 1000;
// The most rows a labelled bar is wrapped to before the charts become
// overviews.
inline constexpr int most_rows = 200;

// The charts of `reports` in `width` columns, from `least_width` to
// `most_width`. A line too long is broken and carried on indented, and no
// line ends in a blank. The comparison takes the first form that fits: the
// whole table, the table turned, its columns in groups, or a list a report.
// Beside overviews come the waits of every report, on one shared axis.
//
// The compact form puts the charts together, with no figures under them,
// and gives the figures in one table after them, the comparison's (for one
// report too).
enum class text_form { full, compact };
std::string text_chart(std::span<const report_reader::report> reports, int width, text_form form = text_form::full);

} // namespace gantt
