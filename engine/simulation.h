// The event-driven simulation: the clock jumps from one event to the next
// (an arrival, the end of a burst, of a quantum, of a switch or of an I/O),
// never a unit at a time, and a policy (engine/policies.h) orders the ready
// processes. The same run, given the same workload, setup and policy,
// tells every sink the same: a report is written in passes, a sink a pass.
//
// At an instant, in this order:
//   1. the processors, lowest number first: a burst that ends leaves (to
//      its I/O, or complete), a switch that ends lets its process run;
//   2. with `expired_first`, the quanta that end (as 4);
//   3. the processes back from I/O join the ready queue, lowest id first
//      (at its head when asked, the lowest id first there too), then the
//      arrivals, lowest id first;
//   4. by default, the quanta that end, each processor in turn: with a
//      process ready, the one running leaves for the queue's tail; with
//      none, it goes on for another quantum;
//   5. the free processors take ready processes, lowest number first;
//   6. with a preemptive policy, while the best ready process ranks
//      strictly better than the worst running one, it takes that one's
//      processor (the lowest-numbered of equals), which joins the queue.
// A burst of 0 (a batch's) takes no time: its process completes when it is
// taken, on no switch, and when it preempts, the process it interrupted
// goes on. Dispatching a process other than the one last dispatched on a
// processor costs the switch (none before the first); a switch is not
// interrupted, and its process counts as ready through it.
//
// A quantum is only timed while someone is ready: a process running alone
// runs on, and the end of its quantum is worked out when a process joins
// (the first quantum boundary at or, with `expired_first`, after the
// join), so that a long burst alone costs no event a quantum.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <queue>
#include <string>
#include <vector>

#include "engine/events.h"
#include "engine/workload.h"
#include "message/message.h"

namespace engine {

enum class io_devices { unlimited, shared };

struct setup {
    std::uint32_t cpus = 1;
    std::int32_t switch_cost = 0;
    io_devices devices = io_devices::unlimited;
    bool io_back_first = false; // back from I/O at the queue's head
    bool expired_first = false; // a quantum's end ahead of the arrivals at that instant
};

// A process's arrival time with its id and its first burst, so that the
// arrivals are read in order and not from all over the workload.
struct arrival {
    std::int32_t at;
    std::uint32_t id;
    std::int32_t first;
};

// The arrivals in order, ties to the lower id: an LSD radix sort by
// arrival on the schedulers' digits (sort/radix.h), a pass skipped where
// every time shares its digit.
std::vector<arrival> arrival_order(const workload& w);

// The bursts of a workload with I/O copied out in the order of `arrivals`,
// each process's in turn and after its last CPU burst an end mark of -1;
// and in `places`, in the same order, where each process's bursts start.
//
// Locality by arrival: by id, the bursts of the processes that take turns
// lie all over memory, and from a million processes up each burst's end
// missed the cache twice (where the bursts start, then the burst).
// Processes that arrive close together are ready together, and run in
// turns close to their order of arrival, so that laid out by arrival the
// bursts of the processes that take turns share a few lines of memory;
// the ready process carries its place, so that nothing is read by id.
std::vector<std::int32_t> bursts_by_arrival(const workload& w, const std::vector<arrival>& arrivals,
                                            std::vector<std::uint32_t>& places);

// How many arrivals ahead the loop fetches the memory of a process.
inline constexpr std::size_t fetch_ahead = 16;

// Throws `message::failure`: process `id` would complete after 2147483647.
[[noreturn]] void reject_late(std::uint32_t id);

template <class Policy, class Sink>
class simulation {
public:
    simulation(const workload& w, const setup& s, Policy& p, Sink& sink)
        : w_(w),
          s_(s),
          p_(p),
          sink_(sink),
          cpus_(s.cpus),
          arrivals_(arrival_order(w)),
          bursts_(w.has_io() ? bursts_by_arrival(w, arrivals_, places_) : std::vector<std::int32_t>{})
    {
        if (w.has_io() && s.devices == io_devices::shared)
            io_states_.resize(w.size());
    }

