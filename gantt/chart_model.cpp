/*
 * Turns reports already read into what a chart shows: labels, ticks, per-bin totals, processor
 * lanes, summary lines and the comparison table. One table of figure formats drives both the
 * summary and the comparison, so a figure's name, text and best value are settled in one place.
 * model_of ties the parts together: it takes the shared end of time, gives each report its summary
 * lines, and with more than one report adds the comparison. That comparison first checks that the
 * reports describe the same batch, and stars the best figures only when they do. The functions
 * keep no state between calls.
 */
#include "gantt/chart_model.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <optional>

#include "message/message.h"
#include "report_format/report_format.h"

namespace gantt {

namespace {

// Also serves as a marker: summary_lines compares a figure's text with it to decide whether a unit
// may follow.
const std::string undefined = "-";

std::string integer(std::int64_t value)
{
    return std::to_string(value);
}

// T is deduced from both arguments, so `format` must take exactly the optional's own type, by
// value; a function taking a const reference would not match.
template <class T>
std::string or_undefined(const std::optional<T>& value, std::string (*format)(T))
{
    return value ? format(*value) : undefined;
}

// Four significant digits, or as many more as it takes not to show 100%
// for a processor that idled.
std::string percent(double value)
{
    std::array<char, 64> text{};
    // For 99.996, four digits give "100%", so a fifth is tried and "99.996%" is returned. A value
    // of exactly 100 returns at once, and max_digits10 ends the loop for a value so near 100 that
    // it still shows as 100%.
    for (int digits = 4;; ++digits) {
        const int size = std::snprintf(text.data(), text.size(), "%.*g%%", digits, value);
        std::string shown(text.data(), static_cast<std::size_t>(size));
        if (value == 100 || shown != "100%" || digits == std::numeric_limits<double>::max_digits10)
            return shown;
    }
}

// A longest time "t (Pi)", with the process that had it.
std::string longest(const std::optional<std::int32_t>& time, std::int32_t process)
{
    // `process` counts only when there is a time; without one the number is ignored, so callers
    // may pass it unchecked.
    if (!time)
        return undefined;
    return std::to_string(*time) + " (" + process_name(process) + ")";
}

std::string longest_response(const figures& f)
{
    return longest(f.longest_response, f.longest_responder);
}

// Returns an optional although there is always a value, so that whole-number figures fit the same
// `value` signature as those that may be undefined.
std::optional<double> as_double(std::int64_t value)
{
    return static_cast<double>(value);
}

std::optional<double> as_double(const std::optional<std::int32_t>& value)
{
    return value ? std::optional<double>(*value) : std::nullopt;
}

// How a report's figure is shown: its name in the summary under a chart,
// its heading in the comparison, its text, and the value whose least (or
// greatest) the comparison marks as best, none for a figure with no best.
// The summary puts `unit` after the text when the figure is defined, or
// `unit_of_one` when there is one and the text is "1".
struct figure_format {
    const char* name;
    const char* heading;
    std::string (*text)(const figures&);
    // May be null, so it must be tested before it is called; best_of does so. When it is called
    // and gives none, that report takes no part in the search for the best.
    std::optional<double> (*value)(const figures&);
    bool greater_is_better = false;
    const char* unit = "";
    const char* unit_of_one = nullptr;
};

// Every figure, in the order the summary and the comparison give them.
constexpr std::array<figure_format, 12> formats = {{
    {"processes", "processes", [](const figures& f) { return integer(f.processes); }, nullptr},
    {"makespan", "makespan", [](const figures& f) { return integer(f.makespan); },
     [](const figures& f) { return as_double(f.makespan); }},
    {"busy", "busy", [](const figures& f) { return integer(f.busy); }, nullptr},
    {"idle", "idle", [](const figures& f) { return integer(f.idle); },
     [](const figures& f) { return as_double(f.idle); }},
    {"CPU utilisation", "util", [](const figures& f) { return or_undefined(f.utilisation, percent); },
     [](const figures& f) { return f.utilisation; }, true},
    {"throughput", "thruput", [](const figures& f) { return or_undefined(f.throughput, report_format::number_text); },
     [](const figures& f) { return f.throughput; }, true, " processes per time unit", " process per time unit"},
    {"average turnaround", "avg TAT",
     [](const figures& f) { return or_undefined(f.average_turnaround, report_format::number_text); },
     [](const figures& f) { return f.average_turnaround; }},
    {"average waiting", "avg WT",
     [](const figures& f) { return or_undefined(f.average_waiting, report_format::number_text); },
     [](const figures& f) { return f.average_waiting; }},
    {"longest wait", "max WT", longest_wait, [](const figures& f) { return as_double(f.longest_wait); }},
    {"average response", "avg RT",
     [](const figures& f) { return or_undefined(f.average_response, report_format::number_text); },
     [](const figures& f) { return f.average_response; }},
    {"longest response", "max RT", longest_response, [](const figures& f) { return as_double(f.longest_response); }},
    {"context switches", "switches", [](const figures& f) { return integer(f.context_switches); },
     [](const figures& f) { return as_double(f.context_switches); }},
}};

} // namespace

// The two special kinds are tested first, so that the id is read as a process number only for a
// segment that is neither idle nor a switch.
std::string label(const segment& s)
{
    if (s.idle())
        return "idle";
    if (s.switching())
        return "~";
    return s.busy_stretch() ? "busy" : process_name(s.id);
}

// The latest makespan of the reports, so that charts drawn one under the other can share one time
// scale; 0 when there are no reports.
std::int64_t shared_end(std::span<const report> reports)
{
    std::int64_t end = 0;
    for (const report& r : reports)
        end = std::max(end, r.summary.makespan);
    return end;
}

// Steps are 1, 2 or 5 times a power of ten. They are tried in rising order and the last that still
// gives `least` ticks wins: for an end of 1000 and at least 5 ticks, 200 passes (1000 / 200 = 5,
// not below 4) and 500 fails, giving 0, 200, up to 1000. A short end keeps step 1 and may give
// fewer ticks than asked, and an end of 0 gives the single tick 0.
std::vector<std::int64_t> round_ticks(std::int64_t end, int least)
{
    std::int64_t step = 1;
    for (std::int64_t power = 1; power <= end; power *= 10) {
        for (const std::int64_t factor : {1, 2, 5}) {
            if (end / (power * factor) >= least - 1)
                step = power * factor;
        }
    }
    std::vector<std::int64_t> ticks;
    for (std::int64_t t = 0; t <= end; t += step)
        ticks.push_back(t);
    return ticks;
}

// The least step of 1, 2 or 5 times a power of ten that covers `span` in at most `columns` steps,
// the division rounded up. A span of 305 in 20 columns needs 31 steps of 10 but only 16 of 20, so
// the answer is 20.
std::int64_t round_step(std::int64_t span, std::int64_t columns)
{
    // With 0 columns or fewer no step would ever pass the test for a positive span, and the loop
    // below has no other way out.
    columns = std::max<std::int64_t>(columns, 1);
    for (std::int64_t power = 1;; power *= 10)
        for (const std::int64_t factor : {1, 2, 5})
            if ((span + power * factor - 1) / (power * factor) <= columns)
                return power * factor;
}

// The reports share one step and one number of bins, taken from the longest wait among them all,
// so their counts can be set side by side bin for bin.
wait_histogram waits_of(std::span<const report> reports, std::int64_t bins)
{
    wait_histogram h;
    for (const report& r : reports)
        if (r.summary.longest_wait)
            h.longest = std::max<std::int64_t>(h.longest, *r.summary.longest_wait);
    // The waits from 0 to the longest, that one included.
    h.step = round_step(h.longest + 1, bins);
    // The bin of the longest wait, plus one for bin 0. With a longest wait of 304 and 20 bins
    // asked for, the step is 20 and there are 304 / 20 + 1 = 16 bins.
    h.bins = h.longest / h.step + 1;
    for (const report& r : reports) {
        std::vector<std::int64_t>& count = h.counts.emplace_back(static_cast<std::size_t>(h.bins));
        // A report without runs still keeps its row of zeros, so that `counts` stays in step with
        // `reports`.
        if (r.runs.empty())
            continue;
        // A wait and the step both fit 32 bits, whose division is the
        // cheaper: this loop runs once a process.
        const auto step = static_cast<std::uint32_t>(h.step);
        // The index is in range because the bins reach the longest wait of the summaries: a
        // report's summary must not give a longest wait below one that its runs yield. With a step
        // of 20, a wait of 45 is counted in bin 2.
        for_each_wait(r, [&](std::int64_t wait) { ++count[static_cast<std::uint32_t>(wait) / step]; });
    }
    return h;
}

// The time the runs fill in each bin, found in one pass over runs and bins together. `boundary`
// holds one more entry than there are bins, so that bin i lies between boundary[i] and boundary[i
// + 1].
std::vector<std::int64_t> busy_per_bin(const report& r, const time_bins& bins)
{
    std::vector<std::int64_t> busy(static_cast<std::size_t>(bins.count));
    std::vector<std::int64_t> boundary(static_cast<std::size_t>(bins.count) + 1);
    for (std::size_t i = 0; i < boundary.size(); ++i)
        boundary[i] = bins.boundary(static_cast<std::int64_t>(i));
    std::size_t bin = 0;
    for (const run& p : r.runs) {
        // Runs come in time order and never overlap, so the bin only moves
        // forward.
        while (bin < busy.size() && boundary[bin + 1] <= p.start)
            ++bin;
        // A run is shared out over the bins it touches: with boundaries 0, 10 and 20, a run from 5
        // to 12 adds 5 to bin 0 and 2 to bin 1. A separate index walks ahead while `bin` stays,
        // since the next run may start in the same bin as this one.
        for (std::size_t i = bin; i < busy.size() && boundary[i] < p.end; ++i)
            busy[i] += std::min<std::int64_t>(p.end, boundary[i + 1]) - std::max<std::int64_t>(p.start, boundary[i]);
    }
    return busy;
}

// Unlike the runs, I/O slices may overlap; each adds its full time, so a bin can total more than
// its own width.
std::vector<std::int64_t> io_per_bin(const report& r, const time_bins& bins)
{
    std::vector<std::int64_t> io(static_cast<std::size_t>(bins.count));
    // An end of 0 leaves no time to share out, and the division by bins.end below needs it to be
    // nonzero.
    if (bins.end == 0)
        return io;
    for (const report_reader::sim_slice& s : r.slices) {
        if (s.kind != report_reader::slice_kind::io)
            continue;
        // The bins come in no order: the bin that holds the start is found
        // from its time, then moved on where the division fell short.
        std::int64_t bin = std::min(std::int64_t{s.start} * bins.count / bins.end, bins.count - 1);
        // The first guess comes from proportion: a start of 305 among 4 bins over 1000 gives 1220
        // / 1000, bin 1. It is capped at the last bin, and this loop only moves forward, so the
        // guess must not land past the right bin.
        while (bin + 1 < bins.count && bins.boundary(bin + 1) <= s.start)
            ++bin;
        for (; bin < bins.count && bins.boundary(bin) < s.end; ++bin)
            io[static_cast<std::size_t>(bin)] += std::min<std::int64_t>(s.end, bins.boundary(bin + 1)) -
                std::max<std::int64_t>(s.start, bins.boundary(bin));
    }
    return io;
}

std::string longest_wait(const figures& f)
{
    return longest(f.longest_wait, f.longest_waiter);
}

namespace {

std::string plain_number(const std::optional<double>& value)
{
    return or_undefined(value, report_format::number_text);
}

std::string plain_time(const std::optional<std::int32_t>& value)
{
    return value ? std::to_string(*value) : undefined;
}

// The title on one line of one field.
std::string one_field(std::string title)
{
    // Each tab or line end becomes one blank, because either would shift the columns or split the
    // row of figures_tsv.
    std::replace_if(
        title.begin(), title.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return title;
}

} // namespace

// One heading line and one line a report, for other programs to read: no units, no percent sign,
// and the process of a longest wait or response in a column of its own, undefined whenever that
// time is.
std::string figures_tsv(std::span<const report> reports)
{
    // These headings and the `fields` below match by position alone, so a column must be added,
    // moved or removed in both.
    std::string tsv = "report\tprocesses\tmakespan\tbusy\tidle\tutilisation\tthroughput\taverage_turnaround\t"
                      "average_waiting\tlongest_wait\tlongest_waiter\taverage_response\tlongest_response\t"
                      "longest_responder\tswitches\n";
    for (const report& r : reports) {
        const figures& f = r.summary;
        const std::string fields[] = {
            one_field(r.title),
            integer(f.processes),
            integer(f.makespan),
            integer(f.busy),
            integer(f.idle),
            plain_number(f.utilisation),
            plain_number(f.throughput),
            plain_number(f.average_turnaround),
            plain_number(f.average_waiting),
            plain_time(f.longest_wait),
            f.longest_wait ? integer(f.longest_waiter) : undefined,
            plain_number(f.average_response),
            plain_time(f.longest_response),
            f.longest_response ? integer(f.longest_responder) : undefined,
            integer(f.context_switches),
        };
        for (const std::string& field : fields) {
            tsv += field;
            tsv += '\t';
        }
        // Every field was followed by a tab; the last one becomes the line end, which leaves no
        // empty field at the end of the row.
        tsv.back() = '\n';
    }
    return tsv;
}

std::vector<figure_line> summary_lines(const figures& f)
{
    std::vector<figure_line> lines;
    for (const figure_format& format : formats) {
        std::string value = format.text(f);
        // The choice is made on the text, not the number: "1" gets " process per time unit",
        // "0.003" gets " processes per time unit", and an undefined figure stays a bare "-".
        if (value != undefined)
            value += value == "1" && format.unit_of_one ? format.unit_of_one : format.unit;
        lines.push_back({format.name, std::move(value)});
    }
    return lines;
}

namespace {

// The best value of `format` among the reports, if any has one; none for a
// figure that has no best.
std::optional<double> best_of(const figure_format& format, std::span<const report> reports)
{
    std::optional<double> best;
    if (!format.value)
        return best;
    for (const report& r : reports) {
        const std::optional<double> v = format.value(r.summary);
        // The first defined value is taken whatever it is, then only a strictly better one
        // replaces it. Undefined figures are passed over rather than counted as 0.
        if (v && (!best || (format.greater_is_better ? *v > *best : *v < *best)))
            best = v;
    }
    return best;
}

} // namespace

namespace {

// Each process's arrival and burst, in id order, from its record.
std::vector<std::pair<std::int32_t, std::int64_t>> batch_of(const report& r)
{
    // The position in this list stands for the process id in process_difference, so the order of
    // the records must be kept.
    std::vector<std::pair<std::int32_t, std::int64_t>> batch;
    batch.reserve(r.processes.size());
    for (const report_reader::process& p : r.processes)
        batch.emplace_back(p.at, p.bt);
    return batch;
}

// The parts, one after the other.
std::string joined(std::initializer_list<std::string_view> parts)
{
    // The views are only read during the call, which is why callers can pass the temporary strings
    // that std::to_string makes.
    std::string whole;
    for (const std::string_view part : parts)
        whole += part;
    return whole;
}

// The first process whose arrival or burst differs, said; empty when none.
std::string process_difference(const std::vector<std::pair<std::int32_t, std::int64_t>>& a, const std::string& in_a,
                               const std::vector<std::pair<std::int32_t, std::int64_t>>& b, const std::string& in_b)
{
    // Only ids present in both lists are compared, so a difference in length goes unsaid here;
    // batch_difference compares the process counts beforehand. For one process, the arrival is
    // checked before the burst.
    for (std::size_t id = 0; id < a.size() && id < b.size(); ++id) {
        const std::string name = process_name(static_cast<std::int32_t>(id));
        if (a[id].first != b[id].first)
            return joined({name, " arrives at ", std::to_string(a[id].first), " in ", in_a, ", at ",
                           std::to_string(b[id].first), " in ", in_b});
        if (a[id].second != b[id].second)
            return joined({name, "'s burst is ", std::to_string(a[id].second), " in ", in_a, ", ",
                           std::to_string(b[id].second), " in ", in_b});
    }
    return {};
}

} // namespace

// Says the first difference found between the reports' batches, or nothing when they agree. The
// cheap totals are compared for all reports before any process is looked at. Comparing each report
// with the first is enough: if all equal the first, they equal each other.
std::string batch_difference(std::span<const report> reports)
{
    // The first report is taken below and the rest follow from index 1, both of which need at
    // least one report.
    if (reports.empty())
        return {};
    const report& first = reports.front();
    const std::string first_name = message::printable(first.title);
    for (const report& r : reports.subspan(1)) {
        const std::string name = message::printable(r.title);
        if (r.summary.processes != first.summary.processes)
            return joined({first_name, " has ", std::to_string(first.summary.processes), " processes, ", name, " ",
                           std::to_string(r.summary.processes)});
        if (r.summary.busy != first.summary.busy)
            return joined({"the bursts add up to ", std::to_string(first.summary.busy), " in ", first_name, ", ",
                           std::to_string(r.summary.busy), " in ", name});
    }
    // The processes one by one: the first report's batch against each
    // other's in turn.
    const auto first_batch = batch_of(first);
    for (const report& r : reports.subspan(1))
        if (std::string said = process_difference(first_batch, first_name, batch_of(r), message::printable(r.title));
            !said.empty())
            return said;
    return {};
}

table comparison(std::span<const report> reports, bool starred)
{
    table t;
    t.headings.emplace_back("report");
    for (const figure_format& format : formats)
        t.headings.emplace_back(format.heading);
    for (const report& r : reports) {
        std::vector<std::string> row{message::printable(r.title)};
        for (const figure_format& format : formats)
            row.push_back(format.text(r.summary));
        t.rows.push_back(std::move(row));
    }
    // Column 0 names the reports: figure `i` is in column `i + 1`.
    for (std::size_t i = 0; starred && i < formats.size(); ++i) {
        // A figure with no best yields none here, and the test of `best` then keeps the null
        // `value` from being called. Reports that tie are all starred, and one whose figure is
        // undefined never equals the best.
        const std::optional<double> best = best_of(formats[i], reports);
        for (std::size_t row = 0; row < reports.size(); ++row)
            if (best && formats[i].value(reports[row].summary) == best)
                t.rows[row][i + 1] += "*";
    }
    return t;
}

// Widths are in bytes and include the stars, so the table must be complete before it is measured.
// A row may not have more cells than there are headings, since `widths` has one entry a heading.
std::vector<std::size_t> column_widths(const table& t)
{
    std::vector<std::size_t> widths(t.headings.size());
    const auto measure = [&](const std::vector<std::string>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i)
            widths[i] = std::max(widths[i], cells[i].size());
    };
    measure(t.headings);
    for (const auto& row : t.rows)
        measure(row);
    return widths;
}

comparison_model compared_of(std::span<const report> reports)
{
    comparison_model compared;
    compared.batches_differ = batch_difference(reports);
    // A star would mislead where the reports ran different batches, and would say nothing with a
    // single report.
    compared.cells = comparison(reports, reports.size() > 1 && compared.batches_differ.empty());
    compared.widths = column_widths(compared.cells);
    std::size_t start = 0;
    for (const std::size_t width : compared.widths) {
        compared.starts.push_back(start);
        // Two blanks part the columns: widths of 6, 9 and 8 give starts of 0, 8 and 19.
        start += width + 2;
    }
    return compared;
}

// Makes each processor a small report of its own, so that a lane can be charted like a whole
// report. I/O slices are left out, as they belong to no lane.
std::vector<report> lanes_of(const report& r)
{
    std::vector<report> lanes(r.processors.size());
    for (std::size_t cpu = 0; cpu < lanes.size(); ++cpu) {
        lanes[cpu].title = "CPU " + std::to_string(cpu);
        lanes[cpu].summary.makespan = r.summary.makespan;
        lanes[cpu].summary.processes = r.summary.processes;
        lanes[cpu].sliced = true;
    }
    for (const report_reader::sim_slice& s : r.slices) {
        if (s.kind == report_reader::slice_kind::io)
            continue;
        const std::int32_t id = s.kind == report_reader::slice_kind::run ? s.id : switch_to(s.id);
        // The arrival is looked up with the slice's own id, not with `id`, which for a switch
        // holds what switch_to made of it and is no index into the processes.
        const std::int32_t at = r.processes[static_cast<std::size_t>(s.id)].at;
        lanes[static_cast<std::size_t>(s.cpu)].runs.push_back({s.start, s.end, id, at});
    }
    // Each lane ends with its last slice, as a report's chart does.
    for (report& lane : lanes)
        lane.summary.makespan = lane.runs.empty() ? 0 : lane.runs.back().end;
    return lanes;
}

bool has_io(const report& r)
{
    return std::any_of(r.slices.begin(), r.slices.end(),
                       [](const report_reader::sim_slice& s) { return s.kind == report_reader::slice_kind::io; });
}

// The processes that do I/O, each once, in the order of their first I/O slice: slices of processes
// 2, 0 and 2 give rows 2 and 0.
std::vector<std::int32_t> io_rows(const report& r)
{
    std::vector<bool> seen(r.processes.size());
    std::vector<std::int32_t> rows;
    for (const report_reader::sim_slice& s : r.slices)
        if (s.kind == report_reader::slice_kind::io && !seen[static_cast<std::size_t>(s.id)]) {
            seen[static_cast<std::size_t>(s.id)] = true;
            rows.push_back(s.id);
        }
    return rows;
}

// All I/O together counts as one lane, however many processes do it: two processors with I/O make
// 3. A report that is not extended has a single lane.
std::size_t lanes_drawn(const report& r)
{
    return r.extended ? r.processors.size() + (has_io(r) ? 1 : 0) : 1;
}

std::string io_line(const report& r)
{
    // The I/O slices by process, each process's in the report's order: a
    // counting sort of their places, which holds a number a burst where a
    // text a burst would hold several times that.
    std::vector<std::size_t> first(r.processes.size() + 1, 0);
    std::size_t bursts = 0;
    for (const report_reader::sim_slice& s : r.slices)
        if (s.kind == report_reader::slice_kind::io) {
            ++first[static_cast<std::size_t>(s.id) + 1];
            ++bursts;
        }
    if (bursts == 0)
        return {};
    // The counts were stored one place up, so these running sums turn first[id] into the place
    // where that process's slices begin. For I/O slices of processes 1, 0 and 1, the counts 0, 1,
    // 2 become 0, 1, 3.
    for (std::size_t id = 1; id < first.size(); ++id)
        first[id] += first[id - 1];
    std::vector<std::size_t> order(bursts);
    // Each slice takes its process's next free place and moves it on by one, which keeps slices of
    // one process in report order. In the same example, where the slices are numbers 0, 1 and 2,
    // `order` becomes 1, 0, 2.
    for (std::size_t i = 0; i < r.slices.size(); ++i)
        if (r.slices[i].kind == report_reader::slice_kind::io)
            order[first[static_cast<std::size_t>(r.slices[i].id)]++] = i;
    std::string line = "I/O:";
    const char* between = " ";
    for (const std::size_t i : order) {
        const report_reader::sim_slice& s = r.slices[i];
        line += between;
        line += process_name(s.id);
        line += ' ';
        line += std::to_string(s.start);
        line += '-';
        line += std::to_string(s.end);
        between = ", ";
    }
    return line;
}

std::vector<figure_line> processor_lines(const report& r)
{
    std::vector<figure_line> lines;
    lines.push_back({"switching", integer(r.summary.switching)});
    for (std::size_t cpu = 0; cpu < r.processors.size(); ++cpu)
        lines.push_back(
            {"CPU " + std::to_string(cpu) + " utilisation", or_undefined(r.processors[cpu].utilisation, percent)});
    return lines;
}

chart_model model_of(std::span<const report> reports)
{
    chart_model model;
    model.end = shared_end(reports);
    for (const report& r : reports) {
        // The model keeps the address of the report, not a copy, so the reports behind the span
        // must outlive the model and stay where they are.
        model.charted.push_back({&r, summary_lines(r.summary)});
        if (r.extended) {
            std::vector<figure_line> more = processor_lines(r);
            model.charted.back().figures.insert(model.charted.back().figures.end(), more.begin(), more.end());
        }
    }
    // With fewer than two reports `compared` is left as it was made, so readers of the model must
    // allow for its absence.
    if (reports.size() > 1)
        model.compared = compared_of(reports);
    return model;
}

} // namespace gantt
