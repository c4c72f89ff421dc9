#include "schedcheck/marking.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

#include "message/message.h"

namespace schedcheck {

namespace {

std::string str(std::int64_t value)
{
    return std::to_string(value);
}

std::string name_of(std::int32_t id)
{
    // Appended, not "P" + ..., which g++ 12 warns of wrongly (-Wrestrict).
    std::string name = "P";
    return name += str(id);
}

// "%lg", as the report's averages line prints an average; an empty batch
// has none, and its report prints 0/0 as "-nan".
std::string printed_average(const std::optional<double>& average)
{
    if (!average)
        return "-nan";
    std::array<char, 64> text{};
    const int size = std::snprintf(text.data(), text.size(), "%lg", *average);
    return {text.data(), static_cast<std::size_t>(size)};
}

// The columns a row holds: the header's, or without one the report's.
std::vector<column> placed_columns(const answers& table, const schedule& report)
{
    if (!table.columns.empty())
        return table.columns;
    if (report.priorities)
        return {column::id, column::at, column::bt, column::pr, column::et, column::tat, column::wt};
    return {column::id, column::at, column::bt, column::et, column::tat, column::wt};
}

std::string column_names(const std::vector<column>& columns)
{
    std::string text;
    for (const column c : columns) {
        if (!text.empty())
            text += ' ';
        text += column_text(c);
    }
    return text;
}

// "P0", "P0 and P1", "P0 to P3", "P0, P2 and P4 to P6".
std::string names_of(const std::vector<std::int32_t>& ids)
{
    std::vector<std::string> ranges;
    for (std::size_t i = 0; i < ids.size();) {
        std::size_t j = i;
        while (j + 1 < ids.size() && ids[j + 1] == ids[j] + 1)
            ++j;
        if (j - i >= 2) {
            ranges.push_back(name_of(ids[i]) + " to " + name_of(ids[j]));
            i = j + 1;
        } else {
            ranges.push_back(name_of(ids[i]));
            ++i;
        }
    }
    std::string text;
    for (std::size_t i = 0; i < ranges.size(); ++i)
        text += (i == 0 ? "" : i + 1 == ranges.size() ? " and " : ", ") + ranges[i];
    return text;
}

// The student's row, read by its columns; a column the table does not
// give holds the report's value, and is not marked.
struct given_row {
    std::int64_t line = 0;
    std::int32_t id = 0, at = 0, bt = 0, pr = 0, et = 0, tat = 0, wt = 0, rt = 0;
};

given_row given(const answer_row& row, const std::vector<column>& columns, const process& p, std::int32_t id,
                std::int32_t response)
{
    given_row g{row.line, id, p.at, p.bt, p.pr, p.et, p.tat(), p.wt(), response};
    std::int32_t* const cells[] = {&g.id, &g.at, &g.bt, &g.pr, &g.et, &g.tat, &g.wt, &g.rt};
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i] != column::id)
            *cells[static_cast<std::size_t>(columns[i])] = row.fields[i];
    return g;
}

// The wrong cells a consequence comes from: cells of the same row, and the
// ET of the process whose run comes before.
struct causes {
    bool at = false, bt = false, et = false, tat = false;
    std::optional<std::int32_t> previous_et; // the process

    bool any() const { return at || bt || et || tat || previous_et; }
    causes& operator|=(const causes& other)
    {
        at = at || other.at;
        bt = bt || other.bt;
        et = et || other.et;
        tat = tat || other.tat;
        if (!previous_et)
            previous_et = other.previous_et;
        return *this;
    }
};

// A cause that is one cell of the row.
causes only(bool causes::*cell)
{
    causes c;
    c.*cell = true;
    return c;
}

std::string listed(const std::vector<std::string>& items)
{
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    return text;
}

// Values that hold commas of their own: "TAT is 14, not 18, and WT is 9,
// not 13".
std::string listed_values(const std::vector<std::string>& items)
{
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? ", and " : ", ") + items[i];
    return text;
}

std::string causes_text(const causes& c)
{
    std::vector<std::string> own;
    for (const auto& [wrong, name] :
         std::array<std::pair<bool, const char*>, 4>{{{c.at, "AT"}, {c.bt, "BT"}, {c.et, "ET"}, {c.tat, "TAT"}}})
        if (wrong)
            own.emplace_back(name);
    std::vector<std::string> parts;
    if (!own.empty())
        parts.push_back("the wrong " + listed(own));
    if (c.previous_et)
        parts.push_back("the wrong ET of " + name_of(*c.previous_et));
    return listed(parts);
}

