/*
 * Plays a scheduling policy over a job list one time unit at a time, then prints a table of the
 * processes, their slices and the processor totals. At each time t, instant() settles what happens
 * at that moment, such as bursts ending, arrivals, picks and preemption, and tick() then charges
 * the unit up to t + 1 to whoever holds a processor or does I/O. The two share each process's
 * phase and the ready list, which must agree: a process is in the list while its phase is ready.
 * tick() also logs the units, which report() joins into slices once run() has finished.
 */
#include "tests/oracle/unit_simulation.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <tuple>

namespace unit_simulation {

namespace {

// A process goes from future to ready, then to running, by way of switching if the changeover
// costs time, and from there back to ready, into I/O or to done. With a shared device it passes
// through io_queued before io.
enum class phase { future, ready, switching, running, io_queued, io, done };

// The index burst is even for a CPU burst and odd for an I/O one, and left counts either kind down
// to 0. The next burst is loaded at the instant the old one is found finished.
struct process {
    phase ph = phase::future;
    std::size_t burst = 0;
    int left = 0; // of the burst under way
    int waited = 0;
    int io_waited = 0;
    int et = 0;
    int since = 0; // ready since
    int taken_with = 0; // priority with aging: the priority it was taken with
    long pass = 0; // stride
    std::size_t level = 0; // mlfq
    int allotment_used = 0; // mlfq: at its level
    long vruntime = 0; // fair
    long remainder = 0; // fair: of 1024 times what it ran, under its weight
    int ran = 0; // fair: since it was last taken
    int slice = 0; // fair: of its last pick
    bool was_running = false; // it joins from a processor
};

// An id of -1 means the processor is free. The field last outlives id, because a switch is charged
// only when the next process differs from the one held before.
struct processor {
    int id = -1;
    int last = -1;
    bool switching = false;
    int switch_left = 0;
    int used = 0; // of the quantum
    int turn = 0; // mlfq and fair: the quantum of this turn
    int busy = 0;
    int switched = 0;
};

// A unit of time: who held what.
struct unit {
    int t;
    int id;
    int cpu; // -1: I/O
    char kind; // 'r', 's', 'i'
};

// Runs from start up to but not including end, so a single unit at t is the slice t to t + 1.
struct slice {
    int id, start, end, cpu;
    char kind;
};

// Keeps only a view of the jobs, which must outlive the model, but its own copy of the rules.
class model {
public:
    model(std::span<const job> jobs, const rules& r) : jobs_(jobs), r_(r), procs_(jobs.size()), cpus_(r.cpus)
    {
        // The first burst is loaded before arrival, so every job needs at least one, and
        // make_ready() can tell a fresh burst by left being equal to its full length.
        for (std::size_t i = 0; i < jobs.size(); ++i)
            procs_[i].left = jobs[i].bursts[0];
    }

    void run()
    {
        // Arrivals are matched by equality with t, so a job with a negative arrival time would
        // never be let in and the loop would not end. The tick after the last completion changes
        // nothing, since no process then holds a processor or does I/O.
        for (int t = 0; !all_done(); ++t) {
            instant(t);
            tick(t);
        }
    }

