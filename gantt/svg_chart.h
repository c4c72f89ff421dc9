// The charts as one standalone SVG 1.1 document: a lane a report on a
// shared time axis, a colour a process that is the same in every lane, idle
// stretches hatched in grey, the figures under each lane and the
// comparison as text.
#pragma once

#include <span>
#include <string>

#include "gantt/report.h"

namespace gantt {

// Where things are drawn, in pixels from the top left corner.
namespace svg_layout {
inline constexpr double width = 1040; // room on the right for the last tick's time
inline constexpr double plot_left = 20;
inline constexpr double plot_width = 960;
inline constexpr double first_lane_top = 30;
inline constexpr double lane_height = 94;
inline constexpr double bar_offset = 22; // from the top of a lane
inline constexpr double bar_height = 30;
// The top of report `index`'s bar.
inline constexpr double bar_top(std::size_t index)
{
    return first_lane_top + static_cast<double>(index) * lane_height + bar_offset;
}
} // namespace svg_layout

// The colour of process `id` as "#rrggbb": hues spread by the golden angle,
// so that neighbouring ids differ, and never grey.
std::string process_colour(std::int32_t id);

// Runs narrower than a pixel are merged, so the document has a few thousand
// elements at most, whatever the number of processes.
std::string svg_chart(std::span<const report> reports);

} // namespace gantt
