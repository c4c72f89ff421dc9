#include "report_reader/slices.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "message/message.h"
#include "report_format/report_format.h"
#include "report_format/simulation_format.h"
#include "report_reader/extended.h"
#include "report_reader/fields.h"

namespace report_reader {

namespace {

struct slice {
    std::int32_t id, start, end;
};

slice slice_of(const std::array<std::int32_t, report_format::slice_fields>& v)
{
    return {v[0], v[1], v[2]};
}

// The fields of a slice at `p`: the end of the last, or nothing.
const char* parse_slice_fields(const char* p, slice& into)
{
    std::array<std::int32_t, report_format::slice_fields> v{};
    const char* const end = fields::parse_fields(p, v);
    into = slice_of(v);
    return end;
}

// A slice of the longest, or the vectorised reader's window if larger.
constexpr std::size_t longest_slice =
    std::max(report_format::slice_fields * 12, fields::window<report_format::slice_fields>);

// Slices are kept to be drawn one by one while there are at most as many
// as the processes, or as a chart could label; past that, as busy
// stretches.
constexpr std::size_t least_slices_kept = 4096;

// A process while its slices are read: its record and what its slices
// have shown so far, all a slice is checked against, in one place, so that
// a slice of a process not seen for a while takes one fetch from memory.
struct process_state {
    process record;
    std::int32_t done = 0; // the time held, at most the burst
    std::int32_t last_end = 0;
    std::int64_t last_line = 0; // of its last slice; 0 before the first
};
static_assert(sizeof(process_state) == 32, "two to a cache line");

// What the slices before the next have shown of the whole schedule.
struct schedule_so_far {
    std::int32_t free_at = 0; // the end of the slice before
    std::int32_t holder = -1; // its process
    std::int32_t running = -1; // the last process that took time
    std::int64_t switches = 0; // context switches
    // The responses, from arrival to the first slice, as they come.
    std::int64_t response_total = 0;
    std::int32_t longest_response = -1; // a response is never negative
    std::int32_t longest_responder = -1; // the lowest id among equals
};

// The slices parsed ahead of their checks at most: a process's first use
// would wait on memory, as ids come in no order, so each is asked for as
// its slice is parsed and is there when the slice is checked.
constexpr std::size_t slices_ahead = 256;

// The reading of the section, a step a function: the header, each slice
// checked and kept, then each process checked. While the slices are read,
// each record lives in its process's state and the records' memory goes to
// the runs; the records are made again from the states at the end.
class slices_reader {
public:
    slices_reader(cursor& in, const table& rows, slices_kept kept, report& into)
        : in_(in),
          rows_(rows),
          every_slice_(kept == slices_kept::every),
          result_(into),
          processes_(into.processes.size())
    {
        for (std::size_t id = 0; id < processes_.size(); ++id)
            processes_[id] = {into.processes[id]};
        memory::large_vector<process>().swap(into.processes);
    }

    void read(const averages_line& averages)
    {
        result_.runs.reserve(std::max(processes_.size(), least_slices_kept));
        const bool exact = report_format::integer_totals_are_exact(rows_.tat_total);
        if (exact)
            check_averages(in_, averages, exact_sums(rows_), result_);
        if (!in_.next_line())
            message::fail({in_.here(), "the slices' header line is missing (end of input)"});
        if (!leniency::same(in_.line(), without_newline(report_format::slices_header))) {
            if (leniency::same(in_.line(), without_newline(simulation_format::slices_header))) {
                read_extended(averages, exact);
                return;
            }
            message::fail({in_.here(), quoted_line(in_.line(), "is not the slices' header line")});
        }
        in_.require_newline();
        read_each_slice();
        // Busy stretches take less room than the slices they were made
        // of: the rest goes back.
        if (!result_.each_process_shown)
            result_.runs = memory::large_vector<run>(result_.runs.begin(), result_.runs.end());
        check_each_process();
        result_.processes.resize(processes_.size());
        for (std::size_t id = 0; id < processes_.size(); ++id)
            result_.processes[id] = processes_[id].record;
        if (!exact)
            check_averages(in_, averages, sums_in_order(completion_order()), result_);
    }

private:
    // A batch's report extended by schedsim, its slices with their
    // processor and kind, read by the extended reader with the records
    // given back. Its averages are the integer totals' even past 2^53.
    void read_extended(const averages_line& averages, bool exact)
    {
        in_.require_newline();
        result_.processes.resize(processes_.size());
        for (std::size_t id = 0; id < processes_.size(); ++id)
            result_.processes[id] = processes_[id].record;
        if (!exact)
            check_averages(in_, averages, exact_sums(rows_), result_);
        read_extended_slices(in_, rows_, result_);
    }

