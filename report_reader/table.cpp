#include "report_reader/table.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>

#include "message/message.h"
#include "report_format/report_format.h"
#include "report_format/simulation_format.h"
#include "report_reader/fields.h"

namespace report_reader {

namespace {

// The prompts run together on one line, as a scheduler writes them when its
// input does not come from a terminal: pairs, or triples with a priority.
constexpr std::string_view pairs_prompt_line = "Number of processes: Arrival time and Burst time:";
constexpr std::string_view triples_prompt_line = "Number of processes: Arrival time, Burst time and Priority:";
static_assert(pairs_prompt_line.size() + 1 == report_format::count_prompt.size() + report_format::pairs_prompt.size());
static_assert(triples_prompt_line.size() + 1 ==
              report_format::count_prompt.size() + report_format::triples_prompt.size());

struct row {
    std::int32_t id, at, bt, pr, et, tat, wt;
};

// A row from the values of its `count` fields.
template <std::size_t count>
row row_of(const std::array<std::int32_t, count>& v)
{
    if constexpr (count == report_format::fields)
        return {v[0], v[1], v[2], 0, v[3], v[4], v[5]};
    else
        return {v[0], v[1], v[2], v[3], v[4], v[5], v[6]};
}

// The fields of a row of `count` fields at `p`: the end of the last, or
// nothing.
template <std::size_t count>
const char* parse_row_fields(const char* p, row& into)
{
    std::array<std::int32_t, count> v{};
    const char* const end = fields::parse_fields(p, v);
    into = row_of(v);
    return end;
}

// The room for records at first.
constexpr std::size_t first_rows = 1024;

// A row of the longest, seven fields of ten digits and a sign each, with
// their tabs and the newline, or the vectorised reader's window if larger.
constexpr std::size_t longest_row =
    std::max(report_format::priority_fields * 12, fields::window<report_format::priority_fields>);

// The checks of one row that need nothing but the row; `at` gives the
// place for a message.
template <class Place>
[[gnu::always_inline]] inline void check_row(const row& r, const Place& at)
{
    // Most rows pass every check: tested at once, the names made only
    // for a message.
    if ((r.at | r.bt | r.pr | r.et | r.tat | r.wt) >= 0 && std::int64_t{r.tat} == std::int64_t{r.et} - r.at &&
        std::int64_t{r.wt} == std::int64_t{r.tat} - r.bt) [[likely]]
        return;
    const std::array<std::pair<const char*, std::int32_t>, 6> times{{{"arrival time", r.at},
                                                                     {"burst time", r.bt},
                                                                     {"priority", r.pr},
                                                                     {"completion time", r.et},
                                                                     {"turnaround time", r.tat},
                                                                     {"waiting time", r.wt}}};
    for (const auto& [name, value] : times)
        if (value < 0) [[unlikely]]
            message::fail({at(), process_name(r.id), std::string(name) + " " + std::to_string(value) + " is negative"});
    const std::int64_t tat = std::int64_t{r.et} - r.at;
    if (r.tat != tat) [[unlikely]]
        message::fail({at(), process_name(r.id),
                       "turnaround time " + std::to_string(r.tat) + " is not ET - AT = " + std::to_string(tat)});
    const std::int64_t wt = std::int64_t{r.tat} - r.bt;
    if (r.wt != wt) [[unlikely]]
        message::fail({at(), process_name(r.id),
                       "waiting time " + std::to_string(r.wt) + " is not TAT - BT = " + std::to_string(wt)});
}

// The checks of a job list's row, which has its I/O time `io` and its wait
// for the device `iow` beside the fields of a row: TAT = BT + IO + WT + IOW.
template <class Place>
void check_job_row(const row& r, std::int32_t io, std::int32_t iow, const Place& at)
{
    const std::array<std::pair<const char*, std::int32_t>, 8> times{{{"arrival time", r.at},
                                                                     {"burst time", r.bt},
                                                                     {"I/O time", io},
                                                                     {"priority", r.pr},
                                                                     {"completion time", r.et},
                                                                     {"turnaround time", r.tat},
                                                                     {"waiting time", r.wt},
                                                                     {"I/O wait", iow}}};
    for (const auto& [name, value] : times)
        if (value < 0)
            message::fail({at(), process_name(r.id), std::string(name) + " " + std::to_string(value) + " is negative"});
    const std::int64_t tat = std::int64_t{r.et} - r.at;
    if (r.tat != tat)
        message::fail({at(), process_name(r.id),
                       "turnaround time " + std::to_string(r.tat) + " is not ET - AT = " + std::to_string(tat)});
    const std::int64_t wt = std::int64_t{r.tat} - r.bt - io - iow;
    if (r.wt != wt)
        message::fail({at(), process_name(r.id),
                       "waiting time " + std::to_string(r.wt) + " is not TAT - BT - IO - IOW = " + std::to_string(wt)});
}

// The reading of the table, a step a function in the order of its lines.
class table_reader {
public:
    table_reader(cursor& in, report& into) : in_(in), result_(into) {}