    void run()
    {
        while (completed_ < w_.size()) {
            next_instant due = next_time();
            if constexpr (requires { p_.next_change(0U); })
                if (const auto [victim, worst] = worst_running(); victim != no_cpu && p_.next_change(worst) <= due.t) {
                    if (p_.next_change(worst) < due.t)
                        due = {p_.next_change(worst)};
                    changed_ = true;
                }
            now_ = due.t;
            if constexpr (requires { p_.clock(now_); })
                p_.clock(now_);
            // Each step only when something of its kind is due; a join may
            // time a quantum that ends at once.
            if (due.ends)
                settle_processors();
            if (s_.expired_first && due.quanta)
                end_quanta();
            timed_now_ = false;
            if (due.returns)
                join_returns();
            if (due.arrivals)
                join_arrivals();
            if (!s_.expired_first && (due.quanta || timed_now_))
                end_quanta();
            if (free_ > 0)
                dispatch();
            // Only a process made ready, or one that starts after its
            // switch, can change who should run.
            if (p_.preemptive() && changed_) {
                changed_ = false;
                preempt();
            }
            if (held_)
                write_held();
        }
    }

private:
    static constexpr std::int64_t never = std::numeric_limits<std::int64_t>::max();
    // A policy that picks at every quantum's end, also with no one else ready.
    static constexpr bool picks_every_quantum = requires { Policy::picks_every_quantum; };
    // A policy that tells the turns to come, whose bursts are fetched ahead
    // from them too.
    static constexpr bool turns_known = requires(const Policy& p) { p.ahead(0); };
    enum class state : std::uint8_t { idle, switching, running };

    // A process between CPU bursts with the shared device: since when it is
    // in I/O, or queued for the device, and how long it has waited for the
    // device in all.
    struct io_state {
        std::int64_t since = 0;
        std::int64_t io_waited = 0;
    };
    struct cpu {
        state st = state::idle;
        ready r{}; // its process, its burst left as of `start`
        std::uint32_t last = no_process;
        std::int64_t start = 0; // of the run or the switch
        std::int64_t until = 0; // its end
        std::int64_t quantum_start = 0;
        std::int64_t quantum_end = never; // never: not timed
        // The slice of the process that left it at this instant, held so
        // that it goes on when the process is given it again at once.
        bool held = false;
        std::int64_t held_start = 0;
    };
    // An I/O burst under way on a device of its own, with what its process
    // needs when it is back, so that the return reads nothing by id.
    struct io_end {
        std::int64_t time;
        std::uint32_t id;
        std::uint32_t burst; // the I/O burst's
        std::int64_t since; // its start
        std::int32_t next; // the CPU burst after it
        std::uint32_t place; // of the CPU burst after it
        bool operator>(const io_end& o) const { return time != o.time ? time > o.time : id > o.id; }
    };

    // The processors past the highest-numbered one that is not idle are all
    // idle, and the loops over the busy ones stop there: the lowest-numbered
    // free processor is taken first, so that with many processors and few
    // ready, the busy ones are the first few.
    void set_state(std::uint32_t n, state st)
    {
        free_ += static_cast<std::uint32_t>(st == state::idle) - static_cast<std::uint32_t>(cpus_[n].st == state::idle);
        cpus_[n].st = st;
        if (st != state::idle)
            top_ = std::max(top_, n + 1);
        else
            while (top_ > 0 && cpus_[top_ - 1].st == state::idle)
                --top_;
    }