    std::string report() const;

private:
    bool all_done() const
    {
        return std::all_of(procs_.begin(), procs_.end(), [](const process& p) { return p.ph == phase::done; });
    }
    // These policies choose by rank() alone, the lowest first and ties to the lower ID. Priority
    // with aging is left out because its order changes with the wait and goes through before().
    bool ranked() const
    {
        return r_.which == rules::policy::sjf || r_.which == rules::policy::srtf ||
            (r_.which == rules::policy::priority && r_.aging == 0);
    }
    bool quantum_ends() const
    {
        return r_.which == rules::policy::rr || r_.which == rules::policy::stride ||
            r_.which == rules::policy::lottery || own_turns();
    }
    // The policies whose turns are the process's own and end in a pick,
    // also with none other ready.
    bool own_turns() const { return r_.which == rules::policy::mlfq || r_.which == rules::policy::fair; }
    bool is(rules::policy which) const { return r_.which == which; }
    // Lottery: the ready process holding the next draw's winning ticket,
    // the ready ones holding their tickets in ID order.
    std::size_t drawn()
    {
        std::vector<int> order = ready_;
        std::sort(order.begin(), order.end());
        unsigned long total = 0;
        for (const int id : order)
            total += static_cast<unsigned long>(jobs_[id].tickets);
        // Each call uses up one draw, and at() throws std::out_of_range when none is left. The
        // total must not be 0. With tickets 3, 1 and 2 for IDs 0, 1 and 2, a draw of 10 gives
        // ticket 4; taking off 3 and then 1 leaves 0, which is below 2, so ID 2 wins.
        unsigned long ticket = r_.draws.at(draws_taken_++) % total;
        for (const int id : order) {
            // The winner is found in ID order, but take() needs its place in ready_, which is kept
            // in another order.
            if (ticket < static_cast<unsigned long>(jobs_[id].tickets))
                return static_cast<std::size_t>(std::find(ready_.begin(), ready_.end(), id) - ready_.begin());
            ticket -= static_cast<unsigned long>(jobs_[id].tickets);
        }
        return 0;
    }
    bool preemptive() const
    {
        return r_.which == rules::policy::srtf || (r_.which == rules::policy::priority && r_.preemptive) ||
            is(rules::policy::mlfq);
    }
    // Lower is better. Under aging a waiting process improves with time, while one that holds a
    // processor keeps the priority it was taken with, however long it runs.
    int rank(int id) const
    {
        if (r_.which != rules::policy::priority)
            return procs_[id].left;
        if (r_.aging == 0)
            return jobs_[id].pr;
        return procs_[id].ph == phase::ready ? aged(id) : procs_[id].taken_with;
    }
    // One step better for each whole aging period waited, and never below 0: priority 5 with a
    // period of 10 becomes 3 after 25 units.
    int aged(int id) const { return std::max(0, jobs_[id].pr - (now_ - procs_[id].since) / r_.aging); }

    // Whether a is picked before b under hrrn, aging or stride.
    bool before(int a, int b) const
    {
        const process& p = procs_[a];
        const process& q = procs_[b];
        if (r_.which == rules::policy::hrrn) {
            // The response ratios (wait + left) / left are compared by cross-multiplying, which
            // avoids rounding. A wait of 6 with 3 left against a wait of 8 with 8 left gives 9 * 8
            // = 72 against 16 * 3 = 48, so the first goes ahead.
            const long ra = static_cast<long>(now_ - p.since + p.left) * q.left;
            const long rb = static_cast<long>(now_ - q.since + q.left) * p.left;
            return ra != rb ? ra > rb : a < b;
        }
        if (r_.which == rules::policy::stride)
            return std::pair(p.pass, a) < std::pair(q.pass, b);
        return std::tuple(aged(a), p.since, a) < std::tuple(aged(b), q.since, b);
    }
    // What one pick adds to the pass: 10000 for one ticket, 3333 for three. The floor of 1 keeps a
    // process with more than 10000 tickets from standing still and being picked for ever.
    long stride(int id) const { return std::max(1, 10000 / jobs_[id].tickets); }

