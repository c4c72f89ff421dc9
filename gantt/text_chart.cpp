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
};

// The columns of `label` over a start written `start`, and a column for
// the boundary before them.
std::size_t least_width_of(const std::string& label, std::size_t start)
{
    return std::max(label.size(), start) + 1;
}

// The characters of a time (0 or more) in decimal.
std::size_t digits(std::int64_t time)
{
    std::size_t count = 1;
    for (; time >= 10; time /= 10)
        ++count;
    return count;
}

// Nothing when the report has more segments than could fit in `most_rows`
// rows (a segment takes three columns at least).
std::optional<labelled_bar> labelled_bar_of(const report& r, int width)
{
    const std::size_t most = static_cast<std::size_t>(width) * most_rows / 3;
    if (!r.each_process_shown || r.runs.size() > most)
        return std::nullopt; // each run is a segment
    labelled_bar bar;
    bool too_many = false;
    for_each_segment(r, [&](const segment& s) {
        if (too_many || bar.cells.size() >= most) {
            too_many = true;
            return;
        }
        std::string name = label(s);
        std::string start = std::to_string(s.start);
        const std::size_t least = least_width_of(name, start.size());
        bar.cells.push_back({s, std::move(name), std::move(start), least});
    });
    if (too_many)
        return std::nullopt;
    return bar;
}

// A labelled bar for each report, in order; nothing when any report has
// more segments than could fit.
std::optional<std::vector<labelled_bar>> labelled_bars_of(std::span<const report* const> reports, int width)
{
    std::vector<labelled_bar> bars;
    for (const report* r : reports) {
        std::optional<labelled_bar> bar = labelled_bar_of(*r, width);
        if (!bar)
            return std::nullopt;
        bars.push_back(std::move(*bar));
    }
    return bars;
}

// The columns of `length` time units at `scale` columns a unit, never
// fewer than `least`.
std::size_t width_at(std::int64_t length, std::size_t least, double scale)
{
    return std::max(least, static_cast<std::size_t>(std::llround(static_cast<double>(length) * scale)));
}

// Whether `length` time units at `scale` columns a unit are fair to their
// `least` columns: at most one column short of them, so that holding the
// label widens a segment by a column at most. An instant (a burst of 0)
// takes its least whatever the scale.
bool fair(std::int64_t length, std::size_t least, double scale)
{
    return length == 0 || static_cast<double>(length) * scale + 1 >= static_cast<double>(least);
}

// The least scale at which every segment is fair.
double least_fair_scale(const std::vector<labelled_bar>& bars)
{
    double scale = 0;
    for (const labelled_bar& bar : bars)
        for (const cell& c : bar.cells)
            if (c.s.end > c.s.start)
                scale = std::max(scale, static_cast<double>(c.least - 1) / static_cast<double>(c.s.end - c.s.start));
    return scale;
}

// A piece of a segment in a row: all of it, or the part from `start` to
// `end` when the segment is cut at a row's end.
struct piece {
    const cell* of;
    std::int64_t start;
    std::int64_t end;
    std::size_t width;
    bool carried_on; // from the row before
};

// A row of the chart: its own stretch of time, from its first piece's start
// to its last piece's end, which `cut` says goes on in the next row.
struct bar_row {
    std::vector<piece> pieces;
    bool cut = false;
};

// Where to cut the segment of `c` that goes on from `from`, so that the
// piece before the cut fits in `room` columns with the time of the cut
// after it, and both pieces stay fair; nothing when no cut does.
std::optional<std::int64_t> cut_of(const cell& c, std::int64_t from, std::size_t room, double scale)
{
    const std::int64_t length = c.s.end - from;
    if (scale <= 0 || length < 2)
        return std::nullopt;
    // The most time the room could hold, and the least the rest needs; a
    // few steps back from there find a cut that the rounding allows.
    const std::size_t rest_least = least_width_of(c.label, digits(c.s.end));
    const double held = static_cast<double>(room) / scale;
    auto first = static_cast<std::int64_t>(std::min<double>(held, static_cast<double>(length - 1)));
    first = std::min(first, length - static_cast<std::int64_t>(std::ceil(static_cast<double>(rest_least) / scale)));
    const std::size_t first_least = least_width_of(c.label, digits(from));
    for (int tries = 0; first >= 1 && tries < 8; --first, ++tries) {
        const std::int64_t at = from + first;
        const std::size_t rest = least_width_of(c.label, digits(at));
        if (fair(first, first_least, scale) && fair(c.s.end - at, rest, scale) &&
            width_at(first, first_least, scale) + digits(at) <= room)
            return at;
    }
    return std::nullopt;
}

