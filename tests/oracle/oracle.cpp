/*
 * Works out the expected reports in two ways. fcfs_run and sjf_run fill in a sorted table and hand
 * it with its sums to report; unit_run has round_robin or best_first build a unit_schedule, one
 * time unit after another, which unit_report turns into text. Both ways add TAT and WT as doubles
 * in order of completion, since rounding can depend on that order, but print the rows by id. A
 * completion time past 2147483647 gives the prompt, an error and status 1 in place of a report.
 */
#include "tests/oracle/oracle.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <tuple>

namespace oracle {

namespace {

// A row of the table, as the loops fill it in.
struct proc {
    std::int32_t id;
    std::int32_t at;
    std::int32_t bt;
    std::int32_t et;
    std::int32_t tat;
    std::int32_t wt;
};

// The id is the position in the batch, kept so that the rows can be put back in input order after
// sorting. `et` is each row's starting value: sjf_run passes -1 and reads it as "not finished
// yet".
std::vector<proc> read_table(std::span<const arrival> batch, std::int32_t et)
{
    std::vector<proc> table;
    for (std::size_t i = 0; i < batch.size(); ++i)
        table.push_back({static_cast<std::int32_t>(i), batch[i].at, batch[i].bt, et, 0, 0});
    return table;
}

// The orders the loops take the table in, each stable: equal keys keep
// input order.
bool by_id(const proc& a, const proc& b)
{
    return a.id < b.id;
}
bool by_arrival(const proc& a, const proc& b)
{
    return a.at < b.at;
}
bool by_burst(const proc& a, const proc& b)
{
    return a.bt < b.bt;
}

void stable_sort(std::vector<proc>& table, bool (*before)(const proc&, const proc&))
{
    std::stable_sort(table.begin(), table.end(), before);
}

const std::string dialogue = "Number of processes: Arrival time and Burst time:\n";

// The loops keep the clock in 64 bits so that they can tell when the
// programs must give up.
bool too_late(std::int64_t et)
{
    return et > 2147483647;
}

// The output is the prompt alone: rows are printed only once the whole batch has been scheduled,
// so none can precede the error.
outcome overflow(const proc& p)
{
    return {dialogue, "process " + std::to_string(p.id) + ": completion time exceeds 2147483647", 1};
}

// The table is taken by value because it is sorted again here. The sums come from the caller,
// which added them in order of completion; adding them here by id could round differently. An
// empty table divides 0.0 by 0, so its averages print as NaN.
outcome report(std::vector<proc> table, double tat_sum, double wt_sum)
{
    std::string text = dialogue + "ID\tAT\tBT\tET\tTAT\tWT\n";
    stable_sort(table, by_id);
    char line[256];
    for (const proc& p : table) {
        std::snprintf(line, sizeof line, "%d\t%d\t%d\t%d\t%d\t%d\n", p.id, p.at, p.bt, p.et, p.tat, p.wt);
        text += line;
    }
    const auto count = static_cast<double>(table.size());
    std::snprintf(line, sizeof line, "avg:\t\t\t\t%lg\t%lg\n", tat_sum / count, wt_sum / count);
    return {text + line, "", 0};
}

} // namespace

std::string batch_text(std::span<const arrival> batch)
{
    std::string text = std::to_string(batch.size()) + "\n";
    for (const arrival& a : batch)
        text += std::to_string(a.at) + " " + std::to_string(a.bt) + "\n";
    return text;
}

outcome fcfs_run(std::span<const arrival> batch)
{
    std::vector<proc> table = read_table(batch, 0);
    stable_sort(table, by_arrival);
    std::int64_t clock = 0;
    double tat_sum = 0.0;
    double wt_sum = 0.0;
    for (proc& p : table) {
        // A process starts at its arrival or when the one before it ends, whichever is later. For
        // the pairs (0, 3) and (5, 2) the ends are 3 and max(3, 5) + 2 = 7. The sum is made in 64
        // bits and checked before it is narrowed.
        const std::int64_t et = std::max<std::int64_t>(clock, p.at) + p.bt;
        if (too_late(et))
            return overflow(p);
        p.et = static_cast<std::int32_t>(et);
        clock = p.et;
        p.tat = p.et - p.at;
        p.wt = p.tat - p.bt;
        tat_sum += p.tat;
        wt_sum += p.wt;
    }
    return report(table, tat_sum, wt_sum);
}

outcome sjf_run(std::span<const arrival> batch)
{
    std::vector<proc> table = read_table(batch, -1);
    stable_sort(table, by_burst);
    const int count = static_cast<int>(table.size());
    std::int64_t clock = 0;
    int finished = 0;
    double tat_sum = 0.0;
    double wt_sum = 0.0;
    // Each pass finishes at most one process, the shortest that has arrived, then starts again
    // from the front of the table, since a shorter one may have arrived meanwhile.
    while (finished < count) {
        std::int64_t earliest = 2147483647;
        for (proc& p : table) {
            if (p.et == -1)
                earliest = std::min<std::int64_t>(earliest, p.at);
            if (p.et == -1 && p.at <= clock) {
                ++finished;
                const std::int64_t et = std::max<std::int64_t>(clock, p.at) + p.bt;
                if (too_late(et))
                    return overflow(p);
                p.et = static_cast<std::int32_t>(et);
                clock = p.et;
                p.tat = p.et - p.at;
                p.wt = p.tat - p.bt;
                tat_sum += p.tat;
                wt_sum += p.wt;
                break;
            }
        }
        // This moves the clock only when nothing was ready: `earliest` is then the next arrival.
        // After a run it has no effect, as `earliest` is no later than the arrival of the process
        // just run. With (4, 1) and (2, 6) the clock goes from 0 to 2, the second process ends at
        // 8 and the first at 9.
        clock = std::max(clock, earliest);
    }
    return report(table, tat_sum, wt_sum);
}

} // namespace oracle

