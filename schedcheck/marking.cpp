#include "schedcheck/marking.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <tuple>

#include "io/ascii.h"
#include "message/message.h"
#include "report_format/report_format.h"
#include "report_reader/report.h"

namespace schedcheck {

namespace {

std::string str(std::int64_t value)
{
    return std::to_string(value);
}

// The average as the report's averages line prints it; an empty batch has
// none, and its report prints 0/0 as "-nan".
std::string printed_average(const std::optional<double>& average)
{
    if (!average)
        return "-nan";
    return report_format::number_text(*average);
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

// "P0", "P0 and P1", "P0 to P3", "P0, P2 and P4 to P6"; or with `name`
// another name for each, "6 to 9".
std::string names_of(const std::vector<std::int32_t>& ids,
                     std::string (*name)(std::int32_t) = report_reader::process_name)
{
    std::vector<std::string> ranges;
    for (std::size_t i = 0; i < ids.size();) {
        std::size_t j = i;
        while (j + 1 < ids.size() && ids[j + 1] == ids[j] + 1)
            ++j;
        if (j - i >= 2) {
            ranges.push_back(name(ids[i]) + " to " + name(ids[j]));
            i = j + 1;
        } else {
            ranges.push_back(name(ids[i]));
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
    std::int32_t id = 0, at = 0, bt = 0, pr = 0, et = 0, tat = 0, wt = 0, rt = 0, io = 0, iow = 0;
};

// The report's I/O times of a process: none but in a job list's report.
report_reader::io_times io_of(const schedule& report, std::int32_t id)
{
    return report.jobs ? report.io[static_cast<std::size_t>(id)] : report_reader::io_times{0, 0};
}

given_row given(const answer_row& row, const std::vector<column>& columns, const schedule& report, std::int32_t id,
                std::int32_t response)
{
    const process& p = report.processes[static_cast<std::size_t>(id)];
    const report_reader::io_times io = io_of(report, id);
    given_row g{row.line, id, p.at, p.bt, p.pr, p.et, p.tat(), 0, response, io.io, io.iow};
    // The report's own WT, a job list's less its I/O times.
    g.wt = report_reader::waiting_time(report, static_cast<std::size_t>(id));
    std::int32_t* const cells[] = {&g.id, &g.at, &g.bt, &g.pr, &g.et, &g.tat, &g.wt, &g.rt, &g.io, &g.iow};
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i] != column::id)
            *cells[static_cast<std::size_t>(columns[i])] = row.fields[i];
    return g;
}

// The wrong cells a consequence comes from: cells of the same row, and the
// ET of the process whose run comes before.
struct causes {
    bool at = false, bt = false, et = false, tat = false, io = false, iow = false;
    std::optional<std::int32_t> previous_et; // the process

    bool any() const { return at || bt || et || tat || io || iow || previous_et; }
    causes& operator|=(const causes& other)
    {
        at = at || other.at;
        bt = bt || other.bt;
        et = et || other.et;
        tat = tat || other.tat;
        io = io || other.io;
        iow = iow || other.iow;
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
    for (const auto& [wrong, name] : std::array<std::pair<bool, const char*>, 6>{
             {{c.at, "AT"}, {c.bt, "BT"}, {c.et, "ET"}, {c.tat, "TAT"}, {c.io, "IO"}, {c.iow, "IOW"}}})
        if (wrong)
            own.emplace_back(name);
    std::vector<std::string> parts;
    if (!own.empty())
        parts.push_back("the wrong " + listed(own));
    if (c.previous_et)
        parts.push_back("the wrong ET of " + report_reader::process_name(*c.previous_et));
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
    // In a report of slices, the process that completes just before each,
    // by ET then ID; -1 for the first.
    std::vector<std::int32_t> completed_before;

    explicit placement(const schedule& r)
        : report(r), last_slice(r.processes.size()), first_start(r.processes.size(), -1)
    {
        for (std::size_t i = 0; i < r.runs.size(); ++i) {
            const auto id = static_cast<std::size_t>(r.runs[i].id);
            last_slice[id] = i;
            if (first_start[id] < 0)
                first_start[id] = r.runs[i].start;
        }
        if (r.sliced)
            order_completions();
    }

    void order_completions()
    {
        std::vector<std::int32_t> order(report.processes.size());
        for (std::size_t id = 0; id < order.size(); ++id)
            order[id] = static_cast<std::int32_t>(id);
        const auto& p = report.processes;
        std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
            return p[static_cast<std::size_t>(a)].et < p[static_cast<std::size_t>(b)].et;
        });
        completed_before.assign(order.size(), -1);
        for (std::size_t i = 1; i < order.size(); ++i)
            completed_before[static_cast<std::size_t>(order[i])] = order[i - 1];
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
            return text + "when " + report_reader::process_name(*before) + " ends at " + str(q.et);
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
    std::array<bool, 10> marked{}; // by column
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
        return "its processes are P0 " + std::string(count == 2 ? "and " : "to ") +
            report_reader::process_name(count - 1);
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
            if (row.fields.size() <= id_at) // too short to hold the ID
                continue;
            if (row.fields[id_at] < 1 || row.fields[id_at] > count)
                return 0;
            highest = std::max<std::int64_t>(highest, row.fields[id_at]);
        }
        return highest == count ? 1 : 0;
    }

