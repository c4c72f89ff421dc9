/*
 * Reads the slices and processors of an extended report and refuses input that disagrees with the
 * rows already read; a separate function checks a job list's averages line. One reader object
 * makes a single pass: each slice is parsed, held to the sort order, then checked against its
 * process's row and its processor's past. Running totals build up per process and per processor.
 * Only when the slices end can shortfalls be judged, the processors' lines be compared with those
 * totals and the summary be filled in. Every fault goes to message::fail, and the code after each
 * check relies on that call not returning.
 */
#include "report_reader/extended.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "message/message.h"
#include "report_format/report_format.h"
#include "report_format/simulation_format.h"
#include "report_reader/fields.h"

namespace report_reader {

namespace {

std::string str(std::int64_t value)
{
    return std::to_string(value);
}

// Processors numbered past this are refused: their lanes are kept in
// memory before the processors' section says how many there are.
constexpr std::int32_t most_processors = 1 << 16;

// A slice line's fields: "ID START END CPU KIND", CPU "-" for I/O. False
// for a line of another shape.
bool parse_slice(std::string_view line, sim_slice& into)
{
    // The three integers are ID, START and END in the line's order. Every failure below returns
    // before `into` is assigned, so a refused line leaves it as it was.
    std::array<std::int32_t, 3> v{};
    const char* p = fields::parse_fields(line.data(), v);
    const char* const end = line.data() + line.size();
    if (p == nullptr || p == end || *p++ != report_format::field_separator)
        return false;
    // Stays -1 for a lone "-", which is how add() later tells a slice without a processor. "-5" is
    // not followed by a tab after its '-', so it goes to parse_field and is refused as negative.
    std::int32_t cpu = -1;
    if (p < end && *p == '-' && p + 1 < end && p[1] == report_format::field_separator)
        ++p;
    else if (!fields::parse_field(p, cpu) || cpu < 0)
        return false;
    if (p == end || *p++ != report_format::field_separator)
        return false;
    // The kind is all that is left of the line, so an extra field or a trailing space makes it
    // match no word.
    const std::string_view kind(p, static_cast<std::size_t>(end - p));
    slice_kind k{};
    if (kind == simulation_format::run_kind)
        k = slice_kind::run;
    else if (kind == simulation_format::switch_kind)
        k = slice_kind::switching;
    else if (kind == simulation_format::io_kind)
        k = slice_kind::io;
    else
        return false;
    // The line gives the ID first, but the slice takes start and end first: "4 TAB 3 TAB 5"
    // becomes start 3, end 5, id 4.
    into = {v[1], v[2], v[0], cpu, k};
    return true;
}

// The order of the slices: by end, then start, the processors' (by
// processor) before the I/O bursts (by id).
auto order_key(const sim_slice& s)
{
    // False sorts before true, which puts processors first. A run from 3 to 5 on CPU 1 has the key
    // (5, 3, false, 1) and goes before P0's I/O over the same time, (5, 3, true, 0).
    const bool io = s.kind == slice_kind::io;
    return std::tuple{s.end, s.start, io, io ? s.id : s.cpu};
}

// Verb phrases that described() sets between a process's name and its times.
const char* kind_word(slice_kind k)
{
    return k == slice_kind::run ? "runs" : k == slice_kind::switching ? "is switched to" : "does I/O";
}

// A processor while the slices are read.
struct lane {
    // The end of the latest slice here; the next one may start at this time but not before it.
    std::int32_t free_at = 0;
    std::int32_t holder = -1; // of the slice before
    // Set by runs longer than 0 only, and -1 until the first, so that a switch or a burst of 0
    // does not count as a change of process.
    std::int32_t running = -1; // the last process that ran on it
    std::int64_t busy = 0;
    std::int64_t switching = 0;
    std::int64_t switch_line = 0; // of the slice before, when it is a switch
};

// A process while the slices are read.
struct process_state {
    std::int64_t ran = 0;
    std::int64_t io = 0;
    std::int32_t last_end = 0;
    std::int64_t last_line = 0; // of its last slice; 0 before the first
    // Kept apart from `ran`, which stays 0 for a burst of 0 even after its one slice.
    bool has_run = false;
    // -1 matches no completion time, as a checked time is never negative.
    std::int64_t last_run_end = -1;
};

// Good for one report: the totals start empty and read() is called once. It holds references, so
// the cursor, the table and the report must outlive it, and the report's processes must be filled
// in before construction because they fix how many states there are.
class extended_reader {
public:
    extended_reader(cursor& in, const table& rows, report& into)
        : in_(in), rows_(rows), result_(into), processes_(into.processes.size())
    {
    }