// A cell's state: right, wrong for a reason of its own, or wrong as a
// consequence of `from`.
struct cell_state {
    bool wrong = false;
    bool follows = false;
    causes from;

    // The causes that a cell computed from this one inherits.
    causes as_cause(causes own) const
    {
        if (!wrong)
            return {};
        return follows ? from : own;
    }
};

// How the report places each process's run or slices.
struct placement {
    const schedule& report;
    std::vector<std::size_t> last_slice; // the index of each process's last slice
    std::vector<std::int32_t> first_start; // when each process first holds the processor

    explicit placement(const schedule& r)
        : report(r), last_slice(r.processes.size()), first_start(r.processes.size(), -1)
    {
        for (std::size_t i = 0; i < r.runs.size(); ++i) {
            const auto id = static_cast<std::size_t>(r.runs[i].id);
            last_slice[id] = i;
            if (first_start[id] < 0)
                first_start[id] = r.runs[i].start;
        }
    }

    // The response: from arrival to the first time on the processor.
    std::int32_t response(std::int32_t id) const
    {
        return first_start[static_cast<std::size_t>(id)] - report.processes[static_cast<std::size_t>(id)].at;
    }

    // The process whose run comes just before, in a report of one run a
    // process.
    std::optional<std::int32_t> previous(std::int32_t id) const
    {
        const std::size_t at = last_slice[static_cast<std::size_t>(id)];
        if (at == 0)
            return std::nullopt;
        return report.runs[at - 1].id;
    }
};

// Why the report's ET is what it is.
std::string et_reason(const placement& where, std::int32_t id, const process& p, std::int32_t given_et)
{
    const auto& slices = where.report.runs;
    const slice& last = slices[where.last_slice[static_cast<std::size_t>(id)]];
    if (where.report.sliced) {
        const auto own = std::count_if(slices.begin(), slices.end(), [&](const slice& s) { return s.id == id; });
        std::string text = "the end of its " + std::string(own == 1 ? "only" : "last") + " slice, " + str(last.start) +
            " to " + str(last.end);
        // A student who stopped at an earlier slice missed those after it.
        for (const slice& s : slices)
            if (s.id == id && s.end == given_et && s.end != last.end)
                return text + ", not of its slice " + str(s.start) + " to " + str(s.end);
        return text;
    }
    const std::optional<std::int32_t> before = where.previous(id);
    const std::string text = "the end of its run, which starts ";
    if (before) {
        const process& q = where.report.processes[static_cast<std::size_t>(*before)];
        if (q.et == last.start && q.et >= p.at)
            return text + "when " + name_of(*before) + " ends at " + str(q.et);
    }
    if (last.start == p.at)
        return text + "at its arrival at " + str(p.at);
    return text + "at " + str(last.start);
}

struct marker {
    const answers& table;
    const schedule& report;
    placement where;
    verdict result;
    const rules& how;
    std::vector<column> columns; // as the rows place them
    std::array<bool, 8> marked{}; // by column
    std::int32_t shift = 0; // the table's IDs less the report's
    std::size_t id_at = 0; // the field of a row that holds the ID
    // Each process's row, when the table has one of the right length.
    std::vector<std::optional<given_row>> rows;

    marker(const answers& t, const schedule& r, const rules& h)
        : table(t), report(r), where(r), how(h), columns(placed_columns(t, r)), rows(r.processes.size())
    {
        id_at = static_cast<std::size_t>(std::find(columns.begin(), columns.end(), column::id) - columns.begin());
    }

    bool is_marked(column c) const { return marked[static_cast<std::size_t>(c)]; }

    void add(std::int64_t line, std::string text) { result.marks.push_back({line, std::move(text)}); }

    bool in_report(std::int32_t id) const { return id >= 0 && static_cast<std::size_t>(id) < report.processes.size(); }

    std::string processes_text() const
    {
        const auto count = static_cast<std::int32_t>(report.processes.size());
        if (count == 0)
            return "it has no process";
        if (count == 1)
            return "its only process is P0";
        return "its processes are P0 " + std::string(count == 2 ? "and " : "to ") + name_of(count - 1);
    }

