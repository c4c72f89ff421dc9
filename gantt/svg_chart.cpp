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
constexpr double figures_first = 15; // from the bar's bottom to the first line of figures
constexpr double figures_line = 14;
constexpr std::size_t figures_a_line = 6;
constexpr double axis_gap = 6; // from the last lane to the axis line
constexpr double tick_text = 20; // from the last lane to the ticks' times
constexpr double legend_gap = 34; // from the last lane to the legend
constexpr double swatch_width = 24;
constexpr double swatch_height = 12;
constexpr double swatch_text = 30; // from a swatch's left to its text
constexpr double second_swatch = 80; // from the first swatch's left
constexpr double table_gap = 74; // from the last lane to the comparison
constexpr double table_char_width = 7.3; // of the monospace table
constexpr double table_line = 16;
constexpr double bottom_margin = 10;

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

struct lane {
    std::string& out;
    double top; // of the bar
    double units_to_pixels;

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

    void text(double middle, const std::string& label, bool idle) const
    {
        add_line(out,
                 element("text",
                         {{"x", number(middle)},
                          {"y", number(top + bar_height / 2 + text_baseline)},
                          {"text-anchor", "middle"},
                          {"class", idle ? "idle" : "label"}},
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
        rect(left, width, s.idle() ? idle_fill : s.busy_stretch() ? merged_colour : process_colour(s.id), title_of(s));
        if (width >= label_char_width * static_cast<double>(name.size()) + label_padding)
            text(left + width / 2, name, s.idle());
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
            l.rect(left, width, idle_fill, "idle");
        } else {
            const std::string what = stretches ? std::string("processes") : std::to_string(pieces) + " " + pieces_name;
            l.rect(left, width, merged_colour, what + " from " + std::to_string(start) + " to " + std::to_string(end),
                   std::max(share, least_opacity));
        }
        *this = merged{pieces_name};
    }
};

void draw_lane(std::string& out, const gantt::lane& drawn, std::size_t index, double units_to_pixels)
{
    const report& r = *drawn.source;
    const double top = bar_top(index);
    add_line(out,
             element("text", {{"x", number(plot_left)}, {"y", number(top - title_gap)}, {"class", "title"}},
                     xml_text(r.title)));
    const lane l{out, top, units_to_pixels};
    if (r.runs.empty()) {
        add_line(
            out,
            element(
                "text",
                {{"x", number(plot_left)}, {"y", number(top + bar_height / 2 + text_baseline)}, {"class", "figures"}},
                "(no processes)"));
    }
    merged pending{r.sliced ? "slices" : "processes"};
    for_each_segment(r, [&](const segment& s) {
        if (l.x(s.end) - l.x(s.start) >= 1) {
            pending.draw(l);
            l.segment(s);
            return;
        }
        pending.add(s);
        if (l.x(pending.end) - l.x(pending.start) >= 1)
            pending.draw(l);
    });
    pending.draw(l);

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
    }
}

} // namespace

std::string process_colour(std::int32_t id)
{
    // HSL with a fixed saturation and lightness, turned into RGB.
    const double hue = std::fmod(static_cast<double>(id) * 137.50776405, 360.0) / 60.0;
    constexpr double saturation = 0.6;
    constexpr double lightness = 0.55;
    const double chroma = (1 - std::fabs(2 * lightness - 1)) * saturation;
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
    const double base = lightness - chroma / 2;
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "#%02x%02x%02x", static_cast<unsigned>(std::lround((rgb[0] + base) * 255)),
                  static_cast<unsigned>(std::lround((rgb[1] + base) * 255)),
                  static_cast<unsigned>(std::lround((rgb[2] + base) * 255)));
    return text.data();
}

std::string svg_chart(std::span<const report> reports)
{
    const chart_model model = model_of(reports, 5);
    const double units_to_pixels = plot_width / static_cast<double>(std::max<std::int64_t>(model.end, 1));
    const double axis_top = first_lane_top + static_cast<double>(model.lanes.size()) * lane_height;
    const double table_top = axis_top + table_gap;
    const double height =
        table_top + (model.compared ? table_line * static_cast<double>(model.lanes.size() + 2) : 0) + bottom_margin;

    std::string out;
    add_line(out, element("title", {}, "Gantt chart"));
    add_line(out,
             element("style", {},
                     "text{font-family:sans-serif;font-size:12px;fill:#222}"
                     ".title{font-size:14px;font-weight:bold}.label{fill:#fff;font-weight:bold}.idle{fill:#555}"
                     ".figures{font-size:11px}.table{font-family:monospace}.tick{fill:#555;font-size:11px}"));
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

    // The shared axis: grid lines through the lanes, round times under them.
    for (const std::int64_t tick : model.ticks) {
        const double x = plot_left + static_cast<double>(tick) * units_to_pixels;
        add_line(out,
                 element("line",
                         {{"x1", number(x)},
                          {"y1", number(first_lane_top)},
                          {"x2", number(x)},
                          {"y2", number(axis_top + axis_gap)},
                          {"stroke", "#dddddd"}}));
        add_line(
            out,
            element(
                "text",
                {{"x", number(x)}, {"y", number(axis_top + tick_text)}, {"text-anchor", "middle"}, {"class", "tick"}},
                std::to_string(tick)));
    }
    add_line(out,
             element("line",
                     {{"x1", number(plot_left)},
                      {"y1", number(axis_top + axis_gap)},
                      {"x2", number(plot_left + plot_width)},
                      {"y2", number(axis_top + axis_gap)},
                      {"stroke", "#555555"}}));

    for (std::size_t i = 0; i < model.lanes.size(); ++i)
        draw_lane(out, model.lanes[i], i, units_to_pixels);

    // The legend.
    const double legend = axis_top + legend_gap;
    const auto swatch = [&](double left, const char* fill, const char* meaning) {
        add_line(out,
                 element("rect",
                         {{"x", number(left)},
                          {"y", number(legend)},
                          {"width", number(swatch_width)},
                          {"height", number(swatch_height)},
                          {"fill", fill}}));
        add_line(
            out,
            element("text", {{"x", number(left + swatch_text)}, {"y", number(legend + swatch_height - 2)}}, meaning));
    };
    swatch(plot_left, idle_fill, "idle");
    swatch(plot_left + second_swatch, merged_colour,
           "processes narrower than a pixel, as opaque as the processor was busy");

    if (model.compared) {
        const std::vector<std::size_t>& at = model.compared->starts;
        const table& compared = model.compared->cells;
        const auto line = [&](const std::vector<std::string>& cells, double y) {
            for (std::size_t c = 0; c < cells.size(); ++c)
                add_line(out,
                         element("text",
                                 {{"x", number(plot_left + static_cast<double>(at[c]) * table_char_width)},
                                  {"y", number(y)},
                                  {"class", "table"}},
                                 xml_escaped(cells[c])));
        };
        add_line(out,
                 element("text", {{"x", number(plot_left)}, {"y", number(table_top)}},
                         "comparison (* marks the best of each column)"));
        line(compared.headings, table_top + table_line);
        for (std::size_t r = 0; r < compared.rows.size(); ++r)
            line(compared.rows[r], table_top + table_line * static_cast<double>(r + 2));
    }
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