    // The slices to the end of the input: as many whole lines as lie in
    // the buffer parsed at once, up to `slices_ahead`, each record asked
    // for as its slice is parsed, and then each slice checked; a line
    // the vectorised reader does not take, and the last few of the
    // buffer, one at a time.
    void read_each_slice()
    {
        std::array<slice, slices_ahead> parsed;
        // The loop's own: nothing after the slices needs it.
        schedule_so_far last;
        constexpr std::size_t count = report_format::slice_fields;
        line_source& lines = in_.lines();
        for (;;) {
            const std::int64_t first_line = lines.number() + 1;
            const std::string_view rest = in_.ahead(longest_slice);
            const char* p = rest.data();
            const char* const stop = rest.data() + rest.size();
            std::size_t parsed_count = 0;
            std::array<std::int32_t, count> v{};
            while (parsed_count < slices_ahead && static_cast<std::size_t>(stop - p) >= fields::window<count>) {
                const char* const end = fields::parse_line_vectorised(p, v);
                if (end == nullptr)
                    break;
                parsed[parsed_count++] = slice_of(v);
                if (static_cast<std::size_t>(v[0]) < processes_.size())
                    __builtin_prefetch(&processes_[static_cast<std::size_t>(v[0])]);
                p = end;
            }
            lines.take_lines(static_cast<std::size_t>(p - rest.data()), parsed_count);
            for (std::size_t i = 0; i < parsed_count; ++i)
                add(parsed[i], first_line + static_cast<std::int64_t>(i), last);
            if (parsed_count == slices_ahead)
                continue;
            slice s{};
            if (!next_slice(s))
                break;
            add(s, lines.number(), last);
        }
        figures& summary = result_.summary;
        summary.context_switches = last.switches;
        if (processes_.empty())
            return;
        summary.average_response = static_cast<double>(last.response_total) / static_cast<double>(processes_.size());
        summary.longest_response = last.longest_response;
        summary.longest_responder = last.longest_responder;
    }

    // The next slice into `s`, from the lines the vectorised loop leaves;
    // false at the end of the input.
    bool next_slice(slice& s)
    {
        const std::string_view rest = in_.ahead(longest_slice);
        const char* const end = parse_slice_fields(rest.data(), s);
        if (end != nullptr && *end == '\n') {
            in_.lines().take_line(static_cast<std::size_t>(end + 1 - rest.data()));
            return true;
        }
        if (!in_.next_line())
            return false;
        const std::string_view exact = in_.exact_line();
        if (parse_slice_fields(exact.data(), s) != exact.data() + exact.size())
            message::fail(
                {in_.here(), quoted_line(in_.line(), "is not a slice of three integers", report_format::slice_fields)});
        in_.require_newline();
        return true;
    }

    // A slice on line `line` checked against its process and the slice
    // before it, then tallied, counted and kept to be drawn.
    void add(const slice& s, std::int64_t line, schedule_so_far& last)
    {
        if (!fits(s, last)) [[unlikely]]
            refuse(s, line, last);
        process_state& state = processes_[static_cast<std::size_t>(s.id)];
        const process& p = state.record;
        if (state.last_line == 0)
            count_response(s.id, s.start - p.at, last);
        state.done += s.end - s.start;
        state.last_end = s.end;
        state.last_line = line;
        if (s.end > s.start) {
            if (last.running >= 0 && last.running != s.id)
                ++last.switches;
            last.running = s.id;
        }
        last.free_at = s.end;
        last.holder = s.id;
        keep({s.start, s.end, s.id, p.at});
    }

    // A process's response, counted at its first slice.
    static void count_response(std::int32_t id, std::int32_t response, schedule_so_far& last)
    {
        last.response_total += response;
        if (response > last.longest_response || (response == last.longest_response && id < last.longest_responder)) {
            last.longest_response = response;
            last.longest_responder = id;
        }
    }

    // Every check of `refuse` passes: among them, only a burst of 0 has a
    // slice of length 0, its one slice. A start before the processor is
    // free is refused, and it is never free before 0, so a negative time
    // needs no test of its own.
    bool fits(const slice& s, const schedule_so_far& last) const
    {
        if (static_cast<std::uint32_t>(s.id) >= processes_.size() || s.start < last.free_at || s.end < s.start)
            return false;
        // Neither difference can overflow now: 0 <= start <= end, and the
        // time held is at most the burst.
        const process_state& state = processes_[static_cast<std::size_t>(s.id)];
        const process& p = state.record;
        return s.start >= p.at && s.end <= p.et && s.end - s.start <= p.bt - state.done &&
            (s.end > s.start || (p.bt == 0 && state.last_line == 0));
    }