    // The table's IDs are the report's plus 1: none is 0, and the highest
    // is the report's count of processes.
    std::int32_t shift_of_ids() const
    {
        const auto count = static_cast<std::int64_t>(report.processes.size());
        if (count == 0 || table.rows.empty())
            return 0;
        std::int64_t highest = 0;
        for (const answer_row& row : table.rows) {
            if (row.fields[id_at] < 1 || row.fields[id_at] > count)
                return 0;
            highest = std::max<std::int64_t>(highest, row.fields[id_at]);
        }
        return highest == count ? 1 : 0;
    }

    // The columns marked: those placed, but PR only in a report of
    // priorities, which a note says at the header.
    void place_columns()
    {
        for (const column c : columns)
            if (c != column::pr || report.priorities)
                marked[static_cast<std::size_t>(c)] = true;
        if (!table.columns.empty() && !report.priorities &&
            std::find(columns.begin(), columns.end(), column::pr) != columns.end())
            add(table.header_line, "the report has no priorities, so the PR column is not marked");
        shift = shift_of_ids();
        if (shift != 0)
            add(table.rows.front().line,
                "the table numbers the processes from 1 and the report from 0: each row is marked as the report's "
                "process of one ID less (P1 as P0), and named so below");
    }

    std::int64_t marked_count() const { return std::count(marked.begin(), marked.end(), true); }

    void claim_rows()
    {
        place_columns();
        const std::size_t length = columns.size();
        const auto cells = marked_count();
        std::vector<std::int64_t> claimed(report.processes.size(), 0); // the line, 0 for none
        for (const answer_row& row : table.rows) {
            if (row.fields.size() != length)
                continue;
            const std::int32_t id = row.fields[id_at] - shift;
            if (!in_report(id)) {
                add(row.line, name_of(id) + " is not in the report (" + processes_text() + ")");
                ++result.lines_too_many;
            } else if (claimed[static_cast<std::size_t>(id)] != 0) {
                add(row.line,
                    "a second row for " + name_of(id) + " (the first is at line " +
                        str(claimed[static_cast<std::size_t>(id)]) + ")");
                ++result.lines_too_many;
            } else {
                claimed[static_cast<std::size_t>(id)] = row.line;
                rows[static_cast<std::size_t>(id)] =
                    given(row, columns, report.processes[static_cast<std::size_t>(id)], id, where.response(id));
            }
        }
        // A row of the wrong length stands for its process when that has no
        // other row; its cells are all wrong.
        for (const answer_row& row : table.rows) {
            if (row.fields.size() == length)
                continue;
            const std::string what = str(static_cast<std::int64_t>(row.fields.size())) + " numbers where a row has " +
                str(static_cast<std::int64_t>(length)) + " (" + column_names(columns) + ")";
            const std::int32_t id = row.fields[id_at] - shift;
            if (in_report(id) && claimed[static_cast<std::size_t>(id)] == 0) {
                claimed[static_cast<std::size_t>(id)] = row.line;
                add(row.line, name_of(id) + ": " + what + ", so its " + str(cells) + " cells count as wrong");
                result.wrong += cells;
                ++result.wrong_rows;
            } else {
                add(row.line, what);
                ++result.lines_too_many;
            }
        }
        std::vector<std::int32_t> missing;
        for (std::size_t id = 0; id < claimed.size(); ++id)
            if (claimed[id] == 0)
                missing.push_back(static_cast<std::int32_t>(id));
        if (!missing.empty()) {
            add(table.lines, "the table ends without a row for " + names_of(missing));
            result.wrong += static_cast<std::int64_t>(missing.size()) * cells;
            result.wrong_rows += static_cast<std::int64_t>(missing.size());
        }
        result.cells += static_cast<std::int64_t>(report.processes.size()) * cells;
    }

    // The student's ET comes from the student's own figures: the previous
    // run's ET as given, the AT and the BT, by the rule that a run starts at
    // the later of its arrival and the previous run's end.
    causes et_follows(std::int32_t id, const process& p, const given_row& g) const
    {
        if (report.sliced)
            return {};
        const std::optional<std::int32_t> before = where.previous(id);
        std::optional<std::int64_t> real_end;
        std::optional<std::int64_t> given_end;
        if (before) {
            real_end = report.processes[static_cast<std::size_t>(*before)].et;
            const auto& q = rows[static_cast<std::size_t>(*before)];
            given_end = q ? q->et : *real_end;
        }
        const auto start = [](std::int64_t arrival, std::optional<std::int64_t> end) {
            return end ? std::max(arrival, *end) : arrival;
        };
        if (start(g.at, given_end) + g.bt != g.et)
            return {};
        causes c;
        c.bt = g.bt != p.bt;
        c.at = start(g.at, given_end) != start(p.at, given_end);
        if (before && start(g.at, given_end) != start(g.at, real_end))
            c.previous_et = *before;
        return c;
    }

