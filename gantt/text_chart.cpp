#include "gantt/text_chart.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "gantt/chart_model.h"
#include "message/message.h"

namespace gantt {

namespace {

// A report's segments with the least width each needs: a bar, the label,
// and room under it on the axis for the time it starts at.
struct cell {
    segment s;
    std::string label;
    std::string start;
    std::size_t least;
};

// A chart drawn in full: every segment in the bar with its label, its
// start time under it.
struct labelled_bar {
    std::vector<cell> cells;
    std::string end; // the time of the last boundary
};

std::size_t tail_width(const labelled_bar& d)
{
    return std::max<std::size_t>(d.end.size(), 1);
}

// Nothing when the report has more segments than could fit.
std::optional<labelled_bar> labelled_bar_of(const report& r, int width)
{
    if (!r.each_process_shown || r.runs.size() > static_cast<std::size_t>(width))
        return std::nullopt; // each run is a segment
    labelled_bar d;
    bool too_many = false;
    for_each_segment(r, [&](const segment& s) {
        if (too_many || d.cells.size() >= static_cast<std::size_t>(width)) {
            too_many = true;
            return;
        }
        std::string name = label(s);
        std::string start = std::to_string(s.start);
        const std::size_t least = std::max(name.size(), start.size()) + 1;
        d.cells.push_back({s, std::move(name), std::move(start), least});
    });
    if (too_many)
        return std::nullopt;
    d.end = std::to_string(r.summary.makespan);
    return d;
}

std::size_t width_of(const cell& c, double columns_per_unit)
{
    const auto wanted =
        static_cast<std::size_t>(std::llround(static_cast<double>(c.s.end - c.s.start) * columns_per_unit));
    return std::max(c.least, wanted);
}

std::size_t line_width(const labelled_bar& d, double columns_per_unit)
{
    std::size_t total = tail_width(d);
    for (const cell& c : d.cells)
        total += width_of(c, columns_per_unit);
    return total;
}

// The largest scale, in columns per time unit, at which every chart fits;
// nothing when one does not fit even with each segment at its least width.
std::optional<double> shared_scale(const std::vector<labelled_bar>& charts, int width)
{
    const auto fits = [&](double scale) {
        return std::all_of(charts.begin(), charts.end(), [&](const labelled_bar& d) {
            return line_width(d, scale) <= static_cast<std::size_t>(width);
        });
    };
    if (!fits(0))
        return std::nullopt;
    // Bisection on the scale: a line's width only grows with the scale, so
    // `low` always fits, and `high`, `width` columns a time unit, fits only
    // when no segment takes any time. Each round halves the gap, and 60
    // rounds take it from at most 1000 below 2^-50, under the spacing of
    // doubles near the answer: `low` ends as the largest scale that fits,
    // to the precision of a double.
    double low = 0;
    double high = width;
    constexpr int rounds = 60;
    for (int round = 0; round < rounds; ++round) {
        const double middle = (low + high) / 2;
        if (fits(middle))
            low = middle;
        else
            high = middle;
    }
    return low;
}

void draw_labelled_bar(std::string& out, const labelled_bar& d, double scale)
{
    std::string bar;
    std::string axis;
    for (const cell& c : d.cells) {
        const std::size_t w = width_of(c, scale);
        bar += "|" + c.label;
        bar.append(w - 1 - c.label.size(), ' ');
        axis += c.start;
        axis.append(w - c.start.size(), ' ');
    }
    out += bar + "|\n" + axis + d.end + "\n";
}

// Each column a slice of the shared time scale, its mark the share of the
// slice that the processor was busy.
char busy_mark(std::int64_t busy, std::int64_t length)
{
    if (busy == length)
        return '#';
    if (busy == 0)
        return '.';
    return static_cast<char>('0' + busy * 10 / length);
}

void draw_overview(std::string& out, const report& r, std::int64_t end, int width)
{
    const std::int64_t columns = std::min<std::int64_t>(width - 2, end);
    if (r.runs.empty())
        return;
    // Said the same whether the report is alone or beside others.
    if (r.summary.makespan == 0) {
        out += "(all " + std::to_string(r.summary.processes) + " processes ran for no time, at time 0)\n";
        return;
    }
    const slices scale{end, columns};
    const std::vector<std::int64_t> busy = busy_per_slice(r, scale);
    out += "overview of " + std::to_string(r.summary.processes) + " processes, a column to every " +
        format_number(static_cast<double>(end) / static_cast<double>(columns)) + " time units\n";
    std::string bar = "|";
    for (std::int64_t i = 0; i < columns && scale.boundary(i) < r.summary.makespan; ++i)
        bar += busy_mark(busy[static_cast<std::size_t>(i)], scale.boundary(i + 1) - scale.boundary(i));
    out += bar + "|\n";

    // Round times under the columns where they fall, as many as fit apart.
    std::string axis;
    for (const std::int64_t tick : round_ticks(r.summary.makespan, std::max<int>(2, static_cast<int>(columns) / 12))) {
        const std::string text = std::to_string(tick);
        const auto at = static_cast<std::size_t>(tick * columns / end);
        if ((!axis.empty() && at <= axis.size()) || at + text.size() > static_cast<std::size_t>(width))
            continue;
        axis.append(at - axis.size(), ' ');
        axis += text;
    }
    out += axis + "\n";
}

void draw_summary(std::string& out, const std::vector<figure_line>& lines)
{
    std::size_t name_width = 0;
    for (const figure_line& l : lines)
        name_width = std::max(name_width, l.name.size());
    for (const figure_line& l : lines)
        out += "  " + l.name + std::string(name_width - l.name.size() + 2, ' ') + l.value + "\n";
}

// Each line of `text` longer than `width` broken at its last blank that
// fits (or, with none, at the width), the rest indented on the next lines.
std::string broken_to_width(const std::string& text, int width)
{
    const auto limit = static_cast<std::size_t>(width);
    const std::string indent = "    ";
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t newline = text.find('\n', start);
        std::string_view line(text.data() + start, (newline == std::string::npos ? text.size() : newline) - start);
        start = newline == std::string::npos ? text.size() : newline + 1;
        bool first = true;
        while (true) {
            const std::size_t room = first ? limit : limit - indent.size();
            if (!first)
                out += indent;
            if (line.size() <= room) {
                out += line;
                out += '\n';
                break;
            }
            // No piece ends in a blank: the blanks before the cut go too.
            std::size_t cut = line.rfind(' ', room);
            while (cut != std::string_view::npos && cut > 0 && line[cut - 1] == ' ')
                --cut;
            if (cut == std::string_view::npos || cut == 0)
                cut = room;
            out += line.substr(0, cut);
            out += '\n';
            line.remove_prefix(cut);
            while (line.starts_with(' '))
                line.remove_prefix(1);
            first = false;
            if (line.empty())
                break;
        }
    }
    return out;
}

// The comparison's columns padded to line up, each line ended.
std::string aligned(const comparison_model& compared)
{
    std::string text;
    const auto line = [&](const std::vector<std::string>& cells) {
        std::string out;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            out.append(compared.starts[i] - out.size(), ' ');
            out += cells[i];
        }
        text += out + "\n";
    };
    line(compared.cells.headings);
    for (const auto& row : compared.cells.rows)
        line(row);
    return text;
}

} // namespace

std::string text_chart(std::span<const report> reports, int width)
{
    std::vector<labelled_bar> charts;
    bool all_labelled = true;
    for (const report& r : reports) {
        std::optional<labelled_bar> d = labelled_bar_of(r, width);
        all_labelled = all_labelled && d.has_value();
        if (!all_labelled)
            break;
        charts.push_back(std::move(*d));
    }
    const std::optional<double> scale = all_labelled ? shared_scale(charts, width) : std::nullopt;
    // The text charts place their own ticks, under each overview.
    const chart_model model = model_of(reports, 0);

    std::string out;
    for (std::size_t i = 0; i < model.lanes.size(); ++i) {
        const report& r = *model.lanes[i].source;
        if (i > 0)
            out += "\n";
        out += message::printable(r.title) + "\n";
        if (r.runs.empty())
            out += "(no processes)\n";
        else if (scale)
            draw_labelled_bar(out, charts[i], *scale);
        else
            draw_overview(out, r, model.end, width);
        draw_summary(out, model.lanes[i].figures);
    }
    out = broken_to_width(out, width);
    if (model.compared)
        out += "\ncomparison (* marks the best of each column)\n" + aligned(*model.compared);
    return out;
}

} // namespace gantt