    // The first check a slice that does not fit fails, thrown.
    [[noreturn, gnu::cold, gnu::noinline]] void refuse(const slice& s, std::int64_t line,
                                                       const schedule_so_far& last) const
    {
        const std::string at = in_.at(line);
        const auto runs = [&] {
            return process_name(s.id) + " runs from " + std::to_string(s.start) + " to " + std::to_string(s.end);
        };
        if (s.id < 0 || static_cast<std::size_t>(s.id) >= processes_.size())
            message::fail({at, "a slice of " + process_name(s.id) + ", which is not in the table"});
        for (const auto& [name, value] : {std::pair{"slice start", s.start}, std::pair{"slice end", s.end}})
            if (value < 0)
                message::fail(
                    {at, process_name(s.id), std::string(name) + " " + std::to_string(value) + " is negative"});
        if (s.end < s.start)
            message::fail({at, runs() + ", which ends before it starts"});
        if (s.start < last.free_at)
            message::fail({at,
                           runs() + " while " + process_name(last.holder) + " holds the processor until " +
                               std::to_string(last.free_at)});
        const process_state& state = processes_[static_cast<std::size_t>(s.id)];
        const process& p = state.record;
        if (s.start < p.at)
            message::fail({at, runs() + " before it arrives at " + std::to_string(p.at)});
        if (s.end > p.et)
            message::fail({at, runs() + " past its completion time " + std::to_string(p.et)});
        if (s.end == s.start)
            message::fail({at,
                           runs() +
                               (p.bt > 0 ? ": a slice of length 0, which only a burst of 0 has"
                                         : ": a second slice of a burst of 0, which has one")});
        const std::int64_t done = std::int64_t{state.done} + (s.end - s.start);
        message::fail({at,
                       process_name(s.id) + "'s slices add up to " + std::to_string(done) +
                           " by this one, more than its burst time " + std::to_string(p.bt)});
    }

    // A slice kept as it is while the slices are few enough; past that,
    // the slices kept so far and every one after are merged into busy
    // stretches.
    void keep(const run& r)
    {
        memory::large_vector<run>& runs = result_.runs;
        if (result_.each_process_shown && runs.size() == runs.capacity() && !every_slice_) [[unlikely]]
            merge_into_busy_stretches();
        if (result_.each_process_shown) {
            runs.push_back(r);
            return;
        }
        if (r.end == r.start)
            return; // no busy time
        if (!runs.empty() && runs.back().end == r.start)
            runs.back().end = r.end;
        else
            runs.push_back({r.start, r.end, busy_stretch, 0});
    }

    void merge_into_busy_stretches()
    {
        memory::large_vector<run>& runs = result_.runs;
        result_.each_process_shown = false;
        std::size_t kept = 0;
        for (const run& r : runs) {
            if (r.end == r.start)
                continue;
            if (kept > 0 && runs[kept - 1].end == r.start)
                runs[kept - 1].end = r.end;
            else
                runs[kept++] = {r.start, r.end, busy_stretch, 0};
        }
        runs.resize(kept);
    }

    // At the end of the slices, each process has had its burst and ended
    // at its completion time.
    void check_each_process() const
    {
        for (std::size_t id = 0; id < processes_.size(); ++id) {
            const process_state& state = processes_[id];
            const process& p = state.record;
            if (state.last_line == 0 || state.done != p.bt || state.last_end != p.et) [[unlikely]]
                refuse_process(static_cast<std::int32_t>(id));
        }
    }

    // The first check of `check_each_process` that process `id` fails,
    // thrown.
    [[noreturn, gnu::cold, gnu::noinline]] void refuse_process(std::int32_t id) const
    {
        const process_state& state = processes_[static_cast<std::size_t>(id)];
        const process& p = state.record;
        const auto name = process_name(id);
        if (state.last_line == 0)
            message::fail({in_.at(rows_.row_line(id)), name + " has no slice"});
        if (state.done < p.bt)
            message::fail({in_.at(state.last_line),
                           name + "'s slices add up to " + std::to_string(state.done) + ", less than its burst time " +
                               std::to_string(p.bt)});
        message::fail({in_.at(state.last_line),
                       name + "'s last slice ends at " + std::to_string(state.last_end) +
                           ", not at its completion time " + std::to_string(p.et)});
    }

    // The processes in order of completion: the order of their last
    // slices, which the slices' lines give. Only sums past 2^53 need it.
    memory::large_vector<run> completion_order() const
    {
        memory::large_vector<run> order(processes_.size());
        for (std::size_t id = 0; id < processes_.size(); ++id) {
            const process& p = processes_[id].record;
            order[id] = {p.et - p.bt, p.et, static_cast<std::int32_t>(id), p.at};
        }
        std::sort(order.begin(), order.end(), [&](const run& a, const run& b) {
            return processes_[static_cast<std::size_t>(a.id)].last_line <
                processes_[static_cast<std::size_t>(b.id)].last_line;
        });
        return order;
    }

    cursor& in_;
    const table& rows_;
    const bool every_slice_; // no merging into busy stretches
    report& result_;
    // Each process's record and what its slices have shown, in id order.
    memory::large_vector<process_state> processes_;
};

} // namespace

void read_slices(cursor& in, const table& rows, const averages_line& averages, slices_kept kept, report& r)
{
    slices_reader(in, rows, kept, r).read(averages);
}

} // namespace report_reader
