// The charts as one self-contained HTML5 page: the SVG chart of every
// report on one time axis, each report's figures and table under it, and a
// script that steps a clock through the schedules, with the state of every
// process and the ready queue beside the chart. Without the script the
// page still shows the chart, the figures and the tables.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "gantt/story.h"
#include "report_reader/report.h"

namespace gantt {

// The most processes a report may have for the page to step through it
// and show its table; past that the page shows the overview and the
// figures alone, and stays small.
inline constexpr std::int64_t most_stepped_processes = 10000;

// The page of `reports`, read with every slice (slices_kept::every). The
// chart is `chart_width` pixels wide, as with svg_chart. The first reports
// may each have their story, `stories` in the reports' order, whose events
// the page shows at their instants.
std::string html_page(std::span<const report_reader::report> reports, double chart_width,
                      std::span<const std::vector<story_line>> stories = {});

} // namespace gantt
