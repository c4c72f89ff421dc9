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

// A segment of a labelled bar, with the least width it needs: a column
// for the bar, its label, and room under it on the axis for its start.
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

// The columns after the last cell, for the time of the last boundary.
std::size_t tail_width(const labelled_bar& bar)
{
    return std::max<std::size_t>(bar.end.size(), 1);
}

// Nothing when the report has more segments than could fit.
std::optional<labelled_bar> labelled_bar_of(const report& r, int width)
{
    if (!r.each_process_shown || r.runs.size() > static_cast<std::size_t>(width))
        return std::nullopt; // each run is a segment
    labelled_bar bar;
    bool too_many = false;
    for_each_segment(r, [&](const segment& s) {
        if (too_many || bar.cells.size() >= static_cast<std::size_t>(width)) {
            too_many = true;
            return;
        }
        std::string name = label(s);
        std::string start = std::to_string(s.start);
        const std::size_t least = std::max(name.size(), start.size()) + 1;
        bar.cells.push_back({s, std::move(name), std::move(start), least});
    });
    if (too_many)
        return std::nullopt;
    bar.end = std::to_string(r.summary.makespan);
    return bar;
}

// A labelled bar for each report, in order; nothing when any report has
// more segments than could fit.
std::optional<std::vector<labelled_bar>> labelled_bars_of(std::span<const report> reports, int width)
{
    std::vector<labelled_bar> bars;
    for (const report& r : reports) {
        std::optional<labelled_bar> bar = labelled_bar_of(r, width);
        if (!bar)
            return std::nullopt;
        bars.push_back(std::move(*bar));
    }
    return bars;
}

std::size_t width_of(const cell& c, double columns_per_unit)
{
    const auto wanted =
        static_cast<std::size_t>(std::llround(static_cast<double>(c.s.end - c.s.start) * columns_per_unit));
    return std::max(c.least, wanted);
}

std::size_t line_width(const labelled_bar& bar, double columns_per_unit)
{
    std::size_t total = tail_width(bar);
    for (const cell& c : bar.cells)
        total += width_of(c, columns_per_unit);
    return total;
}

// The largest scale, in columns per time unit, at which every chart fits;
// nothing when one does not fit even with each segment at its least width.
std::optional<double> shared_scale(const std::vector<labelled_bar>& bars, int width)
{
    const auto fits = [&](double scale) {
        return std::all_of(bars.begin(), bars.end(), [&](const labelled_bar& bar) {
            return line_width(bar, scale) <= static_cast<std::size_t>(width);
        });
    };
    if (!fits(0))
        return std::nullopt;
    // Bisection on the scale. A line's width only grows with the scale, so
    // `low` always fits; `high`, `width` columns a time unit, fits only when
    // no segment takes any time. Each round halves the gap: 60 rounds take
    // it from 1000 at most to below 2^-50, finer than the spacing of doubles
    // near the answer. So `low` ends as the largest scale that fits, to the
    // precision of a double.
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

// The bar, each segment's label after its boundary, over the axis, each
// boundary's time under it.
void draw_labelled_bar(std::string& out, const labelled_bar& bar, double scale)
{
    std::string labels;
    std::string axis;
    for (const cell& c : bar.cells) {
        const std::size_t w = width_of(c, scale);
        labels += "|" + c.label;
        labels.append(w - 1 - c.label.size(), ' ');
        axis += c.start;
        axis.append(w - c.start.size(), ' ');
    }
    out += labels + "|\n" + axis + bar.end + "\n";
}

// " time unit" or " time units", ending a line.
const char* time_units(std::int64_t count)
{
    return count == 1 ? " time unit\n" : " time units\n";
}

// An overview's column stands for a bin of the shared time scale. Its mark
// tells how much of the bin the processor was busy: '#' all of it, '.'
// none of it, else the tenths, '0' to '9'.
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

// The report's busy time, a column a bin, over its axis.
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
    const time_bins bins{columns * step, columns};
    const std::vector<std::int64_t> busy = busy_per_bin(r, bins);
    out += "overview of " + std::to_string(r.summary.processes) + " processes, a column to every " +
        std::to_string(step) + time_units(step);
    std::string bar = "|";
    for (std::int64_t i = 0; i < columns && bins.boundary(i) < r.summary.makespan; ++i) {
        const std::int64_t length = std::min(bins.boundary(i + 1), r.summary.makespan) - bins.boundary(i);
        bar += busy_mark(busy[static_cast<std::size_t>(i)], length);
    }
    out += bar + "|\n";
    out += axis_line(r.summary.makespan, step, width) + "\n";
}

// A column of a histogram as a block of eight heights. Its height is the
// log of its count over the log of the tallest's, so that a long tail of
// a few processes shows beside the many. An empty column is blank, any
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

