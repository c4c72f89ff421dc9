#include "gantt/svg_chart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "gantt/chart_model.h"
#include "message/message.h"

namespace gantt {

namespace {

using namespace svg_layout;

constexpr const char* idle_fill = "url(#idle)";
constexpr const char* merged_colour = "#37474f";
constexpr double least_opacity = 0.15; // of merged segments, however little busy
constexpr double label_char_width = 7.5; // at the labels' font size
constexpr double label_padding = 6; // the least room around a label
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

// Escapes what XML gives a meaning to in text that is already printable
// ASCII without control characters.
std::string xml_escaped(std::string_view text)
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
        default:
            out += c;
        }
    }
    return out;
}

// Outside text, a file's name, made printable, then escaped.
std::string xml_text(std::string_view text)
{
    return xml_escaped(message::printable(text));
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

// What a segment's rectangle says when pointed at: "P3: 10 to 14".
std::string title_of(const segment& s)
{
    return label(s) + ": " + std::to_string(s.start) + " to " + std::to_string(s.end);
}

// What the lanes drew, for the legend and the axis.
struct shown {
    bool idle = false; // a hatched idle stretch
    bool merged = false; // a rectangle of processes not told apart
};

struct lane {
    std::string& out;
    double top; // of the bar
    double units_to_pixels;
    shown& drawn;

    double x(std::int64_t t) const { return plot_left + static_cast<double>(t) * units_to_pixels; }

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

    // A label on a fill "#rrggbb", in the colour that stands out on it;
    // on the idle hatching, in black.
    void text(double middle, const std::string& label, const std::string& fill) const
    {
        add_line(out,
                 element("text",
                         {{"x", number(middle)},
                          {"y", number(top + bar_height / 2 + text_baseline)},
                          {"text-anchor", "middle"},
                          {"class", "label"},
                          {"fill", fill.starts_with('#') ? label_colour(fill) : "#000000"}},
                         label));
    }

    // Out of line, as is `merged::draw`: the loop over the segments runs
    // once a process and draws a few thousand times at most, and stays
    // fast only while it is small enough to be inlined.
    [[gnu::noinline]] void segment(const gantt::segment& s) const
    {
        const double left = x(s.start);
        const double width = x(s.end) - left;
        const std::string name = label(s);
        const std::string fill = s.idle() ? idle_fill : s.busy_stretch() ? merged_colour : process_colour(s.id);
        drawn.idle = drawn.idle || s.idle();
        drawn.merged = drawn.merged || s.busy_stretch();
        rect(left, width, fill, title_of(s));
        if (width >= label_char_width * static_cast<double>(name.size()) + label_padding)
            text(left + width / 2, name, fill);
    }
};

// Consecutive segments narrower than a pixel, drawn as one rectangle as
// opaque as the processor was busy: in the process's colour when they are
// of one process (with idle time or not), else in one dark colour; hatched
// when all idle. `pieces` counts processes, or slices when the report has
// them; busy stretches are counted as no process in particular.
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
        one_process = one_process && s.id == first && !s.busy_stretch();
        stretches = stretches || s.busy_stretch();
        busy += s.end - s.start;
    }

    [[gnu::noinline]] void draw(const lane& l)
    {
        if (empty())
            return;
        // An instant still gets a visible sliver.
        const double width = std::max(l.x(end) - l.x(start), 2.0);
        const double left = std::max(plot_left, (l.x(start) + l.x(end) - width) / 2);
        const double share = end > start ? static_cast<double>(busy) / static_cast<double>(end - start) : 1.0;
        if (pieces > 0 && one_process) {
            const std::string name = process_name(first) + (idle ? " and idle from " : ": ");
            l.rect(left, width, process_colour(first), name + std::to_string(start) + " to " + std::to_string(end),
                   std::max(share, least_opacity));
        } else if (pieces == 0) {
            l.drawn.idle = true;
            l.rect(left, width, idle_fill, "idle");
        } else {
            l.drawn.merged = true;
            const std::string what = stretches ? std::string("processes") : std::to_string(pieces) + " " + pieces_name;
            l.rect(left, width, merged_colour, what + " from " + std::to_string(start) + " to " + std::to_string(end),
                   std::max(share, least_opacity));
        }
        *this = merged{pieces_name};
    }
};

