#include "gantt/text_chart.h"

#include <algorithm>
#include <array>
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

// Round times from 0 to `end`, each under the column boundary where it
// falls (`step` time units a column, the first boundary at column 0), as
// many as fit apart within `width`.
std::string axis_line(std::int64_t end, std::int64_t step, int width)
{
    const std::int64_t columns = (end + step - 1) / step;
    std::string axis;
    for (const std::int64_t tick : round_ticks(end, std::max<int>(2, static_cast<int>(columns) / 12))) {
        const std::string text = std::to_string(tick);
        const auto at = static_cast<std::size_t>(tick / step);
        if ((!axis.empty() && at <= axis.size()) || at + text.size() > static_cast<std::size_t>(width))
            continue;
        axis.append(at - axis.size(), ' ');
        axis += text;
    }
    return axis;
}

void draw_overview(std::string& out, const report& r, std::int64_t end, int width)
{
    if (r.runs.empty())
        return;
    // Said the same whether the report is alone or beside others.
    if (r.summary.makespan == 0) {
        out += "(all " + std::to_string(r.summary.processes) + " processes ran for no time, at time 0)\n";
        return;
    }
    // A round number of time units a column, as few as fit between the
    // bars: the shared scale's columns, the last maybe cut by its end.
    const std::int64_t step = round_step(end, width - 2);
    const std::int64_t columns = (end + step - 1) / step;
    const time_bins scale{columns * step, columns};
    const std::vector<std::int64_t> busy = busy_per_bin(r, scale);
    out += "overview of " + std::to_string(r.summary.processes) + " processes, a column to every " +
        std::to_string(step) + (step == 1 ? " time unit\n" : " time units\n");
    std::string bar = "|";
    for (std::int64_t i = 0; i < columns && scale.boundary(i) < r.summary.makespan; ++i) {
        const std::int64_t length = std::min(scale.boundary(i + 1), r.summary.makespan) - scale.boundary(i);
        bar += busy_mark(busy[static_cast<std::size_t>(i)], length);
    }
    out += bar + "|\n";
    out += axis_line(r.summary.makespan, step, width) + "\n";
}

// A column of a histogram as a block of eight heights, its height the
// logarithm of its count over that of the tallest (so that a long tail of
// a few processes shows beside the many), an empty column blank, any
// other at least one eighth high.
std::string block(std::int64_t count, std::int64_t tallest)
{
    if (count == 0)
        return " ";
    static constexpr std::array<const char*, 8> blocks = {"\u2581", "\u2582", "\u2583", "\u2584",
                                                          "\u2585", "\u2586", "\u2587", "\u2588"};
    const double share = std::log1p(static_cast<double>(count)) / std::log1p(static_cast<double>(tallest));
    const auto level = std::clamp<long>(std::lround(8 * share), 1, 8);
    return blocks[static_cast<std::size_t>(level - 1)];
}

// The waits of the reports on one shared axis: a row of blocks a report,
// the longest wait marked under its column.
void draw_waits(std::string& out, std::span<const report> reports, int width)
{
    const wait_histogram h = waits_of(reports, width - 2);
    out += "\nwaiting times (heights by log count), a column to every " + std::to_string(h.step) +
        (h.step == 1 ? " time unit\n" : " time units\n");
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const report& r = reports[i];
        out += message::printable(r.title) + "\n";
        if (!r.summary.longest_wait) {
            out += "(no processes)\n";
            continue;
        }
        const std::vector<std::int64_t>& count = h.counts[i];
        const std::int64_t tallest = *std::max_element(count.begin(), count.end());
        std::string row = "|";
        for (const std::int64_t c : count)
            row += block(c, tallest);
        out += row + "|\n";
        // The mark, with what it marks after it when that fits, or before.
        const auto at = static_cast<std::size_t>(1 + *r.summary.longest_wait / h.step);
        const std::string what =
            "longest " + std::to_string(*r.summary.longest_wait) + " (" + process_name(r.summary.longest_waiter) + ")";
        if (at + 2 + what.size() <= static_cast<std::size_t>(width))
            out += std::string(at, ' ') + "^ " + what + "\n";
        else if (what.size() + 1 <= at)
            out += std::string(at - what.size() - 1, ' ') + what + " ^\n";
        else
            out += std::string(at, ' ') + "^\n" + what + "\n";
    }
    // The axis of the bins' boundaries, past the opening bar.
    out += axis_line(h.bins * h.step, h.step, width) + "\n";
}

void draw_summary(std::string& out, const std::vector<figure_line>& lines)
{
    std::size_t name_width = 0;
    for (const figure_line& l : lines)
        name_width = std::max(name_width, l.name.size());
    for (const figure_line& l : lines)
        out += "  " + l.name + std::string(name_width - l.name.size() + 2, ' ') + l.value + "\n";
}