    // The order matters: the processes and processors are judged on totals that are complete only
    // after the last slice, and the summary adds up the processor entries that read_processors()
    // makes.
    void read()
    {
        result_.extended = true;
        read_each_slice();
        check_each_process();
        read_processors();
        work_out_figures();
    }

private:
    // Takes slices until the processors' title, which it leaves as the cursor's line for
    // read_processors(). Reaching the end of the input first is a fault, even after good slices.
    void read_each_slice()
    {
        slices_from_ = in_.lines().taken();
        sim_slice before{};
        // 0 stands for no slice yet, so the first one is not compared with the empty `before`.
        std::int64_t before_line = 0;
        for (;;) {
            if (!in_.next_line())
                message::fail({in_.here(), "the processors' section is missing (end of input)"});
            if (leniency::same(in_.line(), without_newline(simulation_format::processors_title)))
                return;
            const std::string_view exact = in_.exact_line();
            sim_slice s{};
            if (!parse_slice(exact, s))
                message::fail({in_.here(), quoted_line(in_.line(), "is not a slice \"ID START END CPU KIND\"")});
            in_.require_newline();
            // Equal keys pass, since several bursts of 0 can complete on one processor at the same
            // instant. Real overlaps are left to add().
            if (before_line > 0 && order_key(s) < order_key(before))
                message::fail({in_.here(),
                               "this slice comes before the one on line " + str(before_line) +
                                   " in the slices' order (by end, then start, processors before I/O)"});
            add(s);
            before = s;
            before_line = in_.lines().number();
        }
    }

    // "P1 runs from 3 to 5 on CPU 0": slice `s` in a message. Only a fault
    // builds it: a slice read well takes no text.
    static std::string described(const sim_slice& s)
    {
        return process_name(s.id) + " " + kind_word(s.kind) + " from " + str(s.start) + " to " + str(s.end) +
            (s.kind == slice_kind::io ? "" : " on CPU " + str(s.cpu));
    }