    // The next instant, and what is due at it.
    struct next_instant {
        std::int64_t t;
        bool arrivals = false;
        bool returns = false; // from I/O
        bool ends = false; // of bursts or switches
        bool quanta = false;
    };
    next_instant next_time() const
    {
        const std::int64_t arrival = next_arrival_ < arrivals_.size() ? arrivals_[next_arrival_].at : never;
        std::int64_t back = io_.empty() ? never : io_.top().time;
        if (device_user_.id != no_process)
            back = std::min(back, device_free_);
        std::int64_t end = never;
        std::int64_t quantum = never;
        for (std::uint32_t n = 0; n < top_; ++n) {
            if (cpus_[n].st != state::idle) {
                end = std::min(end, cpus_[n].until);
                quantum = std::min(quantum, cpus_[n].quantum_end);
            }
        }
        const std::int64_t t = std::min({arrival, back, end, quantum});
        return {t, arrival == t, back == t, end == t, quantum == t};
    }

    void tell(event_kind kind, std::uint32_t id, std::uint32_t c, std::int64_t value)
    {
        if constexpr (Sink::tells)
            sink_.told(event{now_, kind, id, c, value});
    }

    // A turn that ends, named as the policy names its turns ("quantum"
    // unless it says otherwise).
    void tell_turn_end(event_kind kind, std::uint32_t id, std::uint32_t c, std::int64_t value)
    {
        if constexpr (Sink::tells) {
            event e{now_, kind, id, c, value};
            if constexpr (requires { Policy::turn_name; })
                e.rule = Policy::turn_name;
            else
                e.rule = "quantum";
            sink_.told(e);
        }
    }

    // 1: bursts and switches that end.
    void settle_processors()
    {
        for (std::uint32_t n = 0; n < top_; ++n) {
            cpu& c = cpus_[n];
            if (c.st == state::switching && c.until == now_) {
                sink_.sliced({c.r.id, c.start, now_, n, slice_kind::switch_in});
                tell(event_kind::run_start, c.r.id, n, c.r.left);
                begin_run(n, c.r);
                changed_ = true;
            } else if (c.st == state::running && c.until == now_) {
                sink_.sliced({c.r.id, c.start, now_, n, slice_kind::run});
                set_state(n, state::idle);
                if constexpr (requires { p_.stopped(c.r); })
                    p_.stopped(c.r);
                if (c.quantum_end == never && p_.quantum() > 0)
                    --untimed_;
                end_burst(c.r, n);
            }
        }
    }

    void begin_run(std::uint32_t n, const ready& r)
    {
        cpu& c = cpus_[n];
        set_state(n, state::running);
        c.r = r;
        c.start = now_;
        c.until = now_ + r.left;
        c.quantum_start = now_;
        std::int64_t turn = p_.quantum();
        if constexpr (requires { p_.turn(r.id); })
            turn = p_.turn(r.id);
        c.quantum_end = p_.quantum() > 0 && (picks_every_quantum || !p_.empty()) ? now_ + turn : never;
        if (c.quantum_end == never && p_.quantum() > 0)
            ++untimed_;
        if (ends_in_a_turn(r))
            __builtin_prefetch(&bursts_[r.place + 1]); // read when the burst ends
    }

    // Whether the CPU burst left to `r`, of a workload with I/O, ends at its
    // next turn, when what follows it is read: its bursts are fetched ahead
    // then, and not at every quantum.
    bool ends_in_a_turn(const ready& r) const { return has_io_ && (p_.quantum() == 0 || r.left <= p_.quantum()); }

    void end_burst(const ready& r, std::uint32_t n)
    {
        const std::int32_t io = has_io_ ? bursts_[r.place + 1] : -1;
        if (io < 0) {
            complete(r.id, n);
            return;
        }
        tell(event_kind::burst_end, r.id, n, io);
        if (s_.devices == io_devices::unlimited) {
            io_.push({now_ + io, r.id, r.burst + 1, now_, bursts_[r.place + 2], r.place + 2});
            return;
        }
        io_states_[r.id].since = now_; // its I/O starts, or it queues for the device
        if (device_user_.id == no_process) {
            start_device({r.id, io, r.burst + 1, r.place + 1});
        } else {
            tell(event_kind::io_queued, r.id, no_cpu, static_cast<std::int64_t>(device_queue_.size()) + 1);
            device_queue_.push_back({r.id, io, r.burst + 1, r.place + 1});
        }
    }