    // The columns marked: those placed, but PR only in a report of
    // priorities, which a note says at the header.
    bool placed(column c) const { return std::find(columns.begin(), columns.end(), c) != columns.end(); }

    void place_columns()
    {
        for (const column c : columns)
            if ((c != column::pr || report.priorities) && ((c != column::io && c != column::iow) || report.jobs))
                marked[static_cast<std::size_t>(c)] = true;
        if (!table.columns.empty() && !report.priorities && placed(column::pr))
            add(table.header_line, "the report has no priorities, so the PR column is not marked");
        if (!report.jobs && (placed(column::io) || placed(column::iow)))
            add(table.header_line,
                std::string("the report is not a job list's, so ") +
                    (!placed(column::iow)      ? "the IO column is"
                         : !placed(column::io) ? "the IOW column is"
                                               : "the IO and IOW columns are") +
                    " not marked");
        shift = shift_of_ids();
        if (shift != 0)
            add(table.rows.front().line,
                "the table numbers the processes from 1 and the report from 0: each row is marked as the report's "
                "process of one ID less (P1 as P0), and named so below");
    }

    std::int64_t marked_count() const { return std::count(marked.begin(), marked.end(), true); }

    void claim_rows()
    {
        // A schedule alone: no table to mark.
        if (table.rows.empty() && table.schedule_line != 0)
            return;
        place_columns();
        const std::size_t length = columns.size();
        const auto cells = marked_count();
        std::vector<std::int64_t> claimed(report.processes.size(), 0); // the line, 0 for none
        for (const answer_row& row : table.rows) {
            if (row.fields.size() != length)
                continue;
            const std::int32_t id = row.fields[id_at] - shift;
            if (!in_report(id)) {
                add(row.line, report_reader::process_name(id) + " is not in the report (" + processes_text() + ")");
                ++result.lines_too_many;
            } else if (claimed[static_cast<std::size_t>(id)] != 0) {
                add(row.line,
                    "a second row for " + report_reader::process_name(id) + " (the first is at line " +
                        str(claimed[static_cast<std::size_t>(id)]) + ")");
                ++result.lines_too_many;
            } else {
                claimed[static_cast<std::size_t>(id)] = row.line;
                rows[static_cast<std::size_t>(id)] = given(row, columns, report, id, where.response(id));
            }
        }
        // A row of the wrong length stands for its process when that has no
        // other row; its cells are all wrong.
        for (const answer_row& row : table.rows) {
            if (row.fields.size() == length)
                continue;
            const std::string what = str(static_cast<std::int64_t>(row.fields.size())) + " numbers where a row has " +
                str(static_cast<std::int64_t>(length)) + " (" + column_names(columns) + ")";
            // A row too short to hold the ID stands for no process.
            const std::int32_t id = row.fields.size() > id_at ? row.fields[id_at] - shift : -1;
            if (in_report(id) && claimed[static_cast<std::size_t>(id)] == 0) {
                claimed[static_cast<std::size_t>(id)] = row.line;
                add(row.line,
                    report_reader::process_name(id) + ": " + what + ", so its " + str(cells) + " cells count as wrong");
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
            return sliced_et_follows(id, p, g);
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

    // In a report of slices, a slip of the student's moves every end after
    // it by as much: the student's ET follows when it is the report's moved
    // as far as the ET of the process that completes just before is off (as
    // the student gives it), or as far as the student's BT is off, or by
    // the two together.
    causes sliced_et_follows(std::int32_t id, const process& p, const given_row& g) const
    {
        const std::int64_t off = std::int64_t{g.et} - p.et;
        const std::int64_t longer = std::int64_t{g.bt} - p.bt;
        const std::int32_t before = where.completed_before[static_cast<std::size_t>(id)];
        std::int64_t before_off = 0;
        if (before >= 0)
            if (const auto& q = rows[static_cast<std::size_t>(before)])
                before_off = std::int64_t{q->et} - report.processes[static_cast<std::size_t>(before)].et;
        causes c;
        if (before_off != 0 && off == before_off) {
            c.previous_et = before;
        } else if (longer != 0 && off == longer) {
            c.bt = true;
        } else if (before_off != 0 && longer != 0 && off == before_off + longer) {
            c.previous_et = before;
            c.bt = true;
        }
        return c;
    }

    // The response, when the header gives it: always a reason of its own.
    cell_state rt_cell(std::int32_t id, const process& p, const given_row& g)
    {
        const std::int32_t response = where.response(id);
        if (g.rt == response)
            return {};
        add(g.line,
            report_reader::process_name(id) + ": RT is first start - AT = " + str(std::int64_t{response} + p.at) +
                " - " + str(p.at) + " = " + str(response) + ", not " + str(g.rt));
        return {true, false, {}};
    }

    // A line of the marking for process `id`, at its row.
    void add_for(std::int32_t id, const given_row& g, const std::string& text)
    {
        add(g.line, report_reader::process_name(id) + ": " + text);
    }

    // AT, BT or PR: right, or copied wrong from the batch.
    cell_state copied(std::int32_t id, const given_row& g, const char* column, std::int32_t right, std::int32_t typed)
    {
        if (right == typed)
            return {};
        add_for(id, g, std::string(column) + " is " + str(right) + " in the batch, not " + str(typed));
        return {true, false, {}};
    }

    cell_state io_reason(std::int32_t id, const given_row& g, const std::string& text)
    {
        add_for(id, g, text);
        return {true, false, {}};
    }

    cell_state et_cell(std::int32_t id, const process& p, const given_row& g)
    {
        if (g.et == p.et)
            return {};
        cell_state et{true, false, et_follows(id, p, g)};
        et.follows = et.from.any();
        if (!et.follows)
            add_for(id, g, "ET is " + str(p.et) + ", not " + str(g.et) + ": " + et_reason(where, id, p, g.et));
        return et;
    }

    // TAT = ET - AT or WT = TAT - BT, when it is wrong: following from the
    // wrong operands when the student's own operands give it.
    static cell_state worked_out(bool own_operands_give_it, causes from, const causes& also)
    {
        if (!own_operands_give_it)
            return {true, false, {}};
        from |= also;
        return {true, true, from};
    }

    // One note for the cells of the row that follow, naming their causes.
    void note_following(std::int32_t id, const process& p, const given_row& g, const cell_state& et,
                        const cell_state& tat, const cell_state& wt)
    {
        std::vector<std::string> values;
        causes from;
        for (const auto& [state, column, right, typed] :
             {std::tuple{&et, "ET", p.et, g.et}, std::tuple{&tat, "TAT", p.tat(), g.tat},
              std::tuple{&wt, "WT", report_reader::waiting_time(report, static_cast<std::size_t>(id)), g.wt}}) {
            if (!state->wrong || !state->follows)
                continue;
            values.push_back(std::string(column) + " is " + str(right) + ", not " + str(typed));
            from |= state->from;
            ++result.following;
        }
        if (!values.empty())
            add_for(id, g,
                    listed_values(values) + ": " + (values.size() == 1 ? "it follows" : "they follow") + " from " +
                        causes_text(from));
    }

    void mark_row(std::int32_t id, const process& p, const given_row& g)
    {
        const cell_state at = copied(id, g, "AT", p.at, g.at);
        const cell_state bt = copied(id, g, "BT", p.bt, g.bt);
        const cell_state pr = report.priorities ? copied(id, g, "PR", p.pr, g.pr) : cell_state{};
        const cell_state et = et_cell(id, p, g);
        cell_state tat;
        if (g.tat != p.tat()) {
            tat = worked_out(std::int64_t{g.et} - g.at == g.tat, et.as_cause(only(&causes::et)),
                             at.as_cause(only(&causes::at)));
            if (!tat.follows)
                add_for(id, g,
                        "TAT is ET - AT = " + str(p.et) + " - " + str(p.at) + " = " + str(p.tat()) + ", not " +
                            str(g.tat));
        }
        // A job list's IO and IOW: its I/O in all and its wait for the
        // device, reasons of their own.
        const report_reader::io_times io = io_of(report, id);
        const cell_state io_cell = report.jobs && g.io != io.io
            ? io_reason(id, g, "IO is its I/O in all, " + str(io.io) + ", not " + str(g.io))
            : cell_state{};
        const cell_state iow_cell = report.jobs && g.iow != io.iow
            ? io_reason(id, g, "IOW is its wait for the I/O device, " + str(io.iow) + ", not " + str(g.iow))
            : cell_state{};
        cell_state wt;
        const std::int32_t right_wt = report_reader::waiting_time(report, static_cast<std::size_t>(id));
        if (g.wt != right_wt) {
            causes also = bt.as_cause(only(&causes::bt));
            also |= io_cell.as_cause(only(&causes::io));
            also |= iow_cell.as_cause(only(&causes::iow));
            wt = worked_out(std::int64_t{g.tat} - g.bt - g.io - g.iow == g.wt, tat.as_cause(only(&causes::tat)), also);
            if (!wt.follows && report.jobs)
                add_for(id, g,
                        "WT is TAT - BT - IO - IOW = " + str(p.tat()) + " - " + str(p.bt) + " - " + str(io.io) + " - " +
                            str(io.iow) + " = " + str(right_wt) + ", not " + str(g.wt));
            else if (!wt.follows)
                add_for(id, g,
                        "WT is TAT - BT = " + str(p.tat()) + " - " + str(p.bt) + " = " + str(p.wt()) + ", not " +
                            str(g.wt));
        }
        note_following(id, p, g, et, tat, wt);
        const cell_state rt = rt_cell(id, p, g);
        std::int64_t wrong = 0;
        for (const cell_state* state :
             std::array<const cell_state*, 9>{&at, &bt, &pr, &et, &tat, &wt, &rt, &io_cell, &iow_cell})
            wrong += state->wrong ? 1 : 0;
        result.wrong += wrong;
        result.wrong_rows += wrong > 0 ? 1 : 0;
    }

    // The sum of the student's own TAT or WT column, when every process has
    // a row, and the processes whose cell in it is wrong.
    std::optional<std::int64_t> given_sum(bool turnaround, std::vector<std::int32_t>& wrong_ids) const
    {
        if (report.processes.empty())
            return std::nullopt;
        std::int64_t sum = 0;
        wrong_ids.clear();
        for (std::size_t id = 0; id < rows.size(); ++id) {
            if (!rows[id])
                return std::nullopt;
            const std::int32_t value = turnaround ? rows[id]->tat : rows[id]->wt;
            const std::int32_t right =
                turnaround ? report.processes[id].tat() : report_reader::waiting_time(report, id);
            if (value != right)
                wrong_ids.push_back(static_cast<std::int32_t>(id));
            sum += value;
        }
        return sum;
    }

    // Which average, and the report's figures for it.
    struct average {
        bool turnaround = true;
        const char* column = "TAT";
        std::int64_t sum = 0;
        std::string printed;
    };

    average average_of(bool turnaround) const
    {
        std::int64_t sum = 0;
        for (std::size_t id = 0; id < report.processes.size(); ++id)
            sum += turnaround ? report.processes[id].tat() : report_reader::waiting_time(report, id);
        return {turnaround, turnaround ? "TAT" : "WT", sum,
                printed_average(turnaround ? report.summary.average_turnaround : report.summary.average_waiting)};
    }

    // One average typed: right, wrong with its reason, or wrong as the
    // average of the student's own wrong column, which is kept for one note
    // with the other average.
    void mark_average(const average& a, const decimal& typed, std::int64_t line, std::vector<std::string>& following,
                      std::vector<std::pair<std::string, std::vector<std::int32_t>>>& causes)
    {
        const auto count = static_cast<std::int64_t>(report.processes.size());
        if (how.decimals ? rounded_right(typed, a.sum, count, *how.decimals) : agrees(typed, a.sum, count))
            return;
        ++result.wrong;
        std::vector<std::int32_t> wrong_ids;
        const std::optional<std::int64_t> own_sum = given_sum(a.turnaround, wrong_ids);
        const std::string value =
            "avg " + std::string(a.column) + " is " + a.printed + ", not " + message::shortened(typed.text);
        if (own_sum && !wrong_ids.empty() && agrees(typed, *own_sum, count)) {
            following.push_back(value);
            causes.emplace_back(a.column, wrong_ids);
            ++result.following;
        } else if (count == 0) {
            add(line,
                "avg " + std::string(a.column) + " is undefined for an empty batch (printed " + a.printed + "), not " +
                    message::shortened(typed.text));
        } else {
            add(line,
                "avg " + std::string(a.column) + " is sum / count = " + str(a.sum) + " / " + str(count) + " = " +
                    a.printed + ", not " + message::shortened(typed.text) +
                    rounding_hint(typed, static_cast<double>(a.sum) / static_cast<double>(count), how.decimals));
        }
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
        mark_average(average_of(true), line.values[0], line.lines[0], following, causes);
        mark_average(average_of(false), line.values[1], line.lines[1], following, causes);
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

    // The report's slices as a student's schedule shows them: none of no
    // length, touching slices of one process joined; on several
    // processors, the run slices of processor `cpu`.
    std::vector<slice> report_slices(std::int32_t cpu) const
    {
        std::vector<slice> shown;
        const auto show = [&](const slice& s) {
            if (s.end == s.start)
                return;
            if (!shown.empty() && shown.back().id == s.id && shown.back().end == s.start)
                shown.back().end = s.end;
            else
                shown.push_back(s);
        };
        if (cpu < 0) {
            for (const slice& s : report.runs)
                show(s);
            return shown;
        }
        for (const report_reader::sim_slice& s : report.slices)
            if (s.cpu == cpu && s.kind == report_reader::slice_kind::run)
                show({s.start, s.end, s.id, 0});
        return shown;
    }

    // The schedule's IDs are the report's plus 1: no slice of P0, and the
    // highest the report's count of processes.
    std::int32_t schedule_shift() const
    {
        std::int64_t highest = 0;
        for (const typed_lane& lane : table.schedule)
            for (const typed_slice& s : lane.slices) {
                if (s.id < 1)
                    return 0;
                highest = std::max<std::int64_t>(highest, s.id);
            }
        return highest != 0 && highest == static_cast<std::int64_t>(report.processes.size()) ? 1 : 0;
    }

    static std::string slice_text(std::int32_t id, std::int64_t start, std::int64_t end)
    {
        return report_reader::process_name(id) + " from " + str(start) + " to " + str(end);
    }

    // Each lane of the schedule names a processor of the report, or, on
    // one processor, perhaps none.
    void check_lanes(std::int32_t processors) const
    {
        for (const typed_lane& lane : table.schedule) {
            const std::string where = table.title + ":" + str(lane.line);
            if (lane.cpu < 0 && processors > 1)
                message::fail({where,
                               "the report has " + str(processors) +
                                   " processors: each line of the schedule names its own, as in "
                                   "\"CPU0: 0 P1 3\", or a section's slices give it fourth"});
            if (lane.cpu >= processors)
                message::fail(
                    {where,
                     "CPU" + str(lane.cpu) + ": the report's processors are " +
                         (processors == 1 ? std::string("CPU0 alone") : "CPU0 to CPU" + str(processors - 1))});
        }
    }

    // The student's schedule against the report's, lane by lane: a lane a
    // processor of the report, a schedule of one on one processor.
    void mark_schedule()
    {
        if (table.schedule_line == 0)
            return;
        const auto processors = static_cast<std::int32_t>(std::max<std::size_t>(1, report.processors.size()));
        check_lanes(processors);
        const std::int32_t own_shift = schedule_shift();
        if (own_shift != 0)
            add(table.schedule_line,
                "the schedule numbers the processes from 1 and the report from 0: each slice is marked as the "
                "report's process of one ID less (P1 as P0), and named so below");
        for (std::int32_t cpu = 0; cpu < processors; ++cpu) {
            const auto lane = std::find_if(table.schedule.begin(), table.schedule.end(), [&](const typed_lane& l) {
                return l.cpu == cpu || (processors == 1 && l.cpu < 0);
            });
            std::vector<typed_slice> got;
            if (lane != table.schedule.end())
                got = lane->slices;
            for (typed_slice& s : got)
                s.id -= own_shift;
            const std::int64_t line = lane != table.schedule.end() ? lane->line : table.schedule_line;
            mark_lane(processors == 1 ? std::string() : "CPU" + str(cpu), report_slices(processors == 1 ? -1 : cpu),
                      got, line);
        }
    }

    // A lane's slices against the report's, each of the report's a cell.
    // The first slice that differs is named with the report's in its
    // place; a later one follows when it is the report's moved as far as
    // the end of the slice before it was, as after a slip the student
    // carried on. `cpu` names the lane on several processors.
    void mark_lane(const std::string& cpu, const std::vector<slice>& want, const std::vector<typed_slice>& got,
                   std::int64_t line)
    {
        const std::string of = cpu.empty() ? "" : cpu + "'s ";
        result.cells += static_cast<std::int64_t>(want.size());
        const std::size_t common = std::min(want.size(), got.size());
        std::optional<std::size_t> root;
        std::vector<std::int32_t> following;
        const auto flush = [&] {
            if (!following.empty())
                add(got[*root].line,
                    of + (following.size() == 1 ? "slice " : "slices ") +
                        names_of(following, [](std::int32_t n) { return str(n); }) +
                        (following.size() == 1 ? " follows" : " follow") + " from slice " +
                        str(static_cast<std::int64_t>(*root) + 1) + ", moved as far as the end of the slice before");
            following.clear();
        };
        for (std::size_t j = 0; j < common; ++j) {
            const typed_slice& g = got[j];
            const slice& w = want[j];
            if (g.id == w.id && g.start == w.start && g.end == w.end)
                continue;
            ++result.wrong;
            const std::int64_t late = std::int64_t{g.start} - w.start;
            if (root && j > 0 && g.id == w.id && std::int64_t{g.end} - w.end == late &&
                std::int64_t{got[j - 1].end} - want[j - 1].end == late) {
                following.push_back(static_cast<std::int32_t>(j + 1));
                ++result.following;
                continue;
            }
            flush();
            root = j;
            add(g.line,
                of + "slice " + str(static_cast<std::int64_t>(j) + 1) + ", " + slice_text(g.id, g.start, g.end) +
                    ": the report runs " + slice_text(w.id, w.start, w.end) + " there");
        }
        flush();
        mark_lane_ends(of, want, got, got.empty() ? line : got.back().line);
    }

    // The report's slices past the lane's end, wrong; the lane's past the
    // report's, lines too many.
    void mark_lane_ends(const std::string& of, const std::vector<slice>& want, const std::vector<typed_slice>& got,
                        std::int64_t line)
    {
        if (got.size() < want.size()) {
            const auto missing = static_cast<std::int64_t>(want.size() - got.size());
            result.wrong += missing;
            if (got.empty() && !of.empty())
                add(line,
                    "the schedule gives " + of.substr(0, of.size() - 3) + " no slice, where the report's first is " +
                        slice_text(want[0].id, want[0].start, want[0].end) + ": " + str(missing) +
                        (missing == 1 ? " slice" : " slices") + " missing");
            else
                add(line,
                    (of.empty() ? "the schedule" : of + "schedule") + " ends after slice " +
                        str(static_cast<std::int64_t>(got.size())) + ", where the report's goes on with " +
                        slice_text(want[got.size()].id, want[got.size()].start, want[got.size()].end) + ": " +
                        str(missing) + (missing == 1 ? " slice" : " slices") + " missing");
        } else if (got.size() > want.size()) {
            const auto extra = static_cast<std::int64_t>(got.size() - want.size());
            const typed_slice& first = got[want.size()];
            result.lines_too_many += extra;
            add(first.line,
                of + "slice " + str(static_cast<std::int64_t>(want.size()) + 1) + ", " +
                    slice_text(first.id, first.start, first.end) + ", is past the report's last: " + str(extra) +
                    (extra == 1 ? " slice" : " slices") + " too many");
        }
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

namespace {

// Whole numbers as decimal digits, the most significant first, for the
// exact test of an average near the edge of its tolerance.
std::string without_leading_zeros(std::string digits)
{
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    return digits;
}

std::string times(std::string_view digits, std::uint64_t factor)
{
    std::string product(digits.size() + 20, '0');
    std::uint64_t carry = 0;
    std::size_t at = product.size();
    for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
        carry += static_cast<std::uint64_t>(*digit - '0') * factor;
        product[--at] = static_cast<char>('0' + carry % 10);
        carry /= 10;
    }
    for (; carry > 0; carry /= 10)
        product[--at] = static_cast<char>('0' + carry % 10);
    return without_leading_zeros(product);
}

// Digits without leading zeros compared by value.
int compare(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

// a + b, or |a - b|.
std::string combined(const std::string& a, const std::string& b, bool sum)
{
    const bool swap = !sum && compare(a, b) < 0;
    const std::string& big = swap ? b : a;
    const std::string& small = swap ? a : b;
    std::string result(std::max(a.size(), b.size()) + 1, '0');
    int carry = 0;
    for (std::size_t i = 0; i + 1 < result.size(); ++i) {
        const int x = i < big.size() ? big[big.size() - 1 - i] - '0' : 0;
        const int y = i < small.size() ? small[small.size() - 1 - i] - '0' : 0;
        int digit = sum ? x + y + carry : x - y - carry;
        carry = sum ? digit / 10 : (digit < 0 ? 1 : 0);
        digit = sum ? digit % 10 : digit + 10 * carry;
        result[result.size() - 1 - i] = static_cast<char>('0' + digit);
    }
    result[0] = static_cast<char>('0' + carry * (sum ? 1 : 0));
    return without_leading_zeros(result);
}

// digits * factor * 10^zeros
std::string scaled(std::string_view digits, std::uint64_t factor, long zeros)
{
    const std::string product = times(digits, factor);
    return product == "0" ? product : product + std::string(static_cast<std::size_t>(zeros), '0');
}

// Whether |typed - sum / count| <= 5 * 10^(place - 1), on the digits: both
// sides times count, then times a power of ten that makes them whole.
bool within(const decimal& typed, std::int64_t sum, std::int64_t count, long place)
{
    std::string mantissa;
    for (const char c : std::string_view(typed.text).substr(0, typed.text.find_first_of("eE")))
        if (io::is_digit(c))
            mantissa += c;
    const long lowest = std::min({static_cast<long>(typed.unit), place - 1, 0L});
    const auto n = static_cast<std::uint64_t>(count);
    const std::uint64_t magnitude = sum < 0 ? 0 - static_cast<std::uint64_t>(sum) : static_cast<std::uint64_t>(sum);
    const bool same_sign = typed.text.starts_with('-') == (sum < 0);
    const std::string distance =
        combined(scaled(mantissa, n, typed.unit - lowest), scaled(std::to_string(magnitude), 1, -lowest), !same_sign);
    return compare(distance, scaled("5", n, place - 1 - lowest)) <= 0;
}

} // namespace

bool agrees(const decimal& given, std::int64_t sum, std::int64_t count)
{
    if (std::isnan(given.value) || count == 0)
        return std::isnan(given.value) && count == 0;
    // Past the range of a double: its tolerance would be infinite too.
    if (!std::isfinite(given.value))
        return false;
    const double exact = static_cast<double>(sum) / static_cast<double>(count);
    // The place of the sixth significant digit of the exact value, as
    // "%.5e" rounds it, or of the last digit given, whichever is higher.
    long place = given.unit;
    if (sum != 0) {
        std::array<char, 64> text{};
        std::snprintf(text.data(), text.size(), "%.5e", exact);
        place = std::max(place, std::atol(std::strchr(text.data(), 'e') + 1) - 5);
    }
    // In doubles when far from the edge, which the roundings of the typed
    // decimal and of the quotient to binary do not reach; on the digits
    // when near it.
    const double tolerance = 0.5 * std::pow(10.0, static_cast<double>(place));
    const double distance = std::fabs(given.value - exact);
    if (distance < tolerance * (1 - 1e-6))
        return true;
    if (distance > tolerance * (1 + 1e-6))
        return false;
    return within(given, sum, count, place);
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
    m.mark_schedule();
    std::stable_sort(m.result.marks.begin(), m.result.marks.end(),
                     [](const mark& a, const mark& b) { return a.line < b.line; });
    return m.result;
}

std::string summary(const verdict& result)
{
    std::string text = str(result.cells - result.wrong) + " of " + str(result.cells) + " cells right";
    if (result.all_right())
        return text + (result.averages_given ? "" : " (no averages given)");
    if (result.wrong > 0)
        text += "; " + str(result.wrong) + " wrong";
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