// Under a row of waits, a mark at column `at`, with what it marks after it
// when that fits, else before it, else on the next line.
void draw_longest_mark(std::string& out, std::size_t at, const std::string& what, int width)
{
    if (at + 2 + what.size() <= static_cast<std::size_t>(width))
        out += std::string(at, ' ') + "^ " + what + "\n";
    else if (what.size() + 1 <= at)
        out += std::string(at - what.size() - 1, ' ') + what + " ^\n";
    else
        out += std::string(at, ' ') + "^\n" + what + "\n";
}

// The waits of the reports on one shared axis: a row of blocks a report,
// the longest wait marked under its column.
void draw_waits(std::string& out, std::span<const report> reports, int width)
{
    const wait_histogram h = waits_of(reports, width - 2);
    out += "\nwaiting times (heights by log count), a column to every " + std::to_string(h.step) + time_units(h.step);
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
        // The column past the opening bar of the bin that holds the wait.
        const auto at = static_cast<std::size_t>(1 + *r.summary.longest_wait / h.step);
        draw_longest_mark(out, at, "longest " + longest_wait(r.summary), width);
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

// One line (without its newline) in pieces of at most `limit` columns, each
// ended: the first as it is, the others indented. A piece is cut at the
// last blank that fits, or at the limit when there is none, and the blanks
// at the cut go.
void break_line(std::string& out, std::string_view line, std::size_t limit)
{
    const std::string_view indent = "    ";
    bool first = true;
    while (true) {
        const std::size_t room = first ? limit : limit - indent.size();
        if (!first)
            out += indent;
        if (columns_of(line) <= room) {
            out += line;
            out += '\n';
            return;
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
            return;
    }
}

// Each line of `text` longer than `width` broken at its last blank that
// fits (or, with none, at the width), the rest indented on the next lines.
std::string broken_to_width(const std::string& text, int width)
{
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t newline = text.find('\n', start);
        const std::size_t end = newline == std::string::npos ? text.size() : newline;
        break_line(out, std::string_view(text.data() + start, end - start), static_cast<std::size_t>(width));
        start = newline == std::string::npos ? text.size() : newline + 1;
    }
    return out;
}

// The width of a table whose columns have `widths`, two blanks apart.
std::size_t table_width(const std::vector<std::size_t>& widths)
{
    std::size_t whole = 0;
    for (const std::size_t w : widths)
        whole += w + 2;
    return whole - 2;
}

// The width of the widest figure's heading: the headings past the first,
// which heads the reports' names.
std::size_t widest_heading(const table& t)
{
    std::size_t widest = 0;
    for (std::size_t i = 1; i < t.headings.size(); ++i)
        widest = std::max(widest, t.headings[i].size());
    return widest;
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
    // Column 0 holds the figures' headings, column `r + 1` report `r`.
    std::vector<std::size_t> widths(t.rows.size() + 1);
    widths[0] = widest_heading(t);
    for (std::size_t r = 0; r < t.rows.size(); ++r)
        for (const std::string& cell : t.rows[r])
            widths[r + 1] = std::max(widths[r + 1], cell.size());
    if (table_width(widths) > limit)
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

// The comparison's columns in groups, each with the reports' column first
// and as many others as fit in `limit`, a blank line between groups.
std::string in_groups(const comparison_model& compared, std::size_t limit)
{
    const std::vector<std::size_t>& widths = compared.widths;
    std::string out;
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

// The comparison as a list a report: its name, then a figure a line, a
// blank line between reports.
std::string as_lists(const table& t)
{
    const std::size_t name_width = widest_heading(t);
    std::string out;
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
        if (r > 0)
            out += "\n";
        out += t.rows[r][0] + "\n";
        for (std::size_t i = 1; i < t.headings.size(); ++i)
            out += "  " + t.headings[i] + std::string(name_width - t.headings[i].size() + 1, ' ') + t.rows[r][i] + "\n";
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
    if (table_width(widths) > limit) {
        if (std::string turned = turned_table(compared.cells, limit); !turned.empty())
            return "comparison (* marks the best of each row)\n" + turned;
    }
    const std::string heading = "comparison (* marks the best of each column)\n";
    const std::size_t widest_figure = *std::max_element(widths.begin() + 1, widths.end());
    if (widths[0] + 2 + widest_figure <= limit)
        return heading + in_groups(compared, limit);
    return heading + as_lists(compared.cells);
}

} // namespace

std::string text_chart(std::span<const report> reports, int width)
{
    // Labelled bars when every report has one and all fit on one scale;
    // else an overview of each.
    const std::optional<std::vector<labelled_bar>> bars = labelled_bars_of(reports, width);
    const std::optional<double> scale = bars ? shared_scale(*bars, width) : std::nullopt;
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
            draw_labelled_bar(out, (*bars)[i], *scale);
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