// The bar in rows of at most `width` columns, each holding as many pieces
// as fit at `scale`, its end time after its last; nothing when it takes
// more than `most_rows` rows or a segment fits in no row.
std::optional<std::vector<bar_row>> rows_of(const labelled_bar& bar, double scale, std::size_t width)
{
    std::vector<bar_row> rows(1);
    std::size_t used = 0;
    const auto next_row = [&] {
        rows.emplace_back();
        used = 0;
        return rows.size() <= static_cast<std::size_t>(most_rows);
    };
    for (const cell& c : bar.cells) {
        std::int64_t from = c.s.start;
        bool carried_on = false;
        while (true) {
            const std::size_t least = least_width_of(c.label, digits(from));
            const std::size_t whole = width_at(c.s.end - from, least, scale);
            if (used + whole + digits(c.s.end) <= width) {
                rows.back().pieces.push_back({&c, from, c.s.end, whole, carried_on});
                used += whole;
                break;
            }
            // A segment of half a row or less goes whole to the next row; a
            // longer one is cut, filling the row.
            if (2 * (whole + digits(c.s.end)) > width) {
                if (const std::optional<std::int64_t> cut = cut_of(c, from, width - used, scale)) {
                    rows.back().pieces.push_back({&c, from, *cut, width_at(*cut - from, least, scale), carried_on});
                    rows.back().cut = true;
                    from = *cut;
                    carried_on = true;
                } else if (rows.back().pieces.empty()) {
                    return std::nullopt; // not even a row of its own holds a piece
                }
            }
            if (!next_row())
                return std::nullopt;
        }
    }
    return rows;
}

// The rows of every bar at `scale`; nothing when one does not fit.
std::optional<std::vector<std::vector<bar_row>>> all_rows(const std::vector<labelled_bar>& bars, double scale,
                                                          int width)
{
    std::vector<std::vector<bar_row>> all;
    for (const labelled_bar& bar : bars) {
        std::optional<std::vector<bar_row>> rows = rows_of(bar, scale, static_cast<std::size_t>(width));
        if (!rows)
            return std::nullopt;
        all.push_back(std::move(*rows));
    }
    return all;
}

// The bars in rows on one shared scale: the least fair scale, then raised
// as far as every bar keeps its number of rows, so that one row is as
// wide as the width allows and more rows are as full as they can be.
// Nothing when a bar takes more than `most_rows` rows.
std::optional<std::vector<std::vector<bar_row>>> shared_rows(const std::vector<labelled_bar>& bars, int width)
{
    double low = least_fair_scale(bars);
    std::optional<std::vector<std::vector<bar_row>>> best = all_rows(bars, low, width);
    if (!best)
        return std::nullopt;
    const auto same_count = [&](const std::vector<std::vector<bar_row>>& rows) {
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].size() != (*best)[i].size())
                return false;
        return true;
    };
    // Bisection on the scale. More columns a time unit never take fewer
    // rows, so `low` always keeps the count; `high`, `width` columns a
    // time unit, keeps it only when no segment takes any time. Each round
    // halves the gap: 60 rounds take it from 1000 at most to below 2^-50,
    // finer than the spacing of doubles near the answer.
    double high = std::max<double>(width, low);
    constexpr int rounds = 60;
    for (int round = 0; round < rounds; ++round) {
        const double middle = (low + high) / 2;
        std::optional<std::vector<std::vector<bar_row>>> rows = all_rows(bars, middle, width);
        if (rows && same_count(*rows)) {
            low = middle;
            best = std::move(rows);
        } else {
            high = middle;
        }
    }
    return best;
}