    // Fair: the weight of a nice value, from nice 0's 1024 a step of
    // about 1.25 down (or up) at a time.
    long weight(int id) const
    {
        static const long table[40] = {88761, 71755, 56483, 46273, 36291, 29154, 23254, 18705, 14949, 11916,
                                       9548,  7620,  6100,  4904,  3906,  3121,  2501,  1991,  1586,  1277,
                                       1024,  820,   655,   526,   423,   335,   272,   215,   172,   137,
                                       110,   87,    70,    56,    45,    36,    29,    23,    18,    15};
        // Nice values run from -20 to 19, so adding 20 gives places 0 to 39, and nice 0 lands on
        // 1024.
        return table[jobs_[id].nice + 20];
    }
    // Fair: `id` stops running, its virtual runtime advanced by what it ran.
    void advance(int id)
    {
        process& q = procs_[id];
        // The remainder is carried so that short turns lose nothing to integer division. At weight
        // 820, running 4 units gives 4096 / 820 = 4 with 816 left over; the next 4 units give 4912
        // / 820 = 5 with 812 left over.
        const long scaled = q.ran * 1024L + q.remainder;
        q.vruntime += scaled / weight(id);
        q.remainder = scaled % weight(id);
        q.ran = 0;
    }
    // Mlfq: `id` leaves its processor, down a level when its allotment
    // there is used up.
    void allotment_check(int id)
    {
        process& q = procs_[id];
        if (q.allotment_used < r_.allotments[q.level])
            return;
        // The allotment starts afresh on the lowest level too, where there is no further level to
        // fall to. Without that, turn_of() would find nothing left and give turns of no length.
        q.allotment_used = 0;
        if (q.level + 1 < r_.quanta.size())
            ++q.level;
    }
    // A process leaves its processor, its burst not done.
    void stops(int id)
    {
        if (is(rules::policy::mlfq))
            allotment_check(id);
        if (is(rules::policy::fair))
            advance(id);
    }
    // The length of the turn `id` starts now.
    int turn_of(int id) const
    {
        const process& q = procs_[id];
        if (is(rules::policy::fair))
            return q.slice;
        // A turn never outlasts the allotment: with a quantum of 4, an allotment of 6 and 4 used,
        // the next turn is 2.
        return std::min(r_.quanta[q.level], r_.allotments[q.level] - q.allotment_used);
    }
    // Mlfq: every process to the top with its allotment whole; the ready
    // ones below it join its tail by ID.
    void boost()
    {
        // The partition reads the levels, so it must come before they are reset. A ready list of 5
        // at the top, then 4 and 2 below it, becomes 5, 2, 4.
        const auto below =
            std::stable_partition(ready_.begin(), ready_.end(), [&](int id) { return procs_[id].level == 0; });
        std::sort(below, ready_.end());
        for (process& q : procs_) {
            q.level = 0;
            q.allotment_used = 0;
        }
    }

    void make_ready(int id, bool head)
    {
        process& q = procs_[id];
        // Only a process starting a burst is adjusted, and only upwards, so time spent away earns
        // no credit. With 40 and 55 ready, one coming back at 10 is raised to 40, while one at 70
        // stays there.
        if (is(rules::policy::fair) && q.left == jobs_[id].bursts[q.burst] && !q.was_running) {
            // Its own, or the lowest of those ready, or the last pick's.
            long least = ready_.empty() ? last_pass_ : procs_[ready_.front()].vruntime;
            for (const int other : ready_)
                least = std::min(least, procs_[other].vruntime);
            if (q.vruntime < least) {
                q.vruntime = least;
                q.remainder = 0;
            }
        }
        q.was_running = false;
        // Unlike fair, this replaces the old pass outright, whether higher or lower. A process put
        // back in the middle of a burst keeps its own.
        if (r_.which == rules::policy::stride && q.left == jobs_[id].bursts[q.burst]) {
            // The lowest pass of those ready, or the last pick's.
            q.pass = ready_.empty() ? last_pass_ : procs_[ready_.front()].pass;
            for (const int other : ready_)
                q.pass = std::min(q.pass, procs_[other].pass);
        }
        // The wait that hrrn and aging measure starts over each time a process joins the list.
        q.since = now_;
        procs_[id].ph = phase::ready;
        if (head)
            ready_.insert(ready_.begin(), id);
        else
            ready_.push_back(id);
    }
    // Mlfq: the place of the first ready process of the highest level.
    std::size_t highest_level() const
    {
        std::size_t at = 0;
        // The strict comparison keeps the earliest of equals, so each level is served in the order
        // its processes joined.
        for (std::size_t i = 1; i < ready_.size(); ++i)
            if (procs_[ready_[i]].level < procs_[ready_[at]].level)
                at = i;
        return at;
    }
    // Fair: the place of the lowest virtual runtime, ties to the lower ID,
    // its slice worked out among those ready.
    std::size_t lowest_vruntime()
    {
        std::size_t at = 0;
        long total = 0;
        for (std::size_t i = 0; i < ready_.size(); ++i) {
            // The candidate is still in the list, so its own weight is part of the total;
            // processes running on other processors are not.
            total += weight(ready_[i]);
            if (std::pair(procs_[ready_[i]].vruntime, ready_[i]) < std::pair(procs_[ready_[at]].vruntime, ready_[at]))
                at = i;
        }
        process& q = procs_[ready_[at]];
        // With a latency of 24, two processes of equal weight get 12 each. Ten of them would get
        // 2, which a granularity of 3 raises to 3.
        q.slice = static_cast<int>(std::max<long>(r_.granularity, r_.latency * weight(ready_[at]) / total));
        last_pass_ = q.vruntime;
        q.ran = 0;
        return at;
    }