// The times of `boundaries` (in time order) that can be labelled under
// the bar without touching: from the left, each clear of the one before,
// and the last always, the ones it would touch given up for it.
std::vector<std::int64_t> thinned(const std::vector<std::int64_t>& boundaries, const lane& l)
{
    const auto half = [](std::int64_t t) {
        return small_char_width * static_cast<double>(std::to_string(t).size()) / 2;
    };
    constexpr double apart = 4;
    std::vector<std::int64_t> kept;
    const auto clear = [&](std::int64_t t) {
        return kept.empty() || l.x(kept.back()) + half(kept.back()) + apart <= l.x(t) - half(t);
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

// A report's lane: its title, its bar, the times of its boundaries under
// the bar when every segment has a rectangle of its own, and its figures;
// the right-most pixel its text reaches.
double draw_lane(std::string& out, const charted_report& drawn, std::size_t index, double units_to_pixels, shown& seen)
{
    const report& r = *drawn.source;
    const double top = bar_top(index);
    const std::string title = xml_text(r.title);
    add_line(out,
             element("text", {{"x", number(plot_left)}, {"y", number(top - title_gap)}, {"class", "title"}}, title));
    double reach = plot_left + title_char_width * static_cast<double>(message::printable(r.title).size());
    const lane l{out, top, units_to_pixels, seen};
    if (r.runs.empty()) {
        add_line(
            out,
            element(
                "text",
                {{"x", number(plot_left)}, {"y", number(top + bar_height / 2 + text_baseline)}, {"class", "figures"}},
                "(no processes)"));
    }
    merged pending{r.sliced ? "slices" : "processes"};
    std::vector<std::int64_t> boundaries;
    bool detailed = true;
    for_each_segment(r, [&](const segment& s) {
        if (l.x(s.end) - l.x(s.start) >= 1) {
            pending.draw(l);
            l.segment(s);
            if (detailed)
                boundaries.push_back(s.start);
            return;
        }
        detailed = false;
        pending.add(s);
        if (l.x(pending.end) - l.x(pending.start) >= 1)
            pending.draw(l);
    });
    pending.draw(l);

    // Every boundary's time, as the text chart has them, where they do
    // not touch; the end of the schedule always.
    if (detailed && !r.runs.empty()) {
        boundaries.push_back(r.summary.makespan);
        const double bottom = top + bar_height;
        for (const std::int64_t t : thinned(boundaries, l)) {
            add_line(out,
                     element("line",
                             {{"x1", number(l.x(t))},
                              {"y1", number(bottom)},
                              {"x2", number(l.x(t))},
                              {"y2", number(bottom + boundary_mark)},
                              {"stroke", "#555555"}}));
            add_line(out,
                     element("text",
                             {{"x", number(l.x(t))},
                              {"y", number(bottom + boundary_text)},
                              {"text-anchor", "middle"},
                              {"class", "tick"}},
                             std::to_string(t)));
        }
        const std::int64_t end = r.summary.makespan;
        reach = std::max(reach, l.x(end) + small_char_width * static_cast<double>(std::to_string(end).size()) / 2);
    }

    // The figures under the bar, `figures_a_line` a line.
    const std::vector<figure_line>& lines = drawn.figures;
    for (std::size_t first = 0, line = 0; first < lines.size(); first += figures_a_line, ++line) {
        std::string figures;
        for (std::size_t i = first; i < std::min(lines.size(), first + figures_a_line); ++i)
            figures += (figures.empty() ? "" : ", ") + lines[i].name + " " + lines[i].value;
        const double y = top + bar_height + figures_first + figures_line * static_cast<double>(line);
        add_line(
            out,
            element("text", {{"x", number(plot_left)}, {"y", number(y)}, {"class", "figures"}}, xml_escaped(figures)));
        reach = std::max(reach, plot_left + small_char_width * static_cast<double>(figures.size()));
    }
    return reach;
}

} // namespace

namespace {

constexpr std::array<double, 3> luminance_weights = {0.2126, 0.7152, 0.0722};

// sRGB's transfer between a channel (0 to 1) and its linear light.
double linear(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double gamma(double l)
{
    return l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
}

} // namespace

std::string process_colour(std::int32_t id)
{
    // The hue's colour in HSL at a fixed saturation and a lightness of
    // one half, then mixed in linear light with black or white to one of
    // three luminances taken in turn by id: the mix is linear in the
    // luminance, so it hits the level exactly, and neighbours differ in
    // luminance as well as hue, whatever their hues.
    const double hue = std::fmod(static_cast<double>(id) * 137.50776405, 360.0) / 60.0;
    constexpr double chroma = 0.6; // the saturation, at a lightness of 0.5
    constexpr double base = 0.5 - chroma / 2;
    const double second = chroma * (1 - std::fabs(std::fmod(hue, 2.0) - 1));
    std::array<double, 3> rgb{};
    switch (static_cast<int>(hue)) {
    case 0:
        rgb = {chroma, second, 0};
        break;
    case 1:
        rgb = {second, chroma, 0};
        break;
    case 2:
        rgb = {0, chroma, second};
        break;
    case 3:
        rgb = {0, second, chroma};
        break;
    case 4:
        rgb = {second, 0, chroma};
        break;
    default:
        rgb = {chroma, 0, second};
        break;
    }
    // White labels on the darkest (8.8:1), black on the others (5:1, 10:1).
    constexpr std::array<double, 3> levels = {0.07, 0.2, 0.45};
    const double target = levels[static_cast<std::size_t>(id % 3)];
    std::array<double, 3> light{};
    double y = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        light[i] = linear(rgb[i] + base);
        y += luminance_weights[i] * light[i];
    }
    // Towards black: each channel scaled; towards white: each moved the
    // same share of the way to 1.
    const double share = target <= y ? target / y : (target - y) / (1 - y);
    std::array<char, 8> text{};
    std::array<unsigned, 3> channel{};
    for (std::size_t i = 0; i < 3; ++i) {
        const double l = target <= y ? light[i] * share : light[i] + share * (1 - light[i]);
        channel[i] = static_cast<unsigned>(std::lround(gamma(l) * 255));
    }
    std::snprintf(text.data(), text.size(), "#%02x%02x%02x", channel[0], channel[1], channel[2]);
    return text.data();
}

namespace {

// WCAG 2's relative luminance of "#rrggbb".
double luminance(const std::string& hex)
{
    double total = 0;
    for (std::size_t i = 0; i < 3; ++i)
        total += luminance_weights[i] * linear(std::stoi(hex.substr(1 + 2 * i, 2), nullptr, 16) / 255.0);
    return total;
}

} // namespace

std::string label_colour(const std::string& fill)
{
    // Against black, (L + 0.05) / 0.05; against white, 1.05 / (L + 0.05):
    // the two meet at L = 0.179, where each is 4.58.
    const double l = luminance(fill);
    return (l + 0.05) / 0.05 >= 1.05 / (l + 0.05) ? "#000000" : "#ffffff";
}

std::string svg_chart(std::span<const report> reports, double chart_width)
{
    const chart_model model = model_of(reports);
    // A time scale longer than the chart is wide is drawn at a round
    // number of time units a pixel (1, 2 or 5 times a power of ten), the
    // least that fits; a shorter one fills the chart's width.
    const auto columns = static_cast<std::int64_t>(chart_width);
    const std::int64_t pixel_step = model.end > columns ? round_step(model.end, columns) : 0;
    const double units_to_pixels = pixel_step > 0
        ? 1 / static_cast<double>(pixel_step)
        : chart_width / static_cast<double>(std::max<std::int64_t>(model.end, 1));
    const double plotted = pixel_step > 0 ? static_cast<double>(model.end) * units_to_pixels : chart_width;
    const double axis_top = first_lane_top + static_cast<double>(model.charted.size()) * lane_height;
    const auto x = [&](std::int64_t t) { return plot_left + static_cast<double>(t) * units_to_pixels; };

    std::string out;
    add_line(out, element("title", {}, "Gantt chart"));
    add_line(out,
             element("style", {},
                     "text{font-family:sans-serif;font-size:12px}"
                     ".title{font-size:14px;font-weight:bold}.label{font-weight:bold}"
                     ".figures{font-size:11px}.table{font-family:monospace}.tick{fill:#555;font-size:11px}"
                     ".longest{fill:#b71c1c;font-size:11px}"));
    // The hatching of idle time.
    const std::string hatch = element("rect", {{"width", "6"}, {"height", "6"}, {"fill", "#e4e4e4"}}) +
        element("rect", {{"width", "2"}, {"height", "6"}, {"fill", "#b4b4b4"}});
    add_line(out,
             element("defs", {},
                     element("pattern",
                             {{"id", "idle"},
                              {"width", "6"},
                              {"height", "6"},
                              {"patternUnits", "userSpaceOnUse"},
                              {"patternTransform", "rotate(45)"}},
                             hatch)));
    add_line(out, element("rect", {{"width", "100%"}, {"height", "100%"}, {"fill", "#ffffff"}}));

    shown seen;
    double reach = plot_left + chart_width;
    std::string lanes;
    for (std::size_t i = 0; i < model.charted.size(); ++i)
        reach = std::max(reach, draw_lane(lanes, model.charted[i], i, units_to_pixels, seen));

    // The shared axis under the lanes, clear of them: a mark and a round
    // time at each tick, the times that would touch left out.
    const auto ticks_on = [&](double top, std::int64_t end, double length, const auto& at) {
        add_line(out,
                 element("line",
                         {{"x1", number(plot_left)},
                          {"y1", number(top)},
                          {"x2", number(plot_left + length)},
                          {"y2", number(top)},
                          {"stroke", "#555555"}}));
        double free_from = 0;
        for (const std::int64_t tick : round_ticks(end, 5)) {
            const std::string text = std::to_string(tick);
            const double half = small_char_width * static_cast<double>(text.size()) / 2;
            if (at(tick) - half < free_from)
                continue;
            free_from = at(tick) + half + 4;
            add_line(out,
                     element("line",
                             {{"x1", number(at(tick))},
                              {"y1", number(top)},
                              {"x2", number(at(tick))},
                              {"y2", number(top + tick_mark)},
                              {"stroke", "#555555"}}));
            add_line(out,
                     element("text",
                             {{"x", number(at(tick))},
                              {"y", number(top + tick_text - axis_gap)},
                              {"text-anchor", "middle"},
                              {"class", "tick"}},
                             text));
            reach = std::max(reach, at(tick) + half);
        }
    };
    ticks_on(axis_top + axis_gap, model.end, plotted, x);
    out += lanes;

    // The legend, of what the lanes show.
    double y = axis_top + legend_gap;
    double swatch_left = plot_left;
    const auto swatch = [&](const char* fill, const std::string& meaning) {
        add_line(out,
                 element("rect",
                         {{"x", number(swatch_left)},
                          {"y", number(y)},
                          {"width", number(swatch_width)},
                          {"height", number(swatch_height)},
                          {"fill", fill}}));
        add_line(
            out,
            element("text", {{"x", number(swatch_left + swatch_text)}, {"y", number(y + swatch_height - 2)}}, meaning));
        swatch_left += swatch_text + text_char_width * static_cast<double>(meaning.size()) + swatch_gap;
        reach = std::max(reach, swatch_left - swatch_gap);
    };
    if (seen.idle)
        swatch(idle_fill, "idle");
    if (seen.merged)
        swatch(merged_colour,
               "processes narrower than a pixel" +
                   (pixel_step > 0 ? " (" + std::to_string(pixel_step) + " time units)" : std::string()) +
                   ", as opaque as the processor was busy");
    if (seen.idle || seen.merged)
        y += swatch_height;

    // The waits, when the lanes could not show each process: a row of bins
    // a report on one shared axis, heights by the log of the count, the
    // longest wait marked.
    if (seen.merged && std::any_of(reports.begin(), reports.end(), [](const report& r) { return !r.runs.empty(); })) {
        const wait_histogram h = waits_of(reports, static_cast<std::int64_t>(chart_width / waits_bin));
        const double bin_width = chart_width / static_cast<double>(h.bins);
        y += section_gap;
        add_line(
            out,
            element("text", {{"x", number(plot_left)}, {"y", number(y)}, {"class", "title"}},
                    "waiting times, " + std::to_string(h.step) + " time units a bin, heights by the log of the count"));
        for (std::size_t i = 0; i < reports.size(); ++i) {
            const report& r = reports[i];
            const double bottom = y + waits_title + waits_height;
            // The row's title, and its longest wait in the colour of its mark.
            std::string longest;
            if (r.summary.longest_wait)
                longest = "longest wait " + std::to_string(*r.summary.longest_wait) + " (" +
                    process_name(r.summary.longest_waiter) + ")";
            add_line(out,
                     element("text",
                             {{"x", number(plot_left)}, {"y", number(y + waits_title - 6)}, {"class", "figures"}},
                             xml_text(r.title) + "  " + element("tspan", {{"class", "longest"}}, longest)));
            reach = std::max(reach,
                             plot_left +
                                 small_char_width *
                                     static_cast<double>(message::printable(r.title).size() + 2 + longest.size()));
            const std::vector<std::int64_t>& count = h.counts[i];
            const std::int64_t tallest = std::max<std::int64_t>(*std::max_element(count.begin(), count.end()), 1);
            for (std::size_t b = 0; b < count.size(); ++b) {
                if (count[b] == 0)
                    continue;
                // As in the text, by the log of the count.
                const double height = std::max(1.5,
                                               waits_height * std::log1p(static_cast<double>(count[b])) /
                                                   std::log1p(static_cast<double>(tallest)));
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
                const std::int64_t bin = *r.summary.longest_wait / h.step;
                const double at = plot_left + bin_width * (static_cast<double>(bin) + 0.5);
                add_line(out,
                         element("line",
                                 {{"x1", number(at)},
                                  {"y1", number(bottom - waits_height - 2)},
                                  {"x2", number(at)},
                                  {"y2", number(bottom)},
                                  {"stroke", longest_colour},
                                  {"stroke-width", "1.5"}}));
            }
            y += waits_row;
        }
        y -= waits_row - waits_title - waits_height;
        const double scale = chart_width / static_cast<double>(h.bins * h.step);
        ticks_on(y + 2, h.bins * h.step, chart_width,
                 [&](std::int64_t t) { return plot_left + static_cast<double>(t) * scale; });
        y += tick_text;
    }

    if (model.compared) {
        const std::vector<std::size_t>& at = model.compared->starts;
        const table& compared = model.compared->cells;
        const auto line = [&](const std::vector<std::string>& cells, double top) {
            for (std::size_t c = 0; c < cells.size(); ++c)
                add_line(out,
                         element("text",
                                 {{"x", number(plot_left + static_cast<double>(at[c]) * table_char_width)},
                                  {"y", number(top)},
                                  {"class", "table"}},
                                 xml_escaped(cells[c])));
        };
        y += section_gap;
        const std::string heading = "comparison (* marks the best of each column)";
        add_line(out, element("text", {{"x", number(plot_left)}, {"y", number(y)}}, heading));
        reach = std::max(reach, plot_left + text_char_width * static_cast<double>(heading.size()));
        line(compared.headings, y + table_line);
        for (std::size_t r = 0; r < compared.rows.size(); ++r)
            line(compared.rows[r], y + table_line * static_cast<double>(r + 2));
        y += table_line * static_cast<double>(compared.rows.size() + 1);
        reach = std::max(reach,
                         plot_left + static_cast<double>(at.back() + model.compared->widths.back()) * table_char_width);
    }
    const double width = std::ceil(reach + right_margin);
    const double height = std::ceil(std::max(y, axis_top + tick_text) + bottom_margin);
    std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    add_line(document,
             element("svg",
                     {{"xmlns", "http://www.w3.org/2000/svg"},
                      {"version", "1.1"},
                      {"width", number(width)},
                      {"height", number(height)},
                      {"viewBox", "0 0 " + number(width) + " " + number(height)}},
                     "\n" + out));
    return document;
}

} // namespace gantt