    // Checks one slice and adds it to the totals. The id comes first because it indexes the
    // processes, and the signs and the order of the times come before any length is worked out.
    void add(const sim_slice& s)
    {
        if (s.id < 0 || static_cast<std::size_t>(s.id) >= processes_.size())
            message::fail({in_.here(), "a slice of " + process_name(s.id) + ", which is not in the table"});
        for (const auto& [name, value] : {std::pair{"slice start", s.start}, std::pair{"slice end", s.end}})
            if (value < 0)
                message::fail({in_.here(), process_name(s.id), std::string(name) + " " + str(value) + " is negative"});
        if (s.end < s.start)
            message::fail({in_.here(), described(s) + ", which ends before it starts"});
        // Both sides must agree: I/O with a processor is refused, and so is a run or a switch with
        // "-".
        if ((s.kind == slice_kind::io) != (s.cpu < 0))
            message::fail(
                {in_.here(),
                 described(s) + (s.cpu < 0 ? ": only I/O has no processor" : ": I/O has no processor, CPU -")});
        // Must come before add_io(), which indexes the I/O figures that go with a job list.
        if (s.kind == slice_kind::io && !result_.jobs)
            message::fail({in_.here(), described(s) + ", but a batch's processes do no I/O"});
        // The lanes grow to the highest number seen, so this bounds their memory: CPU 65535 is the
        // last one taken, and a slip such as CPU 2000000000 stops here.
        if (s.cpu >= most_processors)
            message::fail({in_.here(), described(s) + ": more than " + str(most_processors) + " processors"});
        const process& p = result_.processes[static_cast<std::size_t>(s.id)];
        process_state& state = processes_[static_cast<std::size_t>(s.id)];
        if (s.start < p.at)
            message::fail({in_.here(), described(s) + " before it arrives at " + str(p.at)});
        if (s.end > p.et)
            message::fail({in_.here(), described(s) + " past its completion time " + str(p.et)});
        // Looking at the latest slice is enough, because slices arrive sorted by end and so its
        // end is the greatest so far. A slice may start exactly when that one ends.
        if (state.last_line > 0 && s.start < state.last_end)
            message::fail({in_.here(),
                           described(s) + " while its slice on line " + str(state.last_line) + " lasts until " +
                               str(state.last_end)});
        // Cannot overflow: both times are at least 0 and the end is not before the start.
        const std::int32_t length = s.end - s.start;
        // Both calls must see the state as it was before this slice: the test for a second slice
        // of a burst of 0 reads `has_run`, which is set only below.
        if (s.kind == slice_kind::io)
            add_io(s, state);
        else
            add_on_processor(s, state);
        if (s.kind == slice_kind::run) {
            // The response runs from arrival to the start of the first run, so a switch before
            // that run lengthens it: arriving at 2, switched to from 4 to 5 and run from 5 gives
            // 3.
            if (!state.has_run)
                count_response(s.id, s.start - p.at);
            state.has_run = true;
            state.ran += length;
            state.last_run_end = s.end;
        }
        state.last_end = s.end;
        state.last_line = in_.lines().number();
        // Room is made only when the vector is full, with the input read since the slices began
        // given to grow_by_input() as its measure.
        if (result_.slices.size() == result_.slices.capacity()) [[unlikely]]
            grow_by_input(result_.slices, in_.lines(), slices_from_);
        result_.slices.push_back(s);
        // Switches and I/O are kept among the slices alone; `runs` holds the runs, each with its
        // process's arrival.
        if (s.kind != slice_kind::run)
            return;
        if (result_.runs.size() == result_.runs.capacity()) [[unlikely]]
            grow_by_input(result_.runs, in_.lines(), slices_from_);
        result_.runs.push_back({s.start, s.end, s.id, p.at});
    }

    // Refuses an excess at the slice that causes it; too little I/O shows only at the end, in
    // check_each_process().
    void add_io(const sim_slice& s, process_state& state)
    {
        const std::int32_t io = result_.io[static_cast<std::size_t>(s.id)].io;
        if (s.end == s.start)
            message::fail({in_.here(), described(s) + ": an I/O burst of length 0"});
        state.io += s.end - s.start;
        if (state.io > io)
            message::fail({in_.here(),
                           process_name(s.id) + "'s I/O adds up to " + str(state.io) +
                               " by this slice, more than its I/O time " + str(io)});
    }