    // The one the policy takes, out of the ready list.
    int take()
    {
        // Place 0 stands for fcfs and rr, whose order is simply that of the ready list.
        std::size_t at = 0;
        if (ranked())
            for (std::size_t i = 1; i < ready_.size(); ++i)
                if (std::pair(rank(ready_[i]), ready_[i]) < std::pair(rank(ready_[at]), ready_[at]))
                    at = i;
        if (r_.which == rules::policy::lottery)
            at = drawn();
        else if (is(rules::policy::mlfq))
            at = highest_level();
        else if (is(rules::policy::fair))
            at = lowest_vruntime();
        else if (!ranked() && r_.which != rules::policy::fcfs && r_.which != rules::policy::rr && !own_turns())
            for (std::size_t i = 1; i < ready_.size(); ++i)
                if (before(ready_[i], ready_[at]))
                    at = i;
        const int id = ready_[at];
        process& q = procs_[id];
        // Fixes the priority that rank() will report for as long as the process holds the
        // processor.
        q.taken_with = r_.aging > 0 ? aged(id) : 0;
        if (r_.which == rules::policy::stride) {
            last_pass_ = q.pass;
            q.pass += stride(id);
        }
        ready_.erase(ready_.begin() + static_cast<long>(at));
        return id;
    }

    void give(int c, int id, int t)
    {
        processor& p = cpus_[static_cast<std::size_t>(c)];
        p.id = id;
        p.used = 0;
        // The first process on a processor, and one that returns to the processor it last held,
        // start without a switch.
        p.switching = r_.switch_cost > 0 && p.last >= 0 && p.last != id;
        p.switch_left = r_.switch_cost;
        p.last = id;
        procs_[id].ph = p.switching ? phase::switching : phase::running;
        // After a switch the turn is set by instant() instead, once the process really starts to
        // run.
        if (!p.switching)
            p.turn = turn_of(id);
        (void)t;
    }

    void end_burst(int c, int t)
    {
        processor& p = cpus_[static_cast<std::size_t>(c)];
        process& q = procs_[p.id];
        const job& j = jobs_[p.id];
        // The level check comes before any reset for I/O, so a process that used up its allotment
        // in this burst still drops a level.
        stops(p.id);
        if (r_.io_resets)
            q.allotment_used = 0;
        if (q.burst + 1 == j.bursts.size()) {
            q.ph = phase::done;
            q.et = t;
        } else {
            // The burst list has an odd length, so a CPU burst that is not the last has an I/O
            // burst after it, and back_from_io() can step on once more without a check.
            q.burst += 1;
            q.left = j.bursts[q.burst];
            q.ph = r_.shared_device ? phase::io_queued : phase::io;
            if (r_.shared_device)
                device_queue_.push_back(p.id);
        }
        p.id = -1;
    }

    void expire_quanta()
    {
        if (!quantum_ends())
            return;
        for (processor& p : cpus_) {
            // A process still being switched in has not begun its quantum and is passed over.
            if (p.id < 0 || p.switching || p.used < (own_turns() ? p.turn : r_.quantum))
                continue;
            // Cleared before the test below, so a process that stays for want of others begins a
            // new quantum at once.
            p.used = 0;
            // Lottery, mlfq and fair go through a new pick even when alone: lottery uses up a
            // draw, and the other two need a new turn length.
            if (ready_.empty() && r_.which != rules::policy::lottery && !own_turns())
                continue;
            stops(p.id);
            procs_[p.id].was_running = true;
            make_ready(p.id, false);
            p.id = -1;
        }
    }