    // `r` is the I/O burst to do.
    void start_device(const ready& r)
    {
        io_state& s = io_states_[r.id];
        s.io_waited += now_ - s.since;
        s.since = now_; // its I/O starts
        device_user_ = r;
        device_free_ = now_ + r.left;
        tell(event_kind::io_start, r.id, no_cpu, r.left);
    }

    void complete(std::uint32_t id, std::uint32_t n)
    {
        if (now_ > std::numeric_limits<std::int32_t>::max()) [[unlikely]]
            reject_late(id);
        tell(event_kind::complete, id, n, 0);
        sink_.completed({id, now_, io_states_.empty() ? 0 : io_states_[id].io_waited});
        ++completed_;
    }

    // A process becomes ready.
    void join(const ready& r, bool at_head)
    {
        p_.join(r, at_head);
        changed_ = true;
        if (untimed_ > 0)
            time_quanta();
    }

    // Someone is ready: the quanta of processes running alone are timed,
    // each to its first boundary at the join (by default) or after it.
    void time_quanta()
    {
        const std::int64_t q = p_.quantum();
        if (q == 0)
            return;
        for (std::uint32_t n = 0; n < top_; ++n) {
            cpu& c = cpus_[n];
            if (c.st != state::running || c.quantum_end != never)
                continue;
            const std::int64_t since = now_ - c.quantum_start;
            const std::int64_t quanta =
                s_.expired_first ? since / q + 1 : std::max<std::int64_t>(1, (since + q - 1) / q);
            c.quantum_end = c.quantum_start + quanta * q;
            timed_now_ = timed_now_ || c.quantum_end == now_;
            --untimed_;
        }
    }

    // The process that ends I/O burst `burst`, begun at `since`, ready for
    // its next, `next`, at `place`.
    ready back(std::uint32_t id, std::uint32_t burst, std::int64_t since, std::int32_t next, std::uint32_t place)
    {
        sink_.sliced({id, since, now_, no_cpu, slice_kind::io});
        return {id, next, burst + 1, place};
    }

    // 3: the processes back from I/O.
    void join_returns()
    {
        returning_.clear();
        while (!io_.empty() && io_.top().time == now_) {
            const io_end e = io_.top();
            io_.pop();
            returning_.push_back(back(e.id, e.burst, e.since, e.next, e.place));
        }
        if (device_user_.id != no_process && device_free_ == now_) {
            const std::uint32_t id = device_user_.id;
            const std::uint32_t next = device_user_.place + 1;
            returning_.push_back(back(id, device_user_.burst, io_states_[id].since, bursts_[next], next));
            device_user_.id = no_process;
            if (!device_queue_.empty()) {
                const ready next = device_queue_.front();
                device_queue_.pop_front();
                start_device(next);
            }
        }
        for (const ready& r : returning_)
            tell(event_kind::io_back, r.id, no_cpu, r.left);
        if (s_.io_back_first)
            for (std::size_t i = returning_.size(); i-- > 0;)
                join(returning_[i], true);
        else
            for (const ready& r : returning_)
                join(r, false);
    }

    void join_arrivals()
    {
        for (; next_arrival_ < arrivals_.size() && arrivals_[next_arrival_].at == now_; ++next_arrival_) {
            if (next_arrival_ + fetch_ahead < arrivals_.size())
                p_.prefetch(arrivals_[next_arrival_ + fetch_ahead].id);
            const arrival& a = arrivals_[next_arrival_];
            const ready r{a.id, a.first, 0, has_io_ ? places_[next_arrival_] : 0};
            tell(event_kind::arrive, a.id, no_cpu, r.left);
            join(r, false);
        }
    }