    // Checks a run or a switch against what its processor did before, then updates the lane. The
    // lane's old end, holder and pending switch are all needed by the checks, so they are replaced
    // only after them.
    void add_on_processor(const sim_slice& s, process_state& state)
    {
        // Processors appear in any order, so a first slice on CPU 3 makes lanes 0 to 3. Those
        // skipped stay idle, with 0 as their line. Both vectors must keep the same size.
        if (static_cast<std::size_t>(s.cpu) >= lanes_.size()) {
            lanes_.resize(static_cast<std::size_t>(s.cpu) + 1);
            lane_lines_.resize(lanes_.size());
        }
        lane& l = lanes_[static_cast<std::size_t>(s.cpu)];
        if (s.start < l.free_at)
            message::fail(
                {in_.here(), described(s) + " while " + process_name(l.holder) + " holds it until " + str(l.free_at)});
        // A switch is not interrupted: as it ends its process runs, or is
        // preempted at once for a switch to another.
        if (l.switch_line > 0 && (s.start != l.free_at || (s.kind == slice_kind::run) != (s.id == l.holder)))
            message::fail({in_.here(),
                           described(s) + ", where " + process_name(l.holder) +
                               "'s run, or a switch to another, should follow its switch on line " +
                               str(l.switch_line)});
        // Replaced only after the test above has used the old value. A switch leaves its line here
        // as a debt that the next slice on this processor settles; check_each_process() finds any
        // left over.
        l.switch_line = s.kind == slice_kind::switching ? in_.lines().number() : 0;
        const process& p = result_.processes[static_cast<std::size_t>(s.id)];
        const std::int32_t length = s.end - s.start;
        if (s.kind == slice_kind::switching) {
            if (length == 0)
                message::fail({in_.here(), described(s) + ": a switch of length 0"});
            // A burst of 0 completes the instant it is taken, with no switch.
            if (p.bt == 0)
                message::fail({in_.here(), described(s) + ": a switch to a burst of 0, which takes none"});
            l.switching += length;
        } else {
            // A length of 0 is accepted once, as the single slice of a burst of 0. A longer slice
            // of such a burst is caught by the sum below.
            if (length == 0 && (p.bt > 0 || state.has_run))
                message::fail({in_.here(),
                               described(s) +
                                   (p.bt > 0 ? ": a slice of length 0, which only a burst of 0 has"
                                             : ": a second slice of a burst of 0, which has one")});
            // Tested before the length is added, with `ran` still holding the earlier slices: 6
            // run so far and 3 more against a burst of 8 is refused as 9.
            if (state.ran + length > p.bt)
                message::fail({in_.here(),
                               process_name(s.id) + "'s slices add up to " + str(state.ran + length) +
                                   " by this one, more than its burst time " + str(p.bt)});
            l.busy += length;
            if (length > 0) {
                // Counts changes of process, not switch slices, so it works where switching costs
                // nothing. P1, P2, P2, P1 on one processor counts 2: the first run and a resumed
                // process add nothing.
                if (l.running >= 0 && l.running != s.id)
                    ++switches_;
                l.running = s.id;
            }
        }
        l.free_at = s.end;
        l.holder = s.id;
        // Kept so that read_processors() can point at the first slice on a processor its section
        // leaves out.
        if (lane_lines_[static_cast<std::size_t>(s.cpu)] == 0)
            lane_lines_[static_cast<std::size_t>(s.cpu)] = in_.lines().number();
    }

    // Called once a process, at its first run. A tie goes to the lower id whatever the order of
    // the slices: P3 and then P1, both with 4, leaves P1.
    void count_response(std::int32_t id, std::int32_t response)
    {
        response_total_ += response;
        if (response > longest_response_ || (response == longest_response_ && id < longest_responder_)) {
            longest_response_ = response;
            longest_responder_ = id;
        }
    }

    // Each switch was followed by its run; each process had its burst and
    // its I/O, and ended at its completion time with a run.
    void check_each_process() const
    {
        // A switch still pending here was the last slice on its processor.
        for (std::size_t cpu = 0; cpu < lanes_.size(); ++cpu)
            if (lanes_[cpu].switch_line > 0)
                message::fail({in_.at(lanes_[cpu].switch_line),
                               "the switch to " + process_name(lanes_[cpu].holder) + " on CPU " +
                                   str(static_cast<std::int64_t>(cpu)) + " is followed by nothing"});
        for (std::size_t id = 0; id < processes_.size(); ++id) {
            const process_state& state = processes_[id];
            const process& p = result_.processes[id];
            const auto name = process_name(static_cast<std::int32_t>(id));
            // A burst of 0 needs its slice too, which is why this does not test `ran`. With no
            // slice line to name, the fault points at the row in the table.
            if (!state.has_run)
                message::fail({in_.at(rows_.row_line(static_cast<std::int32_t>(id))), name + " has no slice"});
            const std::string last = in_.at(state.last_line);
            // add_on_processor() has already refused any excess, so a total that is not short is
            // exact; the same goes for the I/O below.
            if (state.ran < p.bt)
                message::fail(
                    {last, name + "'s slices add up to " + str(state.ran) + ", less than its burst time " + str(p.bt)});
            if (result_.jobs && state.io < result_.io[id].io)
                message::fail({last,
                               name + "'s I/O adds up to " + str(state.io) + ", less than its I/O time " +
                                   str(result_.io[id].io)});
            // Both ends must equal the completion time. Since I/O and switches are longer than 0
            // and start no earlier than the slice before ended, one that came after the last run
            // would push `last_end` past that run's end.
            if (state.last_run_end != p.et || state.last_end != p.et)
                message::fail({last,
                               name + "'s last slice ends at " + str(state.last_end) +
                                   (state.last_run_end == state.last_end ? "" : " with I/O") +
                                   ", not with a run at its completion time " + str(p.et)});
        }
    }