    // The response, when the header gives it: always a reason of its own.
    cell_state rt_cell(std::int32_t id, const process& p, const given_row& g)
    {
        const std::int32_t response = where.response(id);
        if (g.rt == response)
            return {};
        add(g.line,
            name_of(id) + ": RT is first start - AT = " + str(std::int64_t{response} + p.at) + " - " + str(p.at) +
                " = " + str(response) + ", not " + str(g.rt));
        return {true, false, {}};
    }

    void mark_row(std::int32_t id, const process& p, const given_row& g)
    {
        const std::string who = name_of(id) + ": ";
        const auto own = [&](const std::string& text) { add(g.line, who + text); };
        const auto copied = [&](const char* column, std::int32_t right, std::int32_t typed) {
            const bool wrong = right != typed;
            if (wrong)
                own(std::string(column) + " is " + str(right) + " in the batch, not " + str(typed));
            return cell_state{wrong, false, {}};
        };
        const cell_state at = copied("AT", p.at, g.at);
        const cell_state bt = copied("BT", p.bt, g.bt);
        const cell_state pr = report.priorities ? copied("PR", p.pr, g.pr) : cell_state{};

        cell_state et;
        if (g.et != p.et) {
            et.wrong = true;
            et.from = et_follows(id, p, g);
            et.follows = et.from.any();
            if (!et.follows)
                own("ET is " + str(p.et) + ", not " + str(g.et) + ": " + et_reason(where, id, p, g.et));
        }
        cell_state tat;
        if (g.tat != p.tat()) {
            tat.wrong = true;
            if (std::int64_t{g.et} - g.at == g.tat) {
                tat.follows = true;
                tat.from = et.as_cause(only(&causes::et));
                tat.from |= at.as_cause(only(&causes::at));
            } else {
                own("TAT is ET - AT = " + str(p.et) + " - " + str(p.at) + " = " + str(p.tat()) + ", not " + str(g.tat));
            }
        }
        cell_state wt;
        if (g.wt != p.wt()) {
            wt.wrong = true;
            if (std::int64_t{g.tat} - g.bt == g.wt) {
                wt.follows = true;
                wt.from = tat.as_cause(only(&causes::tat));
                wt.from |= bt.as_cause(only(&causes::bt));
            } else {
                own("WT is TAT - BT = " + str(p.tat()) + " - " + str(p.bt) + " = " + str(p.wt()) + ", not " +
                    str(g.wt));
            }
        }

        // One note for the cells that follow.
        std::vector<std::string> values;
        causes from;
        const auto note = [&](const cell_state& state, const char* column, std::int32_t right, std::int32_t typed) {
            if (!state.wrong || !state.follows)
                return;
            values.push_back(std::string(column) + " is " + str(right) + ", not " + str(typed));
            from |= state.from;
            ++result.following;
        };
        note(et, "ET", p.et, g.et);
        note(tat, "TAT", p.tat(), g.tat);
        note(wt, "WT", p.wt(), g.wt);
        if (!values.empty())
            own(listed_values(values) + ": " + (values.size() == 1 ? "it follows" : "they follow") + " from " +
                causes_text(from));
        const cell_state rt = rt_cell(id, p, g);
        std::int64_t wrong = 0;
        for (const cell_state* state : std::array<const cell_state*, 7>{&at, &bt, &pr, &et, &tat, &wt, &rt})
            wrong += state->wrong ? 1 : 0;
        result.wrong += wrong;
        result.wrong_rows += wrong > 0 ? 1 : 0;
    }

    // The average of the student's own TAT or WT column, when every process
    // has a row, and the processes whose cell in it is wrong.
    std::optional<double> given_average(bool turnaround, std::vector<std::int32_t>& wrong_ids) const
    {
        if (report.processes.empty())
            return std::nullopt;
        std::int64_t sum = 0;
        wrong_ids.clear();
        for (std::size_t id = 0; id < rows.size(); ++id) {
            if (!rows[id])
                return std::nullopt;
            const std::int32_t value = turnaround ? rows[id]->tat : rows[id]->wt;
            const std::int32_t right = turnaround ? report.processes[id].tat() : report.processes[id].wt();
            if (value != right)
                wrong_ids.push_back(static_cast<std::int32_t>(id));
            sum += value;
        }
        return static_cast<double>(sum) / static_cast<double>(rows.size());
    }