namespace oracle {

namespace {

// The report of a schedule: rows in id order, the averages of the sums
// added in order of completion, and the slices.
struct unit_schedule {
    // Indexed by id; -1 until the process completes, which is how the loops tell who is still to
    // be run.
    std::vector<std::int64_t> et;
    std::vector<std::size_t> completion_order;
    struct slice {
        std::size_t id;
        std::int64_t start;
        std::int64_t end;
    };
    std::vector<slice> slices; // a unit each, or a zero burst's instant

    void ran(std::size_t id, std::int64_t start, std::int64_t end) { slices.push_back({id, start, end}); }
    void completed(std::size_t id, std::int64_t at)
    {
        et[id] = at;
        completion_order.push_back(id);
    }
};

// The limit is checked once the schedule is complete, in order of completion, so the error names
// the first process to finish past it, not the one with the lowest id.
outcome unit_report(std::span<const job> batch, const rule& r, const unit_schedule& s)
{
    const std::string dialogue = r.with_priorities() ? "Number of processes: Arrival time, Burst time and Priority:\n"
                                                     : "Number of processes: Arrival time and Burst time:\n";
    for (const std::size_t id : s.completion_order)
        if (s.et[id] > 2147483647)
            return {dialogue, "process " + std::to_string(id) + ": completion time exceeds 2147483647", 1};
    std::string text = dialogue + (r.with_priorities() ? "ID\tAT\tBT\tPR\tET\tTAT\tWT\n" : "ID\tAT\tBT\tET\tTAT\tWT\n");
    for (std::size_t id = 0; id < batch.size(); ++id) {
        const job& j = batch[id];
        const std::int64_t et = s.et[id];
        text += std::to_string(id) + "\t" + std::to_string(j.at) + "\t" + std::to_string(j.bt) + "\t";
        if (r.with_priorities())
            text += std::to_string(j.pr) + "\t";
        text += std::to_string(et) + "\t" + std::to_string(et - j.at) + "\t" + std::to_string(et - j.at - j.bt) + "\n";
    }
    double tat = 0.0;
    double wt = 0.0;
    // The same order of addition as in the table loops, which the last printed digit of an average
    // may depend on.
    for (const std::size_t id : s.completion_order) {
        tat += static_cast<double>(s.et[id] - batch[id].at);
        wt += static_cast<double>(s.et[id] - batch[id].at - batch[id].bt);
    }
    char line[256];
    const auto count = static_cast<double>(batch.size());
    std::snprintf(line, sizeof line, "%s%lg\t%lg\n", r.with_priorities() ? "avg:\t\t\t\t\t" : "avg:\t\t\t\t",
                  tat / count, wt / count);
    text += line;
    if (!r.with_slices())
        return {text, "", 0};
    text += "slices:\nID\tSTART\tEND\n";
    // Units of one process one after another are one slice.
    std::vector<unit_schedule::slice> joined;
    // The units (0, 0, 1), (0, 1, 2) and (1, 2, 3) become the slices 0 from 0 to 2 and 1 from 2 to
    // 3. A round robin process that gets a new quantum at once stays in one slice. A piece of
    // length 0 is never joined, so a zero burst keeps its own line.
    for (const unit_schedule::slice& piece : s.slices) {
        if (!joined.empty() && joined.back().id == piece.id && joined.back().end == piece.start &&
            piece.end > piece.start && joined.back().end > joined.back().start)
            joined.back().end = piece.end;
        else
            joined.push_back(piece);
    }
    for (const unit_schedule::slice& piece : joined)
        text += std::to_string(piece.id) + "\t" + std::to_string(piece.start) + "\t" + std::to_string(piece.end) + "\n";
    return {text, "", 0};
}

// The earliest arrival of a process not yet finished that is after `now`;
// -1 when there is none.
std::int64_t next_arrival(std::span<const job> batch, const unit_schedule& s, std::int64_t now)
{
    std::int64_t next = -1;
    for (std::size_t id = 0; id < batch.size(); ++id)
        if (s.et[id] < 0 && batch[id].at > now && (next < 0 || batch[id].at < next))
            next = batch[id].at;
    return next;
}

// srtf and priority: at every instant the best ready process gets the
// processor, by remaining time or by priority; the one that ran the unit
// before keeps it on a tie (and without preemption, until it finishes);
// otherwise the lower id.
unit_schedule best_first(std::span<const job> batch, const rule& r)
{
    const std::size_t n = batch.size();
    unit_schedule s{std::vector<std::int64_t>(n, -1), {}, {}};
    std::vector<std::int64_t> remaining(n);
    for (std::size_t id = 0; id < n; ++id)
        remaining[id] = batch[id].bt;
    const bool by_priority = r.which == rule::policy::priority;
    const bool preemptive = !by_priority || r.preemptive;
    std::int64_t t = 0;
    std::size_t done = 0;
    long last = -1; // ran the unit before t, and has not finished
    while (done < n) {
        long best = -1;
        // The smaller tuple wins. If processes 0 and 1 both rank 2 and 1 ran last, (2, 0, 1) is
        // less than (2, 1, 0), so 1 keeps the processor despite its higher id.
        const auto key = [&](std::size_t id) {
            const std::int64_t rank = by_priority ? batch[id].pr : remaining[id];
            return std::tuple(rank, static_cast<long>(id) == last ? 0 : 1, id);
        };
        for (std::size_t id = 0; id < n; ++id)
            if (s.et[id] < 0 && batch[id].at <= t && (best < 0 || key(id) < key(static_cast<std::size_t>(best))))
                best = static_cast<long>(id);
        // Without preemption the comparison counts only when the processor is free; `last` is
        // reset on completion to allow that.
        if (!preemptive && last >= 0)
            best = last;
        // Nobody is ready, so each unfinished process arrives after t. As done < n there is at
        // least one, and next_arrival cannot give -1 here.
        if (best < 0) {
            t = next_arrival(batch, s, t);
            last = -1;
            continue;
        }
        const auto id = static_cast<std::size_t>(best);
        // A zero burst completes without moving the clock, and the choice is made again at the
        // same t. `last` is left alone, so a process that ran up to t still wins its ties.
        if (remaining[id] == 0) {
            s.ran(id, t, t);
            s.completed(id, t);
            ++done;
            continue;
        }
        s.ran(id, t, t + 1);
        --remaining[id];
        ++t;
        last = best;
        if (remaining[id] == 0) {
            s.completed(id, t);
            ++done;
            last = -1;
        }
    }
    return s;
}

// Round robin: a queue; at every instant the arrivals join it, and the
// process whose quantum has just run out joins behind them (or, preempted
// first, ahead of them); a process that finishes leaves the processor at
// once; a free processor takes the head of the queue.
unit_schedule round_robin(std::span<const job> batch, const rule& r)
{
    const std::size_t n = batch.size();
    unit_schedule s{std::vector<std::int64_t>(n, -1), {}, {}};
    std::vector<std::int64_t> remaining(n);
    for (std::size_t id = 0; id < n; ++id)
        remaining[id] = batch[id].bt;
    std::deque<std::size_t> queue;
    long running = -1;
    std::int64_t used = 0; // of its quantum
    std::int64_t t = 0;
    std::size_t done = 0;
    while (done < n) {
        // Arrivals are matched by equality, which needs t to stop at every arrival and never twice
        // at one instant. It does: each turn of the loop adds one unit or jumps to the next
        // arrival, unless all are done.
        std::vector<std::size_t> arriving;
        for (std::size_t id = 0; id < n; ++id)
            if (batch[id].at == t)
                arriving.push_back(id);
        // The quantum is judged at the start of the next turn, when the arrivals of that instant
        // are known. With a quantum of 2, process 0 running from 0 and process 1 arriving at 2,
        // the queue becomes 1, 0, or 0, 1 with preempted_first. A process that finished on its
        // last unit is no longer running and does not rejoin.
        if (running >= 0 && used == r.quantum) {
            if (r.preempted_first)
                queue.push_back(static_cast<std::size_t>(running));
            queue.insert(queue.end(), arriving.begin(), arriving.end());
            if (!r.preempted_first)
                queue.push_back(static_cast<std::size_t>(running));
            running = -1;
        } else {
            queue.insert(queue.end(), arriving.begin(), arriving.end());
        }
        // A loop, because zero bursts at the head finish at once and the next in the queue must be
        // tried at the same instant.
        while (running < 0 && !queue.empty()) {
            const std::size_t head = queue.front();
            queue.pop_front();
            if (remaining[head] == 0) {
                s.ran(head, t, t);
                s.completed(head, t);
                ++done;
            } else {
                running = static_cast<long>(head);
                used = 0;
            }
        }
        // The queue is empty here, so everyone who has arrived is finished and the clock can jump.
        if (running < 0) {
            if (done < n)
                t = next_arrival(batch, s, t);
            continue;
        }
        const auto id = static_cast<std::size_t>(running);
        s.ran(id, t, t + 1);
        --remaining[id];
        ++used;
        ++t;
        if (remaining[id] == 0) {
            s.completed(id, t);
            ++done;
            running = -1;
        }
    }
    return s;
}

} // namespace

std::string rule::name() const
{
    switch (which) {
    case policy::srtf:
        return "srtf";
    case policy::roundrobin:
        return "roundrobin -q " + std::to_string(quantum) + (preempted_first ? " --preempted-first" : "");
    case policy::priority:
        return preemptive ? "priority -p" : "priority";
    }
    return "";
}

std::string batch_text(std::span<const job> batch, bool with_priorities)
{
    std::string text = std::to_string(batch.size());
    text += '\n';
    for (const job& j : batch) {
        text += std::to_string(j.at);
        text += ' ';
        text += std::to_string(j.bt);
        if (with_priorities) {
            text += ' ';
            text += std::to_string(j.pr);
        }
        text += '\n';
    }
    return text;
}

// The time taken grows with the sum of the bursts times the number of processes, as each unit
// scans the whole batch.
outcome unit_run(std::span<const job> batch, const rule& r)
{
    const unit_schedule s = r.which == rule::policy::roundrobin ? round_robin(batch, r) : best_first(batch, r);
    return unit_report(batch, r, s);
}

} // namespace oracle