    // The order of these steps decides ties. Processors are freed first, then the ready list is
    // filled, then picks are made from the complete list, and preemption sees the result.
    void instant(int t)
    {
        now_ = t;
        if (is(rules::policy::mlfq) && r_.boost > 0 && t > 0 && t % r_.boost == 0)
            boost();
        // Bursts end before quanta are examined, so a process whose last unit also completes its
        // quantum is not put back on the ready list.
        for (std::size_t c = 0; c < cpus_.size(); ++c) {
            processor& p = cpus_[c];
            if (p.id >= 0 && p.switching && p.switch_left == 0) {
                p.switching = false;
                p.used = 0;
                p.turn = turn_of(p.id);
                procs_[p.id].ph = phase::running;
            } else if (p.id >= 0 && !p.switching && procs_[p.id].left == 0) {
                end_burst(static_cast<int>(c), t);
            }
        }
        // The side of the arrivals on which quanta expire settles who queues first when both
        // happen at the same instant.
        if (r_.preempted_first)
            expire_quanta();
        back_from_io();
        for (std::size_t id = 0; id < jobs_.size(); ++id)
            if (procs_[id].ph == phase::future && jobs_[id].at == t)
                make_ready(static_cast<int>(id), false);
        if (!r_.preempted_first)
            expire_quanta();
        for (std::size_t c = 0; c < cpus_.size(); ++c)
            if (cpus_[c].id < 0 && !ready_.empty())
                give(static_cast<int>(c), take(), t);
        // After the picks, processes are still ready only if no processor is free, so preemption
        // is a matter of displacing someone.
        if (preemptive())
            preempt(t);
    }

    void back_from_io()
    {
        std::vector<int> back;
        for (std::size_t id = 0; id < jobs_.size(); ++id) {
            process& q = procs_[id];
            if (q.ph == phase::io && q.left == 0) {
                // Loads the CPU burst that follows, so make_ready() sees a fresh burst.
                q.burst += 1;
                q.left = jobs_[id].bursts[q.burst];
                back.push_back(static_cast<int>(id));
                if (device_user_ == static_cast<int>(id))
                    device_user_ = -1;
            }
        }
        // The device is handed on after the scan above has released it, so the next in line starts
        // its I/O at the same instant and no unit is lost.
        if (device_user_ < 0 && !device_queue_.empty()) {
            device_user_ = device_queue_.front();
            device_queue_.pop_front();
            procs_[device_user_].ph = phase::io;
        }
        // Each insertion at the head pushes the earlier ones back. IDs 2 and 5 are therefore
        // inserted as 5, then 2, and end up as 2, 5.
        if (r_.back_at_head)
            std::reverse(back.begin(), back.end());
        for (const int id : back)
            make_ready(id, r_.back_at_head);
    }

    // Mlfq: while the first of the highest level ready is at a higher
    // level than a running process, it takes the processor of the lowest
    // level (the lowest-numbered of equals).
    void preempt_by_level(int t)
    {
        // Each round puts a strictly higher level on a processor, so the loop comes to an end.
        // With several processors, more than one process can be displaced at one instant.
        while (!ready_.empty()) {
            const int best = ready_[highest_level()];
            int victim = -1;
            for (std::size_t c = 0; c < cpus_.size(); ++c) {
                const processor& p = cpus_[c];
                if (p.id >= 0 && !p.switching &&
                    (victim < 0 || procs_[p.id].level > procs_[cpus_[static_cast<std::size_t>(victim)].id].level))
                    victim = static_cast<int>(c);
            }
            if (victim < 0 || procs_[best].level >= procs_[cpus_[static_cast<std::size_t>(victim)].id].level)
                return;
            processor& p = cpus_[static_cast<std::size_t>(victim)];
            stops(p.id);
            make_ready(p.id, false);
            // The search has to follow make_ready(), since adding to the vector can invalidate
            // earlier iterators.
            ready_.erase(std::find(ready_.begin(), ready_.end(), best));
            give(victim, best, t);
        }
    }

    void preempt(int t)
    {
        if (is(rules::policy::mlfq)) {
            preempt_by_level(t);
            return;
        }
        for (;;) {
            if (ready_.empty())
                return;
            int best = ready_[0];
            for (const int id : ready_)
                if (r_.aging > 0 ? before(id, best) : std::pair(rank(id), id) < std::pair(rank(best), best))
                    best = id;
            int victim = -1;
            for (std::size_t c = 0; c < cpus_.size(); ++c) {
                const processor& p = cpus_[c];
                if (p.id >= 0 && !p.switching &&
                    (victim < 0 || rank(p.id) > rank(cpus_[static_cast<std::size_t>(victim)].id)))
                    victim = static_cast<int>(c);
            }
            // Equal ranks leave the running process in place; the lower ID decides only among
            // those waiting.
            if (victim < 0 || rank(best) >= rank(cpus_[static_cast<std::size_t>(victim)].id))
                return;
            processor& p = cpus_[static_cast<std::size_t>(victim)];
            // Set before give() changes the phase, as the next round already compares this process
            // by the priority it was taken with.
            if (r_.aging > 0)
                procs_[best].taken_with = aged(best);
            make_ready(p.id, false);
            ready_.erase(std::find(ready_.begin(), ready_.end(), best));
            give(victim, best, t);
        }
    }