    // The processors' section, its title the cursor's line: a line a
    // processor, numbered from 0, each as its slices add up, to the end of
    // the input.
    void read_processors()
    {
        // read_each_slice() stopped at the title without checking its newline.
        in_.require_newline();
        if (!in_.next_line())
            message::fail({in_.here(), "the processors' header line is missing (end of input)"});
        if (!leniency::same(in_.line(), without_newline(simulation_format::processors_header)))
            message::fail({in_.here(), quoted_line(in_.line(), "is not the processors' header line")});
        in_.require_newline();
        const std::int64_t makespan = result_.summary.makespan;
        while (in_.next_line()) {
            const std::string_view exact = in_.exact_line();
            std::array<std::int32_t, 4> v{};
            // The fourth field must end exactly where the line does, so anything after it is
            // refused.
            if (fields::parse_fields(exact.data(), v) != exact.data() + exact.size())
                message::fail({in_.here(), quoted_line(in_.line(), "is not a processor's line of four integers", 4)});
            in_.require_newline();
            // The lines accepted so far give the number this one must carry.
            const std::size_t cpu = result_.processors.size();
            if (v[0] != static_cast<std::int64_t>(cpu))
                message::fail({in_.here(),
                               "the line of CPU " + str(v[0]) + " where CPU " + str(static_cast<std::int64_t>(cpu)) +
                                   "'s should be (processors come in order from 0)"});
            // A processor that had no slice may still be listed; an empty lane makes it idle for
            // the whole time.
            const lane l = cpu < lanes_.size() ? lanes_[cpu] : lane{};
            // With a last completion at 20, 12 busy and 3 switching leave 5 idle.
            const std::int64_t idle = makespan - l.busy - l.switching;
            const std::array<std::tuple<const char*, std::int64_t, std::int32_t>, 3> times{
                {{"busy", l.busy, v[1]}, {"switching", l.switching, v[2]}, {"idle", idle, v[3]}}};
            for (const auto& [name, right, given] : times)
                if (given != right)
                    message::fail({in_.here(),
                                   "CPU " + str(v[0]) + " is " + name + " for " + str(given) +
                                       ", where its slices say " + str(right)});
            // The utilisation is left empty for work_out_figures(), which fills it only if the
            // makespan is not 0.
            result_.processors.push_back({l.busy, l.switching, idle, std::nullopt});
        }
        if (result_.processors.empty())
            message::fail({in_.here(), "the processors' section lists no processor"});
        if (lanes_.size() > result_.processors.size()) {
            const std::size_t cpu = result_.processors.size();
            const std::size_t first = std::find_if(lane_lines_.begin() + static_cast<std::ptrdiff_t>(cpu),
                                                   lane_lines_.end(), [](std::int64_t line) { return line > 0; }) -
                lane_lines_.begin();
            message::fail({in_.at(lane_lines_[first]),
                           "a slice on CPU " + str(static_cast<std::int64_t>(first)) +
                               ", which the processors' section does not list"});
        }
    }

