// The charts as one standalone SVG 1.1 document: a lane a report on a
// shared time axis, each process in a colour of its own (up to the
// palette's size) that is the same in every lane, idle stretches hatched in
// grey, and the figures under each lane. The waits are drawn when the lanes
// merge processes, and the comparison is drawn as text.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gantt/chart_model.h"
#include "report_reader/report.h"

namespace gantt {

// Where things are drawn, in pixels from the top left corner.
namespace svg_layout {
inline constexpr double plot_left = 20;
// The chart's width by default, and the least and most --width gives it;
// the document is as wide as the chart and its text need.
inline constexpr double plot_width = 960;
inline constexpr int least_plot_width = 200;
inline constexpr int most_plot_width = 10000;
// With two lanes or more, the shared axis is drawn above the first as
// well as under the last, its line at `top_axis`.
inline constexpr double top_axis = 28;
inline constexpr double first_lane_top = 40;
inline constexpr double lane_height = 110;
inline constexpr double bar_offset = 22; // from the top of a lane
inline constexpr double bar_height = 30;
// The most processes an I/O lane draws a row each; past that, an overview.
inline constexpr std::size_t most_io_rows = 10000;
// The I/O lane's rows, a process each: as tall as `io_row_most` while they
// fit in `io_bar_height` together, then that height shared; each named at
// its left while it is as tall as `io_row_named`, its name's height.
inline constexpr double io_bar_height = 76;
inline constexpr double io_row_most = 12;
inline constexpr double io_row_named = 10;
inline constexpr double io_row_height(std::size_t rows)
{
    return std::min(io_row_most, io_bar_height / static_cast<double>(std::max<std::size_t>(rows, 1)));
}
// The top of lane `index`'s bar, while every lane before it is
// `lane_height` tall.
inline constexpr double bar_top(std::size_t index)
{
    return first_lane_top + static_cast<double>(index) * lane_height + bar_offset;
}
// The lines of figures a lane of `lane_height` holds under its bar.
inline constexpr std::size_t figure_lines_held = 2;
} // namespace svg_layout

// Where the lanes of the chart of `model` go: the top of each lane's
// bar, in the order they are drawn, and the top of the axis under the
// last. A lane is `lane_height` tall, taller by a line for each line of
// its figures past what it holds (an extended report's name each
// processor's utilisation).
struct lane_places {
    std::vector<double> bar_tops;
    double axis_top = 0;
};
lane_places place_lanes(const chart_model& model);

// The number of colours the processes are told apart by: process `id` has
// the colour of `id % process_colours`.
inline constexpr std::int32_t process_colours = 64;

// The colour of process `id` (0 or more) as "#rrggbb", never grey: the
// fewer the processes, the farther apart their colours.
std::string process_colour(std::int32_t id);

// The colour of a label on `fill` ("#rrggbb"): black or white, whichever
// stands out more, which is always at least 4.5:1 (WCAG AA).
std::string label_colour(const std::string& fill);

// Pixels a time unit on the lanes' time scale from 0 to `end`, in a chart
// `chart_width` pixels wide: time t is drawn at plot_left + t times it.
double units_to_pixels(std::int64_t end, double chart_width = svg_layout::plot_width);

// `text` with what XML and HTML give a meaning to, in text or in an
// attribute's value, escaped: '<', '>', '&' and '"'. The charts' outside
// text is made printable first, which leaves no '"' in it.
std::string markup_escaped(std::string_view text);

// The chart is `chart_width` pixels wide, whatever the makespan. Runs
// narrower than a pixel are merged, so the document has a few thousand
// elements at most, whatever the number of processes.
std::string svg_chart(std::span<const report_reader::report> reports, double chart_width = svg_layout::plot_width);

} // namespace gantt