    // The unit from t to t + 1.
    void tick(int t)
    {
        for (std::size_t c = 0; c < cpus_.size(); ++c) {
            processor& p = cpus_[c];
            if (p.id < 0)
                continue;
            if (p.switching) {
                --p.switch_left;
                ++p.switched;
                units_.push_back({t, p.id, static_cast<int>(c), 's'});
            } else {
                --procs_[p.id].left;
                // Counted under every policy, though only mlfq acts on the allotment and only fair
                // on ran.
                ++procs_[p.id].allotment_used;
                ++procs_[p.id].ran;
                ++p.used;
                ++p.busy;
                units_.push_back({t, p.id, static_cast<int>(c), 'r'});
            }
        }
        for (std::size_t id = 0; id < procs_.size(); ++id) {
            process& q = procs_[id];
            // Time spent being switched in counts as waiting, although the processor is held.
            if (q.ph == phase::ready || q.ph == phase::switching)
                ++q.waited;
            if (q.ph == phase::io_queued)
                ++q.io_waited;
            if (q.ph == phase::io) {
                --q.left;
                units_.push_back({t, static_cast<int>(id), -1, 'i'});
            }
        }
    }

    std::span<const job> jobs_;
    rules r_;
    std::vector<process> procs_;
    std::vector<processor> cpus_;
    // Kept in the order of joining, with the next to be served at the front for the policies that
    // go by it. Other policies search it, so it is not sorted for them.
    std::vector<int> ready_;
    int device_user_ = -1;
    std::deque<int> device_queue_;
    std::vector<unit> units_;
    int now_ = 0;
    // Fair keeps the virtual runtime of its last pick here as well, for use when the ready list is
    // empty.
    long last_pass_ = 0; // stride: the pass of the last pick, as it was picked
    std::size_t draws_taken_ = 0; // lottery
};

// A tab is added only once there is text, so the first field must not be empty or its separator
// would be missing.
std::string line(std::initializer_list<std::string> fields)
{
    std::string text;
    for (const std::string& f : fields)
        text += (text.empty() ? "" : "\t") + f;
    return text + "\n";
}

std::string n(long v)
{
    return std::to_string(v);
}

std::string model::report() const
{
    std::string out = "ID\tAT\tBT\tIO\tPR\tET\tTAT\tWT\tIOW\n";
    long tat = 0, wt = 0, iow = 0;
    int makespan = 0;
    for (std::size_t id = 0; id < jobs_.size(); ++id) {
        const job& j = jobs_[id];
        const process& q = procs_[id];
        long cpu = 0, io = 0;
        for (std::size_t k = 0; k < j.bursts.size(); ++k)
            (k % 2 == 0 ? cpu : io) += j.bursts[k];
        out += line({n(static_cast<long>(id)), n(j.at), n(cpu), n(io), n(j.pr), n(q.et), n(q.et - j.at), n(q.waited),
                     n(q.io_waited)});
        tat += q.et - j.at;
        wt += q.waited;
        iow += q.io_waited;
        makespan = std::max(makespan, q.et);
    }
    char averages[200];
    const double count = static_cast<double>(jobs_.size());
    std::snprintf(averages, sizeof averages, "avg:\t\t\t\t\t\t%lg\t%lg\t%lg\n", static_cast<double>(tat) / count,
                  static_cast<double>(wt) / count, static_cast<double>(iow) / count);
    out += averages;
    // The units joined into slices: a unit goes on the slice of the same
    // holder, kind and process that ended where it starts.
    std::vector<slice> slices;
    // A process picked again on the same processor without a gap extends its slice, so a renewed
    // quantum leaves no trace. Units at 0, 1 and 2 make one slice from 0 to 3.
    for (const unit& u : units_) {
        auto open = std::find_if(slices.begin(), slices.end(), [&](const slice& s) {
            return s.end == u.t && s.id == u.id && s.cpu == u.cpu && s.kind == u.kind;
        });
        if (open != slices.end())
            open->end = u.t + 1;
        else
            slices.push_back({u.id, u.t, u.t + 1, u.cpu, u.kind});
    }
    std::sort(slices.begin(), slices.end(), [](const slice& a, const slice& b) {
        // Slices that agree in both times are listed with processors before I/O, then by processor
        // number or, for I/O, by process ID.
        const auto key = [](const slice& s) {
            const bool io = s.kind == 'i';
            return std::tuple(s.end, s.start, io, io ? s.id : s.cpu);
        };
        return key(a) < key(b);
    });
    out += "slices:\nID\tSTART\tEND\tCPU\tKIND\n";
    for (const slice& s : slices)
        out += line({n(s.id), n(s.start), n(s.end), s.cpu < 0 ? "-" : n(s.cpu),
                     s.kind == 'r'       ? "run"
                         : s.kind == 's' ? "switch"
                                         : "io"});
    out += "processors:\nCPU\tBUSY\tSWITCH\tIDLE\n";
    // Idle time is what remains of the span up to the last completion, so busy, switch and idle
    // add up to it on each processor.
    for (std::size_t c = 0; c < cpus_.size(); ++c)
        out += line({n(static_cast<long>(c)), n(cpus_[c].busy), n(cpus_[c].switched),
                     n(makespan - cpus_[c].busy - cpus_[c].switched)});
    return out;
}

} // namespace

std::vector<std::string> rules::arguments() const
{
    // Indexed by the value of the policy, so the names must stay in the order of the enum.
    const char* names[] = {"fcfs", "sjf", "srtf", "rr", "priority", "hrrn", "stride", "lottery", "mlfq", "fair"};
    std::vector<std::string> args = {"-a",          names[static_cast<int>(which)], "-j", "--cpus", n(cpus), "--switch",
                                     n(switch_cost)};
    if (which == policy::rr || which == policy::stride || which == policy::lottery)
        args.insert(args.end(), {"-q", n(quantum)});
    if (aging > 0)
        args.push_back("--aging=" + n(aging));
    // Joins with commas and no spaces, so 4, 8 and 16 become 4,8,16 within a single argument.
    const auto list = [](const std::vector<int>& values) {
        std::string text;
        for (const int v : values) {
            if (!text.empty())
                text += ',';
            text += n(v);
        }
        return text;
    };
    if (which == policy::mlfq) {
        args.push_back("--levels=" + n(static_cast<long>(quanta.size())));
        args.push_back("--quanta=" + list(quanta));
        args.push_back("--allotments=" + list(allotments));
        if (boost > 0)
            args.push_back("--boost=" + n(boost));
        if (io_resets)
            args.push_back("--io-resets");
    }
    if (which == policy::fair)
        args.insert(args.end(), {"--latency=" + n(latency), "--granularity=" + n(granularity)});
    if (preempted_first)
        args.push_back("--preempted-first");
    if (preemptive)
        args.push_back("-p");
    if (shared_device)
        args.push_back("--io-device=shared");
    if (back_at_head)
        args.push_back("--io-return=head");
    return args;
}

std::string job_list_text(std::span<const job> jobs)
{
    std::string text;
    // Values at their defaults are left out. Arrival 0 with bursts 3, 2, 1 and priority 2 gives
    // "job 0 cpu 3 io 2 cpu 1 priority 2".
    for (const job& j : jobs) {
        text += "job " + n(j.at);
        for (std::size_t k = 0; k < j.bursts.size(); ++k)
            text += std::string(k % 2 == 0 ? " cpu " : " io ") + n(j.bursts[k]);
        if (j.pr != 0)
            text += " priority " + n(j.pr);
        if (j.tickets != 1)
            text += " tickets " + n(j.tickets);
        if (j.nice != 0)
            text += " nice " + n(j.nice);
        text += "\n";
    }
    return text;
}

std::string report(std::span<const job> jobs, const rules& r)
{
    model m(jobs, r);
    m.run();
    return m.report();
}

} // namespace unit_simulation