    table read()
    {
        read_header();
        result_.processes.reserve(first_rows);
        totals_.first_row_line = in_.lines().number() + 1;
        if (result_.jobs)
            read_job_rows();
        else if (result_.priorities)
            read_rows<report_format::priority_fields>();
        else
            read_rows<report_format::fields>();
        return totals_;
    }

private:
    // The header of either shape, after the prompts' line when they
    // reached the report.
    void read_header()
    {
        bool more = in_.next_line();
        // The prompts tell the table's shape: pairs, or triples.
        std::optional<bool> prompted_triples;
        if (more &&
            (leniency::same(in_.line(), pairs_prompt_line) || leniency::same(in_.line(), triples_prompt_line))) {
            prompted_triples = leniency::same(in_.line(), triples_prompt_line);
            more = in_.next_line();
        }
        if (!more)
            message::fail({in_.here(), "the header line is missing (end of input)"});
        if (leniency::same(in_.line(), without_newline(simulation_format::job_header))) {
            if (prompted_triples)
                message::fail(
                    {in_.here(), quoted_line(in_.line(), "is a job list's header, which no prompts come before")});
            result_.jobs = true;
            result_.priorities = true;
            in_.require_newline();
            return;
        }
        const bool priorities = leniency::same(in_.line(), without_newline(report_format::priority_header));
        if (!priorities && !leniency::same(in_.line(), without_newline(report_format::header)))
            message::fail({in_.here(), not_the_header(in_.line())});
        if (prompted_triples && *prompted_triples != priorities)
            message::fail(
                {in_.here(),
                 quoted_line(in_.line(),
                             priorities ? "has a PR column, which the prompts for pairs before it do not ask for"
                                        : "has no PR column, which the prompts for triples before it ask for")});
        result_.priorities = priorities;
        in_.require_newline();
    }

    // The rows of `count` fields up to the averages line: the whole rows
    // that lie in the buffer read where they lie by the vectorised
    // reader, and any other line, or the last few of the buffer, by
    // `next_row`.
    template <std::size_t count>
    void read_rows()
    {
        for (;;) {
            const std::string_view rest = in_.ahead(longest_row);
            const char* p = rest.data();
            const char* const stop = rest.data() + rest.size();
            std::array<std::int32_t, count> v{};
            while (static_cast<std::size_t>(stop - p) >= fields::window<count>) {
                const char* const end = fields::parse_line_vectorised(p, v);
                if (end == nullptr)
                    break;
                in_.lines().take_line(static_cast<std::size_t>(end - p));
                add(row_of(v));
                p = end;
            }
            row r{};
            if (!next_row<count>(r))
                return;
            add(r);
        }
    }

    // The next row into `r`; false at the averages line. It reads the
    // lines the vectorised loop leaves: a whole row of another form is
    // read where it lies; any other line, found by its newline, is the
    // averages line or a fault.
    template <std::size_t count>
    bool next_row(row& r)
    {
        const std::string_view rest = in_.ahead(longest_row);
        const char* const end = parse_row_fields<count>(rest.data(), r);
        if (end != nullptr && *end == '\n') {
            in_.lines().take_line(static_cast<std::size_t>(end + 1 - rest.data()));
            return true;
        }
        if (!in_.next_line())
            message::fail({in_.here(), "the averages line is missing (end of input)"});
        if (in_.line().starts_with("avg:"))
            return false;
        const std::string_view exact = in_.exact_line();
        if (parse_row_fields<count>(exact.data(), r) != exact.data() + exact.size())
            message::fail({in_.here(),
                           quoted_line(in_.line(),
                                       count == report_format::fields ? "is not a row of six integers"
                                                                      : "is not a row of seven integers",
                                       count)});
        in_.require_newline();
        return true;
    }

    // A job list's rows, one at a time: the fast paths are for the
    // schedulers' reports.
    void read_job_rows()
    {
        constexpr std::size_t count = simulation_format::job_fields;
        for (;;) {
            if (!in_.next_line())
                message::fail({in_.here(), "the averages line is missing (end of input)"});
            if (in_.line().starts_with("avg:"))
                return;
            const std::string_view exact = in_.exact_line();
            std::array<std::int32_t, count> v{};
            if (fields::parse_fields(exact.data(), v) != exact.data() + exact.size())
                message::fail({in_.here(), quoted_line(in_.line(), "is not a row of nine integers", count)});
            in_.require_newline();
            const row r{v[0], v[1], v[2], v[4], v[5], v[6], v[7]};
            check_id(r);
            check_job_row(r, v[3], v[8], [this] { return in_.here(); });
            keep(r);
            result_.io.push_back({v[3], v[8]});
        }
    }

    // A row checked on its own and in id order, then kept as its record.
    [[gnu::always_inline]] void add(const row& r)
    {
        check_id(r);
        check_row(r, [this] { return in_.here(); });
        keep(r);
    }

    [[gnu::always_inline]] void check_id(const row& r)
    {
        memory::large_vector<process>& records = result_.processes;
        if (records.size() == records.capacity()) [[unlikely]]
            grow_by_input(records, in_.lines(), 0);
        const auto expected_id = static_cast<std::int64_t>(records.size());
        if (r.id != expected_id)
            message::fail({in_.here(),
                           "the row of " + process_name(r.id) + " where " +
                               process_name(static_cast<std::int32_t>(expected_id)) +
                               "'s should be (rows come in id order from 0)"});
    }

    [[gnu::always_inline]] void keep(const row& r)
    {
        memory::large_vector<process>& records = result_.processes;
        records.push_back({r.at, r.bt, r.pr, r.et});
        totals_.tat_total += r.tat;
        totals_.wt_total += r.wt;
        figures& summary = result_.summary;
        summary.makespan = std::max<std::int64_t>(summary.makespan, r.et);
        summary.busy += r.bt;
        if (!summary.longest_wait || r.wt > *summary.longest_wait) {
            summary.longest_wait = r.wt;
            summary.longest_waiter = r.id;
        }
    }

    cursor& in_;
    report& result_;
    table totals_;
};

} // namespace

table read_table(cursor& in, report& into)
{
    return table_reader(in, into).read();
}

} // namespace report_reader
