#include "gantt/svg_chart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "gantt/chart_model.h"
#include "message/message.h"

namespace gantt {

std::string markup_escaped(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

namespace {

using namespace svg_layout;

constexpr const char* idle_fill = "url(#idle)";
constexpr const char* switch_fill = "url(#switch)";
constexpr const char* io_colour = "#00695c"; // of the I/O bursts, 6.5:1 on white
constexpr const char* merged_colour = "#37474f";
constexpr double least_opacity = 0.15; // of merged segments, however little busy
constexpr double text_baseline = 4; // below the middle of a line of text
constexpr double title_gap = 6; // from a lane's title to its bar
constexpr double boundary_text = 13; // from the bar's bottom to its boundaries' times
constexpr double boundary_mark = 3; // the boundaries' marks under the bar
constexpr double figures_first = 30; // from the bar's bottom to the first line of figures
constexpr double figures_line = 14;
constexpr std::size_t figures_a_line = 6;
constexpr double axis_gap = 6; // from the last lane to the axis line
constexpr double tick_mark = 4; // the ticks' marks under the axis line
constexpr double tick_text = 20; // from the last lane to the ticks' times
constexpr double legend_gap = 34; // from the last lane to the legend
constexpr double swatch_width = 24;
constexpr double swatch_height = 12;
constexpr double swatch_text = 30; // from a swatch's left to its text
constexpr double swatch_gap = 20; // from a swatch's text to the next swatch
constexpr double swatch_row_height = 18; // from a row of swatches to the next
constexpr double legend_rows_gap = 10; // above the processes' colours
constexpr double section_gap = 30; // between the sections under the axis
constexpr double waits_title = 20; // from a waits row's title to its bottom
constexpr double waits_height = 40; // the tallest bin of a waits row
constexpr double waits_row = 72; // from one waits row to the next
constexpr double waits_bin = 4; // the least width of a bin, in pixels
constexpr double table_char_width = 7.3; // of the monospace table
constexpr double table_line = 16;
constexpr double bottom_margin = 10;
constexpr double right_margin = 20;
// Generous widths of a character, so that the document's width covers the
// text in any common font: titles (14px bold), text (12px), the figures
// and the times (11px).
constexpr double title_char_width = 9.5;
constexpr double text_char_width = 7.5;
constexpr double small_char_width = 6.8;
constexpr const char* waits_colour = "#455a64";
constexpr const char* longest_colour = "#b71c1c"; // 6.6:1 on white

// Outside text, a file's name, made printable, then escaped.
std::string xml_text(std::string_view text)
{
    return markup_escaped(message::printable(text));
}

std::string number(double value)
{
    std::array<char, 32> text{};
    const int size = std::snprintf(text.data(), text.size(), "%.2f", value);
    std::string s(text.data(), static_cast<std::size_t>(size));
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return s;
}

struct attribute {
    std::string_view name;
    std::string value;
};

// The element `name` with its attributes, holding `content` (markup
// already escaped), or closed at once without it.
std::string element(std::string_view name, const std::vector<attribute>& attributes,
                    std::optional<std::string_view> content = std::nullopt)
{
    std::string out = "<";
    out += name;
    for (const attribute& a : attributes) {
        out += ' ';
        out += a.name;
        out += "=\"";
        out += a.value;
        out += '"';
    }
    if (!content)
        return out += "/>";
    out += '>';
    out += *content;
    out += "</";
    out += name;
    return out += '>';
}

// An element on a line of its own.
void add_line(std::string& out, const std::string& element)
{
    out += element;
    out += '\n';
}

// A text element at (x, y), with the attributes `more` after those two.
std::string text_at(double x, double y, std::initializer_list<attribute> more, std::string_view content)
{
    std::vector<attribute> attributes{{"x", number(x)}, {"y", number(y)}};
    attributes.insert(attributes.end(), more.begin(), more.end());
    return element("text", attributes, content);
}

// A line from (x1, y1) to (x2, y2), grey unless `stroke` says otherwise.
std::string line(double x1, double y1, double x2, double y2,
                 std::initializer_list<attribute> stroke = {{"stroke", "#555555"}})
{
    std::vector<attribute> attributes{{"x1", number(x1)}, {"y1", number(y1)}, {"x2", number(x2)}, {"y2", number(y2)}};
    attributes.insert(attributes.end(), stroke.begin(), stroke.end());
    return element("line", attributes);
}

// Half the width of a time written in the small font: how far its text
// reaches either side of where it is centred.
double half_width(std::int64_t time)
{
    return small_char_width * static_cast<double>(std::to_string(time).size()) / 2;
}

// What a segment's rectangle says when pointed at: "P3: 10 to 14".
std::string title_of(const segment& s)
{
    if (s.switching())
        return "switch to " + process_name(-3 - s.id) + ": " + std::to_string(s.start) + " to " + std::to_string(s.end);
    return label(s) + ": " + std::to_string(s.start) + " to " + std::to_string(s.end);
}

// What the lanes drew: the legend explains it, and merged processes bring
// the waits' section.
struct shown {
    bool idle = false; // a hatched idle stretch
    bool switching = false; // a processor's switch, cross-hatched
    bool io = false; // an I/O burst
    // The I/O of too many processes for a row each, as opaque as how many
    // were in I/O at once, on average in a pixel: fully for `io_most`.
    bool io_overview = false;
    double io_most = 0;
    bool merged = false; // a rectangle of processes not told apart
    // The processes that have a rectangle in their colour, and whether one
    // of those rectangles is too narrow for the process's name.
    std::vector<std::int32_t> processes;
    bool unnamed = false;

    void process(std::int32_t id, bool named)
    {
        processes.push_back(id);
        unnamed = unnamed || !named;
    }
};

// The two sizes of a label across the bar: the bold one where it fits,
// else a smaller, plain one, each judged by a generous width of its
// characters at its font size.
struct label_size {
    const char* css_class;
    double char_width;
    double padding; // the least room around it
};
constexpr std::array<label_size, 2> label_sizes = {{{"label", 7.5, 6}, {"label small", 6.5, 3}}};

// One report's bar as it is drawn: where its rectangles and labels go, at
// what scale, and a note of what they showed.
struct bar_canvas {
    std::string& out;
    double top; // of the bar
    double units_to_pixels;
    shown& seen;

    double x(std::int64_t t) const { return plot_left + static_cast<double>(t) * units_to_pixels; }
    double text_y() const { return top + bar_height / 2 + text_baseline; } // a line of text across the bar

    void rect(double left, double width, const std::string& fill, const std::string& title, double opacity = 1) const
    {
        std::vector<attribute> attributes{{"x", number(left)},
                                          {"y", number(top)},
                                          {"width", number(width)},
                                          {"height", number(bar_height)},
                                          {"fill", fill}};
        if (opacity < 1)
            attributes.push_back({"fill-opacity", number(opacity)});
        add_line(out, element("rect", attributes, element("title", {}, title)));
    }

    // A label in the middle of a rectangle `width` pixels wide, at the
    // larger size that fits, on a fill "#rrggbb" in the colour that stands
    // out on it, on the idle hatching in black. Returns false when neither
    // size fits.
    bool text(double left, double width, const std::string& label, const std::string& fill) const
    {
        for (const label_size& size : label_sizes) {
            if (width < size.char_width * static_cast<double>(label.size()) + size.padding)
                continue;
            add_line(out,
                     text_at(left + width / 2, text_y(),
                             {{"text-anchor", "middle"},
                              {"class", size.css_class},
                              {"fill", fill.starts_with('#') ? label_colour(fill) : "#000000"}},
                             label));
            return true;
        }
        return false;
    }

    // A segment a pixel wide or more: its own rectangle, labelled when the
    // label fits. Kept out of line, as `merged::draw` is: the loop in
    // `draw_bar` runs once a process but draws a few thousand times at
    // most, and it stays fast only while its body is small enough to be
    // inlined.
    [[gnu::noinline]] void draw(const segment& s) const
    {
        const double left = x(s.start);
        const double width = x(s.end) - left;
        const std::string fill = s.idle() ? idle_fill
            : s.switching()               ? switch_fill
            : s.busy_stretch()            ? merged_colour
                                          : process_colour(s.id);
        seen.idle = seen.idle || s.idle();
        seen.switching = seen.switching || s.switching();
        seen.merged = seen.merged || s.busy_stretch();
        rect(left, width, fill, title_of(s));
        if (s.switching())
            return;
        const bool named = text(left, width, label(s), fill);
        if (!s.idle() && !s.busy_stretch())
            seen.process(s.id, named);
    }
};

// Consecutive segments narrower than a pixel, drawn as one rectangle, as
// opaque as the processor was busy. The rectangle takes the process's
// colour when the segments are of one process (with idle time or not),
// one dark colour when they are of several, and the idle hatching when
// they are all idle. `pieces` counts processes, or slices when the report
// has them; busy stretches count as no process in particular.
struct merged {
    const char* pieces_name = "processes";
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::int64_t busy = 0;
    std::int64_t pieces = 0;
    std::int32_t first = -1;
    bool one_process = true;
    bool stretches = false; // holds busy stretches, whose processes are not told
    bool idle = false;

    bool empty() const { return pieces == 0 && !idle; }

    void add(const segment& s)
    {
        if (empty())
            start = s.start;
        end = s.end;
        if (s.idle()) {
            idle = true;
            return;
        }
        if (pieces++ == 0)
            first = s.id;
        one_process = one_process && s.id == first && !s.busy_stretch() && !s.switching();
        stretches = stretches || s.busy_stretch();
        busy += s.end - s.start;
    }

    // Draws what has been added, if anything, and starts again empty.
    [[gnu::noinline]] void draw(const bar_canvas& bar)
    {
        if (empty())
            return;
        // An instant still gets a visible sliver.
        const double width = std::max(bar.x(end) - bar.x(start), 2.0);
        const double left = std::max(plot_left, (bar.x(start) + bar.x(end) - width) / 2);
        const double share = end > start ? static_cast<double>(busy) / static_cast<double>(end - start) : 1.0;
        const std::string from_to = std::to_string(start) + " to " + std::to_string(end);
        if (pieces > 0 && one_process) {
            bar.seen.process(first, false);
            const std::string name = process_name(first) + (idle ? " and idle from " : ": ");
            bar.rect(left, width, process_colour(first), name + from_to, std::max(share, least_opacity));
        } else if (pieces == 0) {
            bar.seen.idle = true;
            bar.rect(left, width, idle_fill, "idle");
        } else {
            bar.seen.merged = true;
            const std::string what = stretches ? std::string("processes") : std::to_string(pieces) + " " + pieces_name;
            bar.rect(left, width, merged_colour, what + " from " + from_to, std::max(share, least_opacity));
        }
        *this = merged{pieces_name};
    }
};

// Draws the report's segments in its bar: each a pixel wide or more as a
// rectangle of its own, the narrower ones merged. A zero burst between
// two rectangles is drawn after them, over their edges, or they would hide
// it. Returns the times of the segments' starts when every segment but a
// zero burst had a rectangle of its own, and nothing when some were
// merged; a zero burst is an instant at a boundary that is there without
// it.
std::optional<std::vector<std::int64_t>> draw_bar(const bar_canvas& bar, const report& r)
{
    merged pending{r.sliced ? "slices" : "processes"};
    // Drawn when a later instant comes, or at the end: after the rectangle
    // that follows. An instant while narrow segments are pending is merged
    // with them, so that instants apart come a pixel apart or more.
    merged instants{pending.pieces_name};
    std::vector<std::int64_t> starts;
    bool detailed = true;
    for_each_segment(r, [&](const segment& s) {
        if (s.end == s.start && pending.empty()) {
            if (!instants.empty() && instants.start != s.start)
                instants.draw(bar);
            instants.add(s);
            return;
        }
        if (bar.x(s.end) - bar.x(s.start) >= 1) {
            pending.draw(bar);
            bar.draw(s);
            if (detailed)
                starts.push_back(s.start);
            return;
        }
        detailed = false;
        pending.add(s);
        if (bar.x(pending.end) - bar.x(pending.start) >= 1)
            pending.draw(bar);
    });
    pending.draw(bar);
    instants.draw(bar);
    if (!detailed)
        return std::nullopt;
    return starts;
}

// The times of `boundaries` (in time order) that can be labelled under
// the bar without touching. From the left, each is kept when clear of the
// one kept before it. The last is always kept, and the ones it would touch
// are given up for it.
std::vector<std::int64_t> thinned(const std::vector<std::int64_t>& boundaries, const bar_canvas& bar)
{
    constexpr double apart = 4;
    std::vector<std::int64_t> kept;
    const auto clear = [&](std::int64_t t) {
        return kept.empty() || bar.x(kept.back()) + half_width(kept.back()) + apart <= bar.x(t) - half_width(t);
    };
    for (std::size_t i = 0; i < boundaries.size(); ++i) {
        const std::int64_t t = boundaries[i];
        if (!kept.empty() && kept.back() == t)
            continue;
        if (i + 1 == boundaries.size()) {
            while (!clear(t))
                kept.pop_back();
            kept.push_back(t);
        } else if (clear(t)) {
            kept.push_back(t);
        }
    }
    return kept;
}

// Under the bar, a mark at each boundary, as the text chart has them, and
// its time where it does not touch another: `boundaries` are the segments'
// starts and then the end of the schedule. A mark without a time is a
// boundary whose time was left out. Returns the right-most pixel reached.
double draw_boundaries(const bar_canvas& bar, const std::vector<std::int64_t>& boundaries)
{
    const double bottom = bar.top + bar_height;
    const std::vector<std::int64_t> timed = thinned(boundaries, bar);
    auto next_timed = timed.begin();
    std::int64_t last_marked = -1;
    for (const std::int64_t t : boundaries) {
        if (t != last_marked)
            add_line(bar.out, line(bar.x(t), bottom, bar.x(t), bottom + boundary_mark));
        last_marked = t;
        if (next_timed == timed.end() || *next_timed != t)
            continue;
        ++next_timed;
        add_line(bar.out,
                 text_at(bar.x(t), bottom + boundary_text, {{"text-anchor", "middle"}, {"class", "tick"}},
                         std::to_string(t)));
    }
    const std::int64_t end = boundaries.back();
    return bar.x(end) + half_width(end);
}

// The figures under the bar whose top is `top`, `figures_a_line` a line.
// Returns the right-most pixel reached.
double draw_figures(std::string& out, const std::vector<figure_line>& lines, double top)
{
    double reach = 0;
    for (std::size_t first = 0, row = 0; first < lines.size(); first += figures_a_line, ++row) {
        std::string figures;
        for (std::size_t i = first; i < std::min(lines.size(), first + figures_a_line); ++i)
            figures += (figures.empty() ? "" : ", ") + lines[i].name + " " + lines[i].value;
        const double y = top + bar_height + figures_first + figures_line * static_cast<double>(row);
        add_line(out, text_at(plot_left, y, {{"class", "figures"}}, markup_escaped(figures)));
        reach = std::max(reach, plot_left + small_char_width * static_cast<double>(figures.size()));
    }
    return reach;
}

// A report's lane, its bar's top at `top`: its title, its bar, the times of
// its boundaries under the bar when every segment has a rectangle of its
// own, and its figures. Returns the right-most pixel its text reaches.
double draw_lane(std::string& out, const charted_report& charted, double top, double units_to_pixels, shown& seen)
{
    const report& r = *charted.source;
    const bar_canvas bar{out, top, units_to_pixels, seen};
    add_line(out, text_at(plot_left, bar.top - title_gap, {{"class", "title"}}, xml_text(r.title)));
    double reach = plot_left + title_char_width * static_cast<double>(message::printable(r.title).size());
    if (r.runs.empty())
        add_line(out, text_at(plot_left, bar.text_y(), {{"class", "figures"}}, "(no processes)"));
    std::optional<std::vector<std::int64_t>> boundaries = draw_bar(bar, r);
    if (boundaries && !r.runs.empty()) {
        boundaries->push_back(r.summary.makespan);
        reach = std::max(reach, draw_boundaries(bar, *boundaries));
    }
    return std::max(reach, draw_figures(out, charted.figures, bar.top));
}

// The I/O of more processes than `most_io_rows`, in the I/O lane's bar: a
// rectangle a pixel, as opaque as the most processes in I/O at once in a
// pixel, on average, make it.
void draw_io_overview(const bar_canvas& bar, const report& r)
{
    const std::int64_t makespan = r.summary.makespan;
    const auto pixels = static_cast<std::int64_t>(std::ceil(bar.x(makespan) - plot_left));
    const time_bins bins{makespan, std::max<std::int64_t>(1, pixels)};
    const std::vector<std::int64_t> io = io_per_bin(r, bins);
    double most = 0;
    for (std::int64_t i = 0; i < bins.count; ++i)
        most = std::max(most,
                        static_cast<double>(io[static_cast<std::size_t>(i)]) /
                            static_cast<double>(bins.boundary(i + 1) - bins.boundary(i)));
    for (std::int64_t i = 0; i < bins.count; ++i) {
        const std::int64_t start = bins.boundary(i);
        const std::int64_t end = bins.boundary(i + 1);
        if (io[static_cast<std::size_t>(i)] == 0 || end == start)
            continue;
        const double at_once = static_cast<double>(io[static_cast<std::size_t>(i)]) / static_cast<double>(end - start);
        bar.rect(bar.x(start), std::max(bar.x(end) - bar.x(start), 1.0), io_colour,
                 "from " + std::to_string(start) + " to " + std::to_string(end) + ": " + number(at_once) +
                     " in I/O at once on average",
                 std::max(at_once / most, least_opacity));
    }
    bar.seen.io_overview = true;
    bar.seen.io_most = std::max(bar.seen.io_most, most);
}

// An extended report's I/O lane, its bar's top at `top`: its title, and
// under it a row a process that does I/O, its bursts as rectangles, each
// row named at its left while it is tall enough; or for more processes
// than `most_io_rows`, an overview in the bar. Returns the right-most
// pixel its text reaches.
double draw_io_lane(std::string& out, const report& r, double top, double units_to_pixels, shown& seen)
{
    const bar_canvas bar{out, top, units_to_pixels, seen};
    const std::string title = r.title + " I/O";
    add_line(out, text_at(plot_left, bar.top - title_gap, {{"class", "title"}}, xml_text(title)));
    const double reach = plot_left + title_char_width * static_cast<double>(message::printable(title).size());
    const std::vector<std::int32_t> in_rows = io_rows(r);
    if (in_rows.size() > svg_layout::most_io_rows) {
        draw_io_overview(bar, r);
        return reach;
    }
    std::vector<std::int32_t> rows(r.processes.size(), -1);
    std::int32_t count = 0;
    for (const std::int32_t id : in_rows)
        rows[static_cast<std::size_t>(id)] = count++;
    const double height = io_row_height(static_cast<std::size_t>(count));
    for (const report_reader::sim_slice& s : r.slices) {
        if (s.kind != report_reader::slice_kind::io)
            continue;
        const double y = bar.top + height * rows[static_cast<std::size_t>(s.id)];
        const double left = bar.x(s.start);
        const double width = std::max(bar.x(s.end) - left, 1.0);
        add_line(
            out,
            element("rect",
                    {{"x", number(left)},
                     {"y", number(y)},
                     {"width", number(width)},
                     {"height", number(std::max(height - 1, 1.0))},
                     {"fill", io_colour}},
                    element("title", {},
                            process_name(s.id) + " I/O: " + std::to_string(s.start) + " to " + std::to_string(s.end))));
    }
    for (std::size_t id = 0; id < rows.size() && height >= io_row_named; ++id)
        if (rows[id] >= 0)
            add_line(out,
                     text_at(plot_left - 2, bar.top + height * (rows[id] + 1) - 1,
                             {{"text-anchor", "end"}, {"class", "small"}},
                             process_name(static_cast<std::int32_t>(id))));
    seen.io = seen.io || count > 0;
    return reach;
}

// The document's opening: its title, its style, the hatching of idle
// time (and of switches, for the extended reports), and a white background.
std::string opening(bool switches)
{
    std::string out;
    add_line(out, element("title", {}, "Gantt chart"));
    add_line(out,
             element("style", {},
                     "text{font-family:sans-serif;font-size:12px}"
                     ".title{font-size:14px;font-weight:bold}.label{font-weight:bold}"
                     ".small{font-size:10px;font-weight:normal}"
                     ".figures{font-size:11px}.table{font-family:monospace}.tick{fill:#555;font-size:11px}"
                     ".longest{fill:#b71c1c;font-size:11px}"));
    const std::string cross = element("rect", {{"width", "6"}, {"height", "6"}, {"fill", "#fff3c4"}}) +
        element("path", {{"d", "M0 0L6 6M6 0L0 6"}, {"stroke", "#6d4c00"}, {"stroke-width", "1"}});
    const std::string hatch = element("rect", {{"width", "6"}, {"height", "6"}, {"fill", "#e4e4e4"}}) +
        element("rect", {{"width", "2"}, {"height", "6"}, {"fill", "#b4b4b4"}});
    add_line(
        out,
        element(
            "defs", {},
            element("pattern",
                    {{"id", "idle"},
                     {"width", "6"},
                     {"height", "6"},
                     {"patternUnits", "userSpaceOnUse"},
                     {"patternTransform", "rotate(45)"}},
                    hatch) +
                (!switches
                     ? std::string()
                     : element("pattern",
                               {{"id", "switch"}, {"width", "6"}, {"height", "6"}, {"patternUnits", "userSpaceOnUse"}},
                               cross))));
    add_line(out, element("rect", {{"width", "100%"}, {"height", "100%"}, {"fill", "#ffffff"}}));
    return out;
}

// Which side of its line an axis writes its times on.
enum class side { below, above };

// A time axis whose line is at `top`, `length` pixels long: a mark and a
// round time at each tick from 0 to `end`, the times that would touch the
// one before left out. Returns the right-most pixel reached.
double draw_axis(std::string& out, double top, std::int64_t end, double length, double units_to_pixels,
                 side times = side::below)
{
    const auto at = [&](std::int64_t t) { return plot_left + static_cast<double>(t) * units_to_pixels; };
    const double toward = times == side::below ? 1 : -1;
    // The times' baseline: 11px digits stand above it.
    const double text_y = times == side::below ? top + tick_text - axis_gap : top - tick_mark - 4;
    add_line(out, line(plot_left, top, plot_left + length, top));
    double reach = 0;
    double free_from = 0;
    for (const std::int64_t tick : round_ticks(end, 5)) {
        const double half = half_width(tick);
        if (at(tick) - half < free_from)
            continue;
        free_from = at(tick) + half + 4;
        add_line(out, line(at(tick), top, at(tick), top + toward * tick_mark));
        add_line(out, text_at(at(tick), text_y, {{"text-anchor", "middle"}, {"class", "tick"}}, std::to_string(tick)));
        reach = std::max(reach, at(tick) + half);
    }
    return reach;
}

// How far the sections under the axis have got: `y`, down the page, where
// the next one starts; `reach`, the right-most pixel any text reaches,
// which sets the document's width.
struct progress {
    double y;
    double reach;
    void reach_to(double x) { reach = std::max(reach, x); }
};

// A row of swatches, each followed by its meaning, from `at.y`, carried on
// to a new row where the next would pass `right`.
struct swatch_row {
    std::string& out;
    progress& at;
    double right;
    double left = plot_left;
    bool drawn = false;

    void add(const std::string& fill, const std::string& meaning)
    {
        const double width = swatch_text + text_char_width * static_cast<double>(meaning.size());
        if (drawn && left + width > right) {
            left = plot_left;
            at.y += swatch_row_height;
        }
        add_line(out,
                 element("rect",
                         {{"x", number(left)},
                          {"y", number(at.y)},
                          {"width", number(swatch_width)},
                          {"height", number(swatch_height)},
                          {"fill", fill}}));
        add_line(out, text_at(left + swatch_text, at.y + swatch_height - 2, {}, meaning));
        at.reach_to(left + width);
        left += width + swatch_gap;
        drawn = true;
    }

    // Ends the rows, `at.y` under the last.
    void end()
    {
        if (drawn)
            at.y += swatch_height;
    }
};

// The legend, of what the lanes showed. `units_a_pixel` is the number of
// time units a pixel, or 0 when a pixel is a time unit or less.
void draw_legend(std::string& out, const shown& seen, double units_a_pixel, progress& at)
{
    swatch_row row{out, at, std::numeric_limits<double>::infinity()};
    if (seen.idle)
        row.add(idle_fill, "idle");
    if (seen.switching)
        row.add(switch_fill, "switch (neither busy nor idle)");
    if (seen.io)
        row.add(io_colour, "I/O, a row a process");
    if (seen.io_overview)
        row.add(io_colour, "I/O, as opaque as how many are in it at once (fully: " + number(seen.io_most) + ")");
    if (seen.merged)
        row.add(merged_colour,
                "processes narrower than a pixel" +
                    (units_a_pixel > 0 ? " (" + number(units_a_pixel) + " time units)" : std::string()) +
                    ", as opaque as the processor was busy");
    row.end();
}

// The processes' colours, when a rectangle in a process's colour was too
// narrow for its name: a swatch a process. When processes share a colour,
// a note says so, and each swatch names those that have it; past
// `most_named` processes, the note alone.
void draw_process_legend(std::string& out, shown& seen, double chart_width, progress& at)
{
    std::vector<std::int32_t>& ids = seen.processes;
    if (!seen.unnamed || ids.empty())
        return;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    constexpr auto most_named = std::size_t{4} * process_colours;
    // Each colour's processes, in id order, the colours by their first.
    std::vector<std::vector<std::int32_t>> sharing(process_colours);
    std::vector<std::int32_t> order;
    for (const std::int32_t id : ids) {
        std::vector<std::int32_t>& same = sharing[static_cast<std::size_t>(id % process_colours)];
        if (same.empty())
            order.push_back(id % process_colours);
        same.push_back(id);
    }
    at.y += legend_rows_gap;
    if (ids.size() > order.size()) {
        const std::string note = std::to_string(ids.size()) + " processes and " + std::to_string(process_colours) +
            " colours: processes " + std::to_string(process_colours) + " ids apart share one" +
            (ids.size() > most_named ? "; pointed at, a rectangle names its process" : ", and the swatches name them");
        add_line(out, text_at(plot_left, at.y + swatch_height - 2, {}, note));
        at.reach_to(plot_left + text_char_width * static_cast<double>(note.size()));
        at.y += swatch_row_height;
        if (ids.size() > most_named)
            return;
    }
    swatch_row row{out, at, plot_left + chart_width};
    for (const std::int32_t colour : order) {
        std::string names;
        for (const std::int32_t id : sharing[static_cast<std::size_t>(colour)]) {
            if (!names.empty())
                names += ' ';
            names += process_name(id);
        }
        row.add(process_colour(colour), names);
    }
    row.end();
}

// One report's row of waits, from `top`: its title with its longest wait,
// a bar for each nonempty bin, its height by the log of the count, and a
// mark at the longest wait. Returns the right-most pixel reached.
double draw_waits_row(std::string& out, const report& r, const std::vector<std::int64_t>& count, std::int64_t step,
                      double bin_width, double top)
{
    const double bottom = top + waits_title + waits_height;
    // The longest wait is in the colour of its mark.
    const std::string longest = r.summary.longest_wait ? "longest wait " + longest_wait(r.summary) : std::string();
    add_line(out,
             text_at(plot_left, top + waits_title - 6, {{"class", "figures"}},
                     xml_text(r.title) + "  " + element("tspan", {{"class", "longest"}}, longest)));
    const double reach =
        plot_left + small_char_width * static_cast<double>(message::printable(r.title).size() + 2 + longest.size());
    const std::int64_t tallest = std::max<std::int64_t>(*std::max_element(count.begin(), count.end()), 1);
    for (std::size_t b = 0; b < count.size(); ++b) {
        if (count[b] == 0)
            continue;
        // As in the text, by the log of the count.
        const double height = std::max(
            1.5, waits_height * std::log1p(static_cast<double>(count[b])) / std::log1p(static_cast<double>(tallest)));
        add_line(out,
                 element("rect",
                         {{"x", number(plot_left + bin_width * static_cast<double>(b))},
                          {"y", number(bottom - height)},
                          {"width", number(std::max(bin_width - 0.5, 1.0))},
                          {"height", number(height)},
                          {"fill", waits_colour}}));
    }
    if (r.summary.longest_wait) {
        // In the middle of the bin that holds it.
        const std::int64_t bin = *r.summary.longest_wait / step;
        const double middle = plot_left + bin_width * (static_cast<double>(bin) + 0.5);
        add_line(out,
                 line(middle, bottom - waits_height - 2, middle, bottom,
                      {{"stroke", longest_colour}, {"stroke-width", "1.5"}}));
    }
    return reach;
}

// The waits, drawn when the lanes could not show each process: a row of
// bins a report on one shared axis, under the section's title.
void draw_waits(std::string& out, std::span<const report> reports, double chart_width, progress& at)
{
    const wait_histogram h = waits_of(reports, static_cast<std::int64_t>(chart_width / waits_bin));
    at.y += section_gap;
    if (h.longest == 0) {
        // One bin, as wide as the chart, would say nothing more.
        const std::string none = "waiting times: every wait is 0";
        add_line(out, text_at(plot_left, at.y, {{"class", "title"}}, none));
        at.reach_to(plot_left + title_char_width * static_cast<double>(none.size()));
        return;
    }
    const double bin_width = chart_width / static_cast<double>(h.bins);
    const std::string unit = h.step == 1 ? " time unit" : " time units";
    add_line(out,
             text_at(plot_left, at.y, {{"class", "title"}},
                     "waiting times, " + std::to_string(h.step) + unit + " a bin, heights by the log of the count"));
    for (std::size_t i = 0; i < reports.size(); ++i) {
        at.reach_to(draw_waits_row(out, reports[i], h.counts[i], h.step, bin_width, at.y));
        at.y += waits_row;
    }
    // The axis of the bins, just under the last row.
    at.y -= waits_row - waits_title - waits_height;
    const double scale = chart_width / static_cast<double>(h.bins * h.step);
    at.reach_to(draw_axis(out, at.y + 2, h.bins * h.step, chart_width, scale));
    at.y += tick_text;
}

// The comparison as monospace text, each cell at its column's start.
void draw_comparison(std::string& out, const comparison_model& compared, progress& at)
{
    const std::vector<std::size_t>& starts = compared.starts;
    const auto draw_row = [&](const std::vector<std::string>& cells, double y) {
        for (std::size_t c = 0; c < cells.size(); ++c)
            add_line(out,
                     text_at(plot_left + static_cast<double>(starts[c]) * table_char_width, y, {{"class", "table"}},
                             markup_escaped(cells[c])));
    };
    at.y += section_gap;
    const bool starred = compared.batches_differ.empty();
    const std::string heading =
        starred ? "comparison (* marks the best of each column)" : "comparison (no best is marked: the batches differ)";
    add_line(out, text_at(plot_left, at.y, {}, heading));
    at.reach_to(plot_left + text_char_width * static_cast<double>(heading.size()));
    if (!starred) {
        at.y += table_line;
        add_line(out, text_at(plot_left, at.y, {}, markup_escaped(compared.batches_differ)));
        at.reach_to(plot_left + text_char_width * static_cast<double>(compared.batches_differ.size()));
    }
    draw_row(compared.cells.headings, at.y + table_line);
    for (std::size_t r = 0; r < compared.cells.rows.size(); ++r)
        draw_row(compared.cells.rows[r], at.y + table_line * static_cast<double>(r + 2));
    at.y += table_line * static_cast<double>(compared.cells.rows.size() + 1);
    at.reach_to(plot_left + static_cast<double>(starts.back() + compared.widths.back()) * table_char_width);
}

// The whole document, `body` in an svg element `width` by `height` pixels.
std::string document(const std::string& body, double width, double height)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    add_line(out,
             element("svg",
                     {{"xmlns", "http://www.w3.org/2000/svg"},
                      {"version", "1.1"},
                      {"width", number(width)},
                      {"height", number(height)},
                      {"viewBox", "0 0 " + number(width) + " " + number(height)}},
                     "\n" + body));
    return out;
}

// The lanes' time scale, which fills the chart's width at any makespan.
struct time_scale {
    double units_a_pixel; // when a pixel holds more than one time unit; 0 otherwise
    double units_to_pixels;
};

time_scale scale_of(std::int64_t end, double chart_width)
{
    const double units = static_cast<double>(std::max<std::int64_t>(end, 1));
    return {units > chart_width ? units / chart_width : 0, chart_width / units};
}

} // namespace

namespace {

// The processes' colours, in the order ids take them. Each was picked in
// turn as the one farthest, by CIEDE2000, from all picked before it and
// from the idle greys, the merged processes' slate and the white page,
// among the sRGB colours whose channels are multiples of 15, of a CIELAB
// lightness of 30 to 85 and a chroma of 20 to 65 (no greys, no neon). So
// any first n of them are about as far apart as n colours can be: the
// first 20 at least 17 apart, the first 40 at least 13, all 64 nearly 11,
// where about 2 is just noticeable.
constexpr std::array<std::uint32_t, process_colours> palette = {
    0xb43c1e, 0x4b7800, 0xd24b96, 0x0087f0, 0xb4870f, 0x3ce196, 0x009696, 0xff8778, 0x694b00, 0xffb4ff, 0x693c4b,
    0x4be1ff, 0xd2d278, 0x7869a5, 0x005a3c, 0xffc387, 0xa5b4ff, 0x87a578, 0xa57869, 0x0f5ac3, 0x872d87, 0xc378e1,
    0xb42d4b, 0x0f7896, 0xffc3c3, 0x96d2c3, 0xc3691e, 0x00a5d2, 0x2d875a, 0xb496b4, 0x87960f, 0xff87b4, 0x87784b,
    0xb4a578, 0x784b3c, 0x006969, 0xd25a5a, 0x966978, 0x4b5a2d, 0x1eb496, 0x4b4b78, 0xe1b43c, 0xff965a, 0x78c3ff,
    0x87c35a, 0x964b00, 0x8787e1, 0x2da54b, 0xb4d2a5, 0xd2c3f0, 0x005a00, 0xb4875a, 0x961e5a, 0x96690f, 0x960f1e,
    0xd2a596, 0x1ec3c3, 0x5a4bb4, 0xa55ab4, 0x696900, 0x69784b, 0x00e1c3, 0xe1963c, 0x5a78a5,
};

// WCAG 2's relative luminance of "#rrggbb".
double luminance(const std::string& hex)
{
    constexpr std::array<double, 3> weights = {0.2126, 0.7152, 0.0722};
    double total = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        const double c = std::stoi(hex.substr(1 + 2 * i, 2), nullptr, 16) / 255.0;
        total += weights[i] * (c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return total;
}

} // namespace

std::string process_colour(std::int32_t id)
{
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "#%06x",
                  static_cast<unsigned>(palette[static_cast<std::size_t>(id % process_colours)]));
    return text.data();
}

std::string label_colour(const std::string& fill)
{
    // Against black, (L + 0.05) / 0.05; against white, 1.05 / (L + 0.05):
    // the two meet at L = 0.179, where each is 4.58.
    const double l = luminance(fill);
    return (l + 0.05) / 0.05 >= 1.05 / (l + 0.05) ? "#000000" : "#ffffff";
}

double units_to_pixels(std::int64_t end, double chart_width)
{
    return scale_of(end, chart_width).units_to_pixels;
}

namespace {

// The lines `figures` take under a bar.
std::size_t figure_lines(const std::vector<figure_line>& figures)
{
    return (figures.size() + figures_a_line - 1) / figures_a_line;
}

} // namespace

lane_places place_lanes(const chart_model& model)
{
    lane_places places;
    double top = first_lane_top;
    const auto place = [&](std::size_t lines) {
        places.bar_tops.push_back(top + bar_offset);
        top += lane_height + figures_line * static_cast<double>(lines - std::min(lines, figure_lines_held));
    };
    for (const charted_report& charted : model.charted) {
        const report& r = *charted.source;
        if (!r.extended) {
            place(figure_lines(charted.figures));
            continue;
        }
        // The figures go under the last processor's lane.
        for (std::size_t cpu = 0; cpu < r.processors.size(); ++cpu)
            place(cpu + 1 == r.processors.size() ? figure_lines(charted.figures) : 0);
        if (has_io(r))
            place(0);
    }
    places.axis_top = top;
    return places;
}

std::string svg_chart(std::span<const report> reports, double chart_width)
{
    const chart_model model = model_of(reports);
    const time_scale scale = scale_of(model.end, chart_width);
    const lane_places places = place_lanes(model);
    const double axis_top = places.axis_top;

    std::string out = opening(std::any_of(reports.begin(), reports.end(), [](const report& r) { return r.extended; }));
    double reach = plot_left + chart_width;
    // The shared axis under the lanes, clear of them, and above them too
    // when there are several; then the lanes.
    reach = std::max(reach, draw_axis(out, axis_top + axis_gap, model.end, chart_width, scale.units_to_pixels));
    if (places.bar_tops.size() > 1)
        reach = std::max(reach, draw_axis(out, top_axis, model.end, chart_width, scale.units_to_pixels, side::above));
    shown seen;
    for (std::size_t i = 0, lane = 0; i < model.charted.size(); ++i) {
        const report& r = *model.charted[i].source;
        if (!r.extended) {
            reach =
                std::max(reach, draw_lane(out, model.charted[i], places.bar_tops[lane++], scale.units_to_pixels, seen));
            continue;
        }
        // A lane a processor, the report's figures under the last of
        // them, then the I/O.
        std::vector<report> lanes = lanes_of(r);
        for (std::size_t cpu = 0; cpu < lanes.size(); ++cpu) {
            lanes[cpu].title = r.title + " " + lanes[cpu].title;
            const charted_report charted{
                &lanes[cpu], cpu + 1 == lanes.size() ? model.charted[i].figures : std::vector<figure_line>()};
            reach = std::max(reach, draw_lane(out, charted, places.bar_tops[lane++], scale.units_to_pixels, seen));
        }
        if (has_io(r))
            reach = std::max(reach, draw_io_lane(out, r, places.bar_tops[lane++], scale.units_to_pixels, seen));
    }
    progress below{axis_top + legend_gap, reach};
    draw_legend(out, seen, scale.units_a_pixel, below);
    draw_process_legend(out, seen, chart_width, below);
    if (seen.merged && std::any_of(reports.begin(), reports.end(), [](const report& r) { return !r.runs.empty(); }))
        draw_waits(out, reports, chart_width, below);
    if (model.compared)
        draw_comparison(out, *model.compared, below);
    const double width = std::ceil(below.reach + right_margin);
    const double height = std::ceil(std::max(below.y, axis_top + tick_text) + bottom_margin);
    return document(out, width, height);
}

} // namespace gantt