// Each row of the bar, each piece's label after its boundary, over its
// axis, each boundary's time under it. A boundary where a segment goes on
// in the next row is '>', at the end of the one and the start of the other.
void draw_rows(std::string& out, const std::vector<bar_row>& rows)
{
    for (const bar_row& row : rows) {
        std::string labels;
        std::string axis;
        for (const piece& p : row.pieces) {
            const std::string start = std::to_string(p.start);
            labels += p.carried_on ? ">" : "|";
            labels += p.of->label;
            labels.append(p.width - 1 - p.of->label.size(), ' ');
            axis += start;
            axis.append(p.width - start.size(), ' ');
        }
        out += labels;
        out += row.cut ? ">\n" : "|\n";
        out += axis;
        out += std::to_string(row.pieces.back().end) + "\n";
    }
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

// An overview's columns on the shared scale: a round number of time units
// a column, as few as fit between the bars, the last maybe cut by the
// report's end.
struct overview_scale {
    overview_scale(std::int64_t end, int width)
        : step(round_step(end, width - 2)), bins{(end + step - 1) / step * step, (end + step - 1) / step}
    {
    }

    // The bar of `r`, a column a bin marked by `mark` from the bin's figure
    // and length, over its axis.
    template <class Mark>
    std::string bar(const report& r, const std::vector<std::int64_t>& figures, int width, Mark mark) const
    {
        std::string text = "|";
        for (std::int64_t i = 0; i < bins.count && bins.boundary(i) < r.summary.makespan; ++i) {
            const std::int64_t length = std::min(bins.boundary(i + 1), r.summary.makespan) - bins.boundary(i);
            text += mark(figures[static_cast<std::size_t>(i)], length);
        }
        return text + "|\n" + axis_line(r.summary.makespan, step, width) + "\n";
    }

    std::int64_t step;
    time_bins bins;
};

// The report's busy time, a column a bin, over its axis.
void draw_overview(std::string& out, const report& r, std::int64_t end, int width, bool legend)
{
    if (r.runs.empty())
        return;
    // Said the same whether the report is alone or beside others.
    if (r.summary.makespan == 0) {
        out += "(all " + std::to_string(r.summary.processes) + " processes ran for no time, at time 0)\n";
        return;
    }
    const overview_scale scale(end, width);
    out += "overview of " + std::to_string(r.summary.processes) + " processes, a column to every " +
        std::to_string(scale.step) + time_units(scale.step);
    out += scale.bar(r, busy_per_bin(r, scale.bins), width, busy_mark);
    if (legend)
        out += "(# busy, . idle, 1-9 tenths busy, 0 under a tenth)\n";
}

// An I/O overview's column: how many processes were in I/O at once over
// its bin, on average, to the nearest: '.' none, '0' some but under a
// half, '1' to '9', '+' 10 or more.
char io_mark(std::int64_t io, std::int64_t length)
{
    if (io == 0)
        return '.';
    const std::int64_t at_once = (2 * io + length) / (2 * length);
    return at_once > 9 ? '+' : static_cast<char>('0' + at_once);
}

// An extended report's I/O as an overview on its lanes' scale.
void draw_io_overview(std::string& out, const report& r, std::int64_t end, int width)
{
    const overview_scale scale(end, width);
    out += "I/O\noverview of the processes in I/O, a column to every " + std::to_string(scale.step) +
        time_units(scale.step);
    out += scale.bar(r, io_per_bin(r, scale.bins), width, io_mark);
    out += "(in I/O at once, on average: . none, 0 under a half, 1-9, + 10 or more)\n";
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
        if (!r.summary.longest_wait) {
            out += message::printable(r.title) + "\n(no processes)\n";
            continue;
        }
        const std::vector<std::int64_t>& count = h.counts[i];
        const std::int64_t tallest = *std::max_element(count.begin(), count.end());
        // The row's scale: what its full height stands for.
        out += message::printable(r.title) + " (the tallest column " + std::to_string(tallest) +
            (tallest == 1 ? " process)\n" : " processes)\n");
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

// Whether a line takes at most `room` columns at a terminal, a character
// each in UTF-8. Counting stops past `room`, so that a long line (the I/O
// of a million processes) is broken in time linear in its length.
bool fits(std::string_view line, std::size_t room)
{
    std::size_t columns = 0;
    for (const char c : line)
        if ((static_cast<unsigned char>(c) & 0xc0) != 0x80 && ++columns > room)
            return false;
    return true;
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
        if (fits(line, room)) {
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

// The comparison's heading, for a table whose best values are marked in
// each `line` (a row or a column); for different batches, what differs.
std::string comparison_heading(const comparison_model& compared, const char* line)
{
    if (compared.cells.rows.size() == 1)
        return "figures\n";
    if (!compared.batches_differ.empty())
        return "comparison (no best is marked: the batches differ)\n" + compared.batches_differ + "\n";
    return std::string("comparison (* marks the best of each ") + line + ")\n";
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
            return comparison_heading(compared, "row") + turned;
    }
    const std::string heading = comparison_heading(compared, "column");
    const std::size_t widest_figure = *std::max_element(widths.begin() + 1, widths.end());
    if (widths[0] + 2 + widest_figure <= limit)
        return heading + in_groups(compared, limit);
    return heading + as_lists(compared.cells);
}

// The bars a chart draws: a report's own, or, for an extended report, a
// lane a processor, each report's first at `first[i]`.
struct drawn_bars {
    std::vector<std::vector<report>> lanes; // a report each, empty but for an extended one
    std::vector<const report*> bars;
    std::vector<std::size_t> first;
};

drawn_bars drawn_of(std::span<const report> reports)
{
    drawn_bars drawn;
    for (const report& r : reports) {
        drawn.first.push_back(drawn.bars.size());
        drawn.lanes.push_back(r.extended ? lanes_of(r) : std::vector<report>());
        if (!r.extended)
            drawn.bars.push_back(&r);
        for (const report& lane : drawn.lanes.back())
            drawn.bars.push_back(&lane);
    }
    return drawn;
}

// An extended report: each processor's lane under its name, then its I/O.
void draw_lanes(std::string& out, const report& r, const std::vector<report>& lanes,
                const std::vector<std::vector<bar_row>>* rows, std::size_t first, std::int64_t end, int width)
{
    for (std::size_t cpu = 0; cpu < lanes.size(); ++cpu) {
        out += lanes[cpu].title + "\n";
        if (lanes[cpu].runs.empty())
            out += "(idle throughout)\n";
        else if (rows != nullptr)
            draw_rows(out, (*rows)[first + cpu]);
        else
            draw_overview(out, lanes[cpu], end, width, cpu == 0);
    }
    if (!has_io(r))
        return;
    // Burst by burst beside lanes slice by slice; else as they are drawn.
    if (rows != nullptr)
        out += io_line(r) + "\n";
    else
        draw_io_overview(out, r, end, width);
}

} // namespace

std::string text_chart(std::span<const report> reports, int width, text_form form)
{
    // Labelled bars, in rows on one scale, when every report has one and
    // each fits in `most_rows` rows; else an overview of each.
    const drawn_bars drawn = drawn_of(reports);
    const std::optional<std::vector<labelled_bar>> bars = labelled_bars_of(drawn.bars, width);
    const std::optional<std::vector<std::vector<bar_row>>> rows = bars ? shared_rows(*bars, width) : std::nullopt;
    const chart_model model = model_of(reports);
    const bool compact = form == text_form::compact;

    std::string out;
    bool legend = true; // under the first overview only
    for (std::size_t i = 0; i < model.charted.size(); ++i) {
        const report& r = *model.charted[i].source;
        if (i > 0 && !compact)
            out += "\n";
        out += message::printable(r.title) + "\n";
        if (r.extended) {
            draw_lanes(out, r, drawn.lanes[i], rows ? &*rows : nullptr, drawn.first[i], model.end, width);
        } else if (r.runs.empty()) {
            out += "(no processes)\n";
        } else if (rows) {
            draw_rows(out, (*rows)[drawn.first[i]]);
        } else {
            draw_overview(out, r, model.end, width, legend);
            legend = legend && r.summary.makespan == 0;
        }
        if (!compact)
            draw_summary(out, model.charted[i].figures);
    }
    if (!rows &&
        std::any_of(reports.begin(), reports.end(), [](const report& r) { return !r.runs.empty() || r.extended; }))
        draw_waits(out, reports, width);
    if (model.compared || compact) {
        out += "\n";
        out += comparison_text(model.compared ? *model.compared : compared_of(reports), width);
    }
    return broken_to_width(out, width);
}

} // namespace gantt