    // 2 or 4: the quanta that end.
    void end_quanta()
    {
        if (p_.quantum() == 0)
            return;
        for (std::uint32_t n = 0; n < top_; ++n) {
            cpu& c = cpus_[n];
            if (c.st != state::running || c.quantum_end != now_)
                continue;
            if (p_.empty() && !picks_every_quantum) {
                tell_turn_end(event_kind::keep, c.r.id, n, c.until - now_);
                c.quantum_start = now_;
                c.quantum_end = never;
                ++untimed_;
                continue;
            }
            tell_turn_end(event_kind::expire, c.r.id, n, c.until - now_);
            leave(n);
        }
    }

    // The process on processor `n` stops running now and is ready.
    void leave(std::uint32_t n)
    {
        cpu& c = cpus_[n];
        if (now_ > c.start) {
            c.held = true; // until the processor is given, which may be to it again
            c.held_start = c.start;
            held_ = true;
        }
        if (c.quantum_end == never && p_.quantum() > 0)
            --untimed_;
        c.r.left = static_cast<std::int32_t>(c.until - now_);
        set_state(n, state::idle);
        join(c.r, false);
    }

    // 5: the free processors take ready processes.
    void dispatch()
    {
        for (std::uint32_t n = 0; n < cpu_count_ && !p_.empty(); ++n) {
            while (cpus_[n].st == state::idle && !p_.empty()) {
                tell_decision(n);
                give(n, p_.take());
                // What follows the bursts of the process whose turn comes
                // soon, when too many are ready for their bursts to stay in
                // the cache. Fetched here, not in a function of its own: a
                // function that only fetches ahead does nothing the
                // compiler must keep, and its call was left out. (rr -q 10
                // -j --switch=1 at a million processes, about 100k ready,
                // took 2.46 s instead of 2.80; with few ready, the reads
                // cost more than they saved.)
                if constexpr (turns_known)
                    if (has_io_ && p_.size() > many_ready)
                        if (const ready* near = p_.ahead(turns_ahead); near != nullptr && ends_in_a_turn(*near))
                            __builtin_prefetch(&bursts_[near->place + 1]);
            }
        }
    }
    static constexpr std::size_t turns_ahead = 8;
    static constexpr std::size_t many_ready = 16384;

    void tell_decision(std::uint32_t n)
    {
        if constexpr (Sink::tells) {
            const ready& next = p_.peek();
            event e{now_, event_kind::dispatch, next.id, n, next.left};
            p_.first(listed_ready, [&](const ready& r, auto&&... figure) {
                e.ready.emplace_back(r.id, r.left);
                (e.figures.emplace_back(figure), ...);
            });
            e.ready_count = p_.size();
            e.rule = p_.rule();
            if constexpr (requires { p_.why(); })
                e.why = p_.why();
            sink_.told(e);
        }
    }

    void write_held()
    {
        for (std::uint32_t n = 0; n < cpu_count_; ++n)
            write_held(n);
        held_ = false;
    }
    void write_held(std::uint32_t n)
    {
        cpu& c = cpus_[n];
        if (c.held)
            sink_.sliced({c.r.id, c.held_start, now_, n, slice_kind::run});
        c.held = false;
    }

    // Processor `n`, free, takes `r`, just taken from the queue.
    void give(std::uint32_t n, const ready& r)
    {
        cpu& c = cpus_[n];
        if (c.held && c.r.id == r.id) {
            // It goes on: one slice.
            c.held = false;
            begin_run(n, r);
            c.start = c.held_start;
            return;
        }
        write_held(n);
        if (r.left == 0) {
            sink_.sliced({r.id, now_, now_, n, slice_kind::run});
            complete(r.id, n);
            return;
        }
        const bool switches = s_.switch_cost > 0 && c.last != no_process && c.last != r.id;
        c.last = r.id;
        if (!switches) {
            begin_run(n, r);
            return;
        }
        set_state(n, state::switching);
        c.r = r;
        c.start = now_;
        c.until = now_ + s_.switch_cost;
        c.quantum_end = never;
        tell(event_kind::switch_start, r.id, n, c.until);
    }