// The columns a line takes at a terminal: a character each, in UTF-8.
std::size_t columns_of(std::string_view line)
{
    return static_cast<std::size_t>(
        std::count_if(line.begin(), line.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; }));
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
            if (columns_of(line) <= room) {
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

// The comparison's columns `chosen` padded to line up, each line ended:
// the report's column first, then the others in the order given.
std::string aligned(const comparison_model& compared, const std::vector<std::size_t>& chosen)
{
    std::string text;
    const auto line = [&](const std::vector<std::string>& cells) {
        std::string out;
        std::size_t at = 0;
        for (const std::size_t i : chosen) {
            out.append(at - out.size(), ' ');
            out += cells[i];
            at += compared.widths[i] + 2;
        }
        text += out + "\n";
    };
    line(compared.cells.headings);
    for (const auto& row : compared.cells.rows)
        line(row);
    return text;
}

// The comparison turned, a figure a row and a report a column, when that
// fits in `limit` columns; else nothing.
std::string turned_table(const table& t, std::size_t limit)
{
    std::vector<std::size_t> widths(t.rows.size() + 1);
    for (std::size_t i = 1; i < t.headings.size(); ++i)
        widths[0] = std::max(widths[0], t.headings[i].size());
    for (std::size_t r = 0; r < t.rows.size(); ++r)
        for (const std::string& cell : t.rows[r])
            widths[r + 1] = std::max(widths[r + 1], cell.size());
    std::size_t whole = 0;
    for (const std::size_t w : widths)
        whole += w + 2;
    if (whole - 2 > limit)
        return {};
    std::string out;
    // Row `i` of the turned table: heading `i`, then each report's cell `i`
    // (the reports' names in row 0).
    for (std::size_t i = 0; i < t.headings.size(); ++i) {
        std::string line = i == 0 ? std::string("figure") : t.headings[i];
        for (std::size_t r = 0; r < t.rows.size(); ++r) {
            std::size_t at = 0;
            for (std::size_t c = 0; c <= r; ++c)
                at += widths[c] + 2;
            line.append(at - line.size(), ' ');
            line += t.rows[r][i];
        }
        out += line + "\n";
    }
    return out;
}

// The comparison in `width` columns: one table when it fits; else turned,
// a figure a row, when that fits; else its columns in groups, each with
// the reports' column first, as many a group as fit; else, when not even
// the reports' column and one other fit, a list a report, a figure a line.
std::string comparison_text(const comparison_model& compared, int width)
{
    const auto limit = static_cast<std::size_t>(width);
    const std::vector<std::size_t>& widths = compared.widths;
    std::size_t widest_figure = 0;
    for (std::size_t i = 1; i < widths.size(); ++i)
        widest_figure = std::max(widest_figure, widths[i]);
    std::size_t whole = 0;
    for (const std::size_t w : widths)
        whole += w + 2;
    if (whole - 2 > limit) {
        if (std::string turned = turned_table(compared.cells, limit); !turned.empty())
            return "comparison (* marks the best of each row)\n" + turned;
    }
    std::string out = "comparison (* marks the best of each column)\n";
    if (widths[0] + 2 + widest_figure <= limit) {
        std::vector<std::size_t> group{0};
        std::size_t used = widths[0];
        bool first = true;
        for (std::size_t i = 1; i <= widths.size(); ++i) {
            if (i == widths.size() || used + 2 + widths[i] > limit) {
                if (!first)
                    out += "\n";
                out += aligned(compared, group);
                first = false;
                group = {0};
                used = widths[0];
            }
            if (i < widths.size()) {
                group.push_back(i);
                used += 2 + widths[i];
            }
        }
        return out;
    }
    const table& t = compared.cells;
    std::size_t name_width = 0;
    for (std::size_t i = 1; i < t.headings.size(); ++i)
        name_width = std::max(name_width, t.headings[i].size());
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
        if (r > 0)
            out += "\n";
        out += t.rows[r][0] + "\n";
        for (std::size_t i = 1; i < t.headings.size(); ++i)
            out += "  " + t.headings[i] + std::string(name_width - t.headings[i].size() + 1, ' ') + t.rows[r][i] + "\n";
    }
    return out;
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
    const chart_model model = model_of(reports);

    std::string out;
    for (std::size_t i = 0; i < model.charted.size(); ++i) {
        const report& r = *model.charted[i].source;
        if (i > 0)
            out += "\n";
        out += message::printable(r.title) + "\n";
        if (r.runs.empty())
            out += "(no processes)\n";
        else if (scale)
            draw_labelled_bar(out, charts[i], *scale);
        else
            draw_overview(out, r, model.end, width);
        draw_summary(out, model.charted[i].figures);
    }
    if (!scale && std::any_of(reports.begin(), reports.end(), [](const report& r) { return !r.runs.empty(); }))
        draw_waits(out, reports, width);
    if (model.compared) {
        out += "\n";
        out += comparison_text(*model.compared, width);
    }
    return broken_to_width(out, width);
}

} // namespace gantt