    // The figures a processor, and those of the whole that the processors
    // change: idle and utilisation over all of them, the switching apart.
    void work_out_figures()
    {
        figures& summary = result_.summary;
        const std::int64_t makespan = summary.makespan;
        // Both sums start afresh, replacing whatever the summary held for them.
        summary.idle = 0;
        summary.switching = 0;
        for (processor_time& p : result_.processors) {
            summary.idle += p.idle;
            summary.switching += p.switching;
            if (makespan > 0)
                p.utilisation = 100.0 * static_cast<double>(p.busy) / static_cast<double>(makespan);
        }
        // The time all processors had together: a makespan of 10 on 2 processors is 20, so 15 busy
        // gives 75 percent.
        const auto all = static_cast<double>(makespan) * static_cast<double>(result_.processors.size());
        if (makespan > 0)
            summary.utilisation = 100.0 * static_cast<double>(summary.busy) / all;
        summary.context_switches = switches_;
        // Without processes there is no average to divide out, and the -1 starting values must not
        // reach the summary.
        if (processes_.empty())
            return;
        summary.average_response = static_cast<double>(response_total_) / static_cast<double>(processes_.size());
        summary.longest_response = longest_response_;
        summary.longest_responder = longest_responder_;
    }

    cursor& in_;
    const table& rows_;
    report& result_;
    // Indexed by process id, one for each row.
    std::vector<process_state> processes_;
    // Indexed by processor number, up to the highest that a slice has named.
    std::vector<lane> lanes_;
    std::vector<std::int64_t> lane_lines_; // each lane's first slice's line
    std::uint64_t slices_from_ = 0; // the input's bytes before the first slice
    std::int64_t switches_ = 0;
    std::int64_t response_total_ = 0;
    // Below any real response, so that a first response of 0 is still recorded with its process.
    std::int32_t longest_response_ = -1;
    std::int32_t longest_responder_ = -1;
};

} // namespace

// Works the averages out from the rows, writes them as the report would and compares text with
// text, so no number is parsed and rounding cannot cause a mismatch. It indexes the I/O figures by
// process, so it is for job lists only.
void check_job_averages(const cursor& in, const averages_line& averages, report& r)
{
    double tat = 0;
    double wt = 0;
    double iow = 0;
    for (std::size_t id = 0; id < r.processes.size(); ++id) {
        tat += r.processes[id].tat();
        wt += waiting_time(r, id);
        iow += r.io[id].iow;
    }
    const auto count = static_cast<double>(r.processes.size());
    const std::array<std::string, 3> each{report_format::number_text(tat / count),
                                          report_format::number_text(wt / count),
                                          report_format::number_text(iow / count)};
    // The prefix ends in six tabs, which puts the first average in the seventh column, TAT.
    std::string expected(simulation_format::job_averages_prefix);
    expected += each[0] + "\t" + each[1] + "\t" + each[2];
    if (!leniency::same(averages.text, expected))
        message::fail({in.at(averages.line),
                       quoted_line(averages.text,
                                   "does not match the rows, whose averages are " + each[0] + ", " + each[1] + " and " +
                                       each[2])});
    // Tested after the text, so a line cut short in the middle of a number is reported as not
    // matching the rows.
    if (averages.unended)
        message::fail({in.at(averages.line), quoted_line(averages.text, "ends the input without its newline")});
    // With no rows the divisions above were by 0, so their results are kept out of the summary.
    // Otherwise it gets the averages at full precision, not as rounded for the text; that of IOW
    // is only checked.
    if (!r.processes.empty()) {
        r.summary.average_turnaround = tat / count;
        r.summary.average_waiting = wt / count;
    }
}

// The table must already have filled `r` with its processes and makespan, and a job list's I/O
// times, since the slices are checked against them.
void read_extended_slices(cursor& in, const table& rows, report& r)
{
    extended_reader(in, rows, r).read();
}

} // namespace report_reader