    // The running processor of the worst rank, the lowest-numbered of
    // equals, with that rank; no_cpu when none runs.
    std::pair<std::uint32_t, std::uint32_t> worst_running() const
    {
        std::uint32_t victim = no_cpu;
        std::uint32_t worst = 0;
        for (std::uint32_t n = 0; n < top_; ++n) {
            const cpu& c = cpus_[n];
            if (c.st != state::running)
                continue;
            const std::uint32_t rank = p_.rank(c.r.id, static_cast<std::int32_t>(c.until - now_));
            if (victim == no_cpu || rank > worst) {
                victim = n;
                worst = rank;
            }
        }
        return {victim, worst};
    }

    // 6: preemption.
    void preempt()
    {
        while (!p_.empty()) {
            const ready best = p_.peek();
            const auto [victim, worst] = worst_running();
            if (victim == no_cpu || p_.rank(best.id, best.left) >= worst)
                return;
            cpu& c = cpus_[victim];
            if constexpr (Sink::tells) {
                event e{now_, event_kind::preempt, c.r.id, victim, c.until - now_, best.id};
                e.ready.emplace_back(best.id, best.left);
                e.rule = p_.rule();
                if constexpr (requires { p_.why(); })
                    e.why = p_.why();
                sink_.told(e);
            }
            p_.take();
            if (best.left == 0) {
                // Done at once: the interrupted process goes on, in a slice
                // of its own.
                if (now_ > c.start)
                    sink_.sliced({c.r.id, c.start, now_, victim, slice_kind::run});
                c.r.left = static_cast<std::int32_t>(c.until - now_);
                c.start = now_;
                sink_.sliced({best.id, now_, now_, victim, slice_kind::run});
                complete(best.id, victim);
                continue;
            }
            leave(victim);
            give(victim, best);
        }
    }

    const workload& w_;
    const setup& s_;
    Policy& p_;
    Sink& sink_;
    std::vector<cpu> cpus_;
    std::uint32_t cpu_count_ = static_cast<std::uint32_t>(cpus_.size());
    std::uint32_t top_ = 0; // past the highest-numbered processor not idle
    std::uint32_t free_ = cpu_count_; // the idle processors
    std::vector<arrival> arrivals_;
    std::vector<std::uint32_t> places_; // with I/O, by arrival: where in `bursts_`
    // With I/O, the bursts by arrival, each process's ended by -1.
    std::vector<std::int32_t> bursts_;
    bool has_io_ = w_.has_io(); // asked at every turn
    std::vector<io_state> io_states_; // by id, for a workload with I/O on the shared device
    std::size_t next_arrival_ = 0;
    std::int64_t now_ = 0;
    std::size_t completed_ = 0;
    std::size_t untimed_ = 0; // running processes whose quantum is not timed
    bool timed_now_ = false; // a quantum timed at a join ends at this instant
    bool held_ = false; // a processor holds a slice
    bool changed_ = false; // a process was made ready, or started after its switch
    // Unlimited devices: the I/O bursts under way, by their ends.
    std::priority_queue<io_end, std::vector<io_end>, std::greater<>> io_;
    // The shared device: its user, its I/O burst, and the processes queued
    // for it with theirs.
    ready device_user_{no_process, 0, 0, 0};
    std::int64_t device_free_ = 0;
    std::deque<ready> device_queue_;
    std::vector<ready> returning_;
};

template <class Policy, class Sink>
void simulate(const workload& w, const setup& s, Policy& p, Sink& sink)
{
    simulation<Policy, Sink> run(w, s, p, sink);
    run.run();
}

} // namespace engine