    void mark_averages()
    {
        if (table.averages.empty())
            return;
        result.averages_given = true;
        result.cells += 2;
        const answer_averages& line = table.averages.front();
        for (std::size_t i = 1; i < table.averages.size(); ++i) {
            add(table.averages[i].line, "a second averages line (the first is at line " + str(line.line) + ")");
            ++result.lines_too_many;
        }
        if (line.values.size() != 2) {
            add(line.line,
                str(static_cast<std::int64_t>(line.values.size())) +
                    " numbers on the averages line, where it has 2 (avg TAT and avg WT), so both "
                    "averages count as wrong");
            result.wrong += 2;
            return;
        }
        std::vector<std::string> following;
        std::vector<std::pair<std::string, std::vector<std::int32_t>>> causes; // column, processes
        for (const bool turnaround : {true, false}) {
            const decimal& typed = line.values[turnaround ? 0 : 1];
            const char* const column = turnaround ? "TAT" : "WT";
            const std::string printed =
                printed_average(turnaround ? report.summary.average_turnaround : report.summary.average_waiting);
            std::int64_t sum = 0;
            for (const process& p : report.processes)
                sum += turnaround ? p.tat() : p.wt();
            const double exact = report.processes.empty()
                ? std::numeric_limits<double>::quiet_NaN()
                : static_cast<double>(sum) / static_cast<double>(report.processes.size());
            if (how.decimals
                    ? rounded_right(typed, sum, static_cast<std::int64_t>(report.processes.size()), *how.decimals)
                    : agrees(typed, exact))
                continue;
            ++result.wrong;
            std::vector<std::int32_t> wrong_ids;
            const std::optional<double> own_average = given_average(turnaround, wrong_ids);
            const std::string value =
                "avg " + std::string(column) + " is " + printed + ", not " + message::shortened(typed.text);
            if (own_average && !wrong_ids.empty() && agrees(typed, *own_average)) {
                following.push_back(value);
                causes.emplace_back(column, wrong_ids);
                ++result.following;
                continue;
            }
            if (report.processes.empty()) {
                add(line.lines[turnaround ? 0 : 1],
                    "avg " + std::string(column) + " is undefined for an empty batch (printed " + printed + "), not " +
                        message::shortened(typed.text));
                continue;
            }
            const std::string text = "avg " + std::string(column) + " is sum / count = " + str(sum) + " / " +
                str(static_cast<std::int64_t>(report.processes.size())) + " = " + printed + ", not " +
                message::shortened(typed.text);
            add(line.lines[turnaround ? 0 : 1], text + rounding_hint(typed, exact, how.decimals));
        }
        if (following.empty())
            return;
        // "the wrong TAT and WT of P2", or "the wrong TAT of P2 and the
        // wrong WT of P2 and P3".
        std::string from;
        if (causes.size() == 2 && causes[0].second == causes[1].second)
            from = "the wrong TAT and WT of " + names_of(causes[0].second);
        else
            for (const auto& [column, ids] : causes)
                from += (from.empty() ? "the wrong " : " and the wrong ") + column + " of " + names_of(ids);
        add(line.line,
            listed_values(following) + ": " + (following.size() == 1 ? "it follows" : "they follow") + " from " + from);
    }

    // The exact average rounded to the digits the student gave, when those
    // are at most six decimals.
    // With --decimals, to those decimals.
    static std::string rounding_hint(const decimal& typed, double exact, std::optional<int> asked)
    {
        if (std::isnan(typed.value) || (!asked && (typed.unit > 0 || typed.unit < -6)) ||
            typed.text.find_first_of("eE") != std::string::npos)
            return {};
        std::array<char, 64> text{};
        const int decimals = asked ? *asked : -typed.unit;
        // Halves rounded up, away from zero, as by hand; "%.*f" alone would
        // round them to even.
        const double scale = std::pow(10.0, decimals);
        const int size = std::snprintf(text.data(), text.size(), "%.*f", decimals, std::round(exact * scale) / scale);
        std::string rounded(text.data(), static_cast<std::size_t>(size));
        if (rounded == typed.text && !asked)
            return {};
        return " (" + rounded + " to " +
            (decimals == 0 ? std::string("a whole number")
                           : str(decimals) + (decimals == 1 ? " decimal place" : " decimal places")) +
            ")";
    }
};

} // namespace

bool agrees(const decimal& given, double exact)
{
    if (std::isnan(given.value) || std::isnan(exact))
        return std::isnan(given.value) && std::isnan(exact);
    // Past the range of a double: its tolerance would be infinite too.
    if (!std::isfinite(given.value))
        return false;
    // The sixth significant digit of the exact value, as "%.5e" places it.
    double printed_half = 0;
    if (exact != 0) {
        std::array<char, 64> text{};
        std::snprintf(text.data(), text.size(), "%.5e", exact);
        const char* e = std::strchr(text.data(), 'e');
        printed_half = 0.5 * std::pow(10.0, std::atoi(e + 1) - 5);
    }
    const double given_half = 0.5 * std::pow(10.0, given.unit);
    // A little more, for the rounding of the decimal typed and of the
    // exact quotient to binary.
    const double tolerance = std::max(given_half, printed_half) * (1 + 1e-9);
    return std::fabs(given.value - exact) <= tolerance;
}

bool rounded_right(const decimal& given, std::int64_t sum, std::int64_t count, int decimals)
{
    if (count == 0 || std::isnan(given.value))
        return count == 0 && std::isnan(given.value);
    // The sums of a report are never negative.
    if (sum < 0 || given.text.starts_with('-'))
        return false;
    // The exact mean, its whole part and its fraction in units of
    // 10^-decimals rounded half up, in whole numbers.
    std::int64_t unit = 1;
    for (int i = 0; i < decimals; ++i)
        unit *= 10;
    std::int64_t whole = sum / count;
    std::int64_t fraction = (2 * (sum % count) * unit + count) / (2 * count);
    if (fraction == unit)
        ++whole, fraction = 0;
    // The typed value the same way, from its digits.
    std::string_view text = given.text;
    if (text.starts_with('+'))
        text.remove_prefix(1);
    const std::size_t point = text.find_first_of(".,");
    const std::string_view digits_before = text.substr(0, point);
    const std::string_view digits_after = point == std::string_view::npos ? "" : text.substr(point + 1);
    if (digits_after.size() > static_cast<std::size_t>(decimals) &&
        digits_after.find_first_not_of('0', static_cast<std::size_t>(decimals)) != std::string_view::npos)
        return false; // a digit past those asked
    std::int64_t typed_whole = 0;
    for (const char c : digits_before) {
        typed_whole = typed_whole * 10 + (c - '0');
        if (typed_whole > whole)
            return false;
    }
    std::int64_t typed_fraction = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(decimals); ++i)
        typed_fraction = typed_fraction * 10 + (i < digits_after.size() ? digits_after[i] - '0' : 0);
    return typed_whole == whole && typed_fraction == fraction;
}

verdict mark_answers(const answers& table, const schedule& report, const rules& how)
{
    marker m(table, report, how);
    m.claim_rows();
    for (std::size_t id = 0; id < report.processes.size(); ++id)
        if (const auto& g = m.rows[id])
            m.mark_row(static_cast<std::int32_t>(id), report.processes[id], *g);
    m.mark_averages();
    std::stable_sort(m.result.marks.begin(), m.result.marks.end(),
                     [](const mark& a, const mark& b) { return a.line < b.line; });
    return m.result;
}

std::string summary(const verdict& result)
{
    if (result.all_right())
        return "all " + str(result.cells) + " cells right" + (result.averages_given ? "" : " (no averages given)");
    std::string text = str(result.wrong) + " of " + str(result.cells) + " cells wrong";
    if (result.following > 0)
        text += ", " + str(result.following) + " of them following from an earlier wrong cell";
    if (result.lines_too_many > 0)
        text += "; " + str(result.lines_too_many) + (result.lines_too_many == 1 ? " line" : " lines") + " too many";
    return text;
}

std::string mark_line(const mark& m, const std::string& title)
{
    std::string text = title;
    if (m.line > 0) {
        text += ':';
        text += str(m.line);
    }
    text += ": ";
    text += m.text;
    return text += '\n';
}

std::string marking_text(const verdict& result, const std::string& title)
{
    std::string text;
    for (const mark& m : result.marks)
        text += mark_line(m, title);
    return text + summary(result) + "\n";
}

} // namespace schedcheck
