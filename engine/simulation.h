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

// A process's arrival time with its id.
struct arrival {
    std::int32_t at;
    std::uint32_t id;
};

// The arrivals in order, ties to the lower id: an LSD radix sort by
// arrival, 16 bits a pass, a pass skipped where every time shares its
// digit.
std::vector<arrival> arrival_order(const workload& w);

// How many arrivals ahead the loop fetches the memory of a process.
inline constexpr std::size_t fetch_ahead = 16;

// Throws `message::failure`: process `id` would complete after 2147483647.
[[noreturn]] void reject_late(std::uint32_t id);

template <class Policy, class Sink>
class simulation {
public:
    simulation(const workload& w, const setup& s, Policy& p, Sink& sink)
        : w_(w), s_(s), p_(p), sink_(sink), procs_(w.size()), cpus_(s.cpus), arrivals_(arrival_order(w))
    {
        for (std::size_t id = 0; id < w.size(); ++id)
            procs_[id].left = w.burst(id, 0);
    }

    void run()
    {
        while (completed_ < w_.size()) {
            now_ = next_time();
            settle_processors();
            if (s_.expired_first)
                end_quanta();
            join_returns();
            join_arrivals();
            if (!s_.expired_first)
                end_quanta();
            dispatch();
            if (p_.preemptive())
                preempt();
            if (held_)
                write_held();
        }
    }

private:
    static constexpr std::int64_t never = std::numeric_limits<std::int64_t>::max();
    enum class state : std::uint8_t { idle, switching, running };

    struct proc {
        std::int32_t left; // of the CPU burst, as of the start of its run
        std::uint32_t burst = 0; // which burst
        std::int64_t since = 0; // ready since, queued for the device since, or in I/O since
        std::int64_t waited = 0;
        std::int64_t io_waited = 0;
    };
    struct cpu {
        state st = state::idle;
        std::uint32_t id = no_process;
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
    struct io_end {
        std::int64_t time;
        std::uint32_t id;
        bool operator>(const io_end& o) const { return time != o.time ? time > o.time : id > o.id; }
    };

    std::int64_t next_time() const
    {
        std::int64_t t = never;
        if (next_arrival_ < arrivals_.size())
            t = arrivals_[next_arrival_].at;
        if (!io_.empty())
            t = std::min(t, io_.top().time);
        if (device_user_ != no_process)
            t = std::min(t, device_free_);
        for (const cpu& c : cpus_)
            if (c.st != state::idle)
                t = std::min({t, c.until, c.quantum_end});
        return t;
    }

    void tell(event_kind kind, std::uint32_t id, std::uint32_t c, std::int64_t value,
              std::uint32_t other = no_process)
    {
        if constexpr (Sink::tells)
            sink_.told(event{now_, kind, id, c, value, other});
    }

    // 1: bursts and switches that end.
    void settle_processors()
    {
        for (std::uint32_t n = 0; n < cpus_.size(); ++n) {
            cpu& c = cpus_[n];
            if (c.st == state::switching && c.until == now_) {
                sink_.sliced({c.id, c.start, now_, n, slice_kind::switch_in});
                tell(event_kind::run_start, c.id, n, procs_[c.id].left);
                begin_run(n, c.id);
            } else if (c.st == state::running && c.until == now_) {
                sink_.sliced({c.id, c.start, now_, n, slice_kind::run});
                c.st = state::idle;
                end_burst(c.id, n);
            }
        }
    }

    void begin_run(std::uint32_t n, std::uint32_t id)
    {
        cpu& c = cpus_[n];
        proc& p = procs_[id];
        p.waited += now_ - p.since;
        c.st = state::running;
        c.id = id;
        c.start = now_;
        c.until = now_ + p.left;
        c.quantum_start = now_;
        c.quantum_end = p_.quantum() > 0 && !p_.empty() ? now_ + p_.quantum() : never;
        if (c.quantum_end == never && p_.quantum() > 0)
            ++untimed_;
    }

    void end_burst(std::uint32_t id, std::uint32_t n)
    {
        proc& p = procs_[id];
        if (cpus_[n].quantum_end == never && p_.quantum() > 0)
            --untimed_;
        if (p.burst + 1 == w_.burst_count(id)) {
            complete(id, n);
            return;
        }
        const std::int32_t io = w_.burst(id, p.burst + 1);
        tell(event_kind::burst_end, id, n, io);
        p.burst += 2;
        p.left = w_.burst(id, p.burst);
        if (s_.devices == io_devices::unlimited) {
            io_.push({now_ + io, id});
            p.since = now_; // its I/O starts
            return;
        }
        p.since = now_; // it queues for the device
        if (device_user_ == no_process) {
            start_device(id);
        } else {
            tell(event_kind::io_queued, id, no_cpu, static_cast<std::int64_t>(device_queue_.size()) + 1);
            device_queue_.push_back(id);
        }
    }

    void start_device(std::uint32_t id)
    {
        proc& p = procs_[id];
        p.io_waited += now_ - p.since;
        p.since = now_; // its I/O starts
        device_user_ = id;
        device_free_ = now_ + w_.burst(id, p.burst - 1);
        tell(event_kind::io_start, id, no_cpu, device_free_ - now_);
    }

    void complete(std::uint32_t id, std::uint32_t n)
    {
        if (now_ > std::numeric_limits<std::int32_t>::max()) [[unlikely]]
            reject_late(id);
        const proc& p = procs_[id];
        tell(event_kind::complete, id, n, 0);
        sink_.completed({id, now_, p.waited, p.io_waited});
        ++completed_;
    }

    // A process becomes ready.
    void join(std::uint32_t id, bool at_head)
    {
        proc& p = procs_[id];
        p.since = now_;
        p_.join(id, p.left, at_head);
        if (untimed_ > 0)
            time_quanta();
    }

    // Someone is ready: the quanta of processes running alone are timed,
    // each to its first boundary at the join (by default) or after it.
    void time_quanta()
    {
        const std::int64_t q = p_.quantum();
        for (cpu& c : cpus_) {
            if (c.st != state::running || c.quantum_end != never)
                continue;
            const std::int64_t since = now_ - c.quantum_start;
            const std::int64_t quanta = s_.expired_first ? since / q + 1 : std::max<std::int64_t>(1, (since + q - 1) / q);
            c.quantum_end = c.quantum_start + quanta * q;
            --untimed_;
        }
    }

    // 3: the processes back from I/O.
    void join_returns()
    {
        returning_.clear();
        while (!io_.empty() && io_.top().time == now_) {
            const std::uint32_t id = io_.top().id;
            io_.pop();
            sink_.sliced({id, procs_[id].since, now_, no_cpu, slice_kind::io});
            returning_.push_back(id);
        }
        if (device_user_ != no_process && device_free_ == now_) {
            sink_.sliced({device_user_, procs_[device_user_].since, now_, no_cpu, slice_kind::io});
            returning_.push_back(device_user_);
            device_user_ = no_process;
            if (!device_queue_.empty()) {
                const std::uint32_t next = device_queue_.front();
                device_queue_.pop_front();
                start_device(next);
            }
        }
        for (const std::uint32_t id : returning_)
            tell(event_kind::io_back, id, no_cpu, procs_[id].left);
        if (s_.io_back_first)
            for (std::size_t i = returning_.size(); i-- > 0;)
                join(returning_[i], true);
        else
            for (const std::uint32_t id : returning_)
                join(id, false);
    }

    void join_arrivals()
    {
        for (; next_arrival_ < arrivals_.size() && arrivals_[next_arrival_].at == now_; ++next_arrival_) {
            if (next_arrival_ + fetch_ahead < arrivals_.size()) {
                const std::uint32_t later = arrivals_[next_arrival_ + fetch_ahead].id;
                __builtin_prefetch(&procs_[later], 1);
                p_.prefetch(later);
            }
            const std::uint32_t id = arrivals_[next_arrival_].id;
            tell(event_kind::arrive, id, no_cpu, procs_[id].left);
            join(id, false);
        }
    }

    // 2 or 4: the quanta that end.
    void end_quanta()
    {
        for (std::uint32_t n = 0; n < cpus_.size(); ++n) {
            cpu& c = cpus_[n];
            if (c.st != state::running || c.quantum_end != now_)
                continue;
            if (p_.empty()) {
                tell(event_kind::keep, c.id, n, c.until - now_);
                c.quantum_start = now_;
                c.quantum_end = never;
                ++untimed_;
                continue;
            }
            tell(event_kind::expire, c.id, n, c.until - now_);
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
        procs_[c.id].left = static_cast<std::int32_t>(c.until - now_);
        c.st = state::idle;
        join(c.id, false);
    }

    // 5: the free processors take ready processes.
    void dispatch()
    {
        for (std::uint32_t n = 0; n < cpus_.size(); ++n) {
            while (cpus_[n].st == state::idle && !p_.empty()) {
                p_.upcoming([this](std::uint32_t id) { __builtin_prefetch(&procs_[id], 1); });
                tell_decision(n);
                give(n, p_.take());
            }
        }
    }

    void tell_decision(std::uint32_t n)
    {
        if constexpr (Sink::tells) {
            event e{now_, event_kind::dispatch, p_.peek(), n, procs_[p_.peek()].left};
            p_.first(listed_ready, [&](std::uint32_t id, std::int32_t left) { e.ready.emplace_back(id, left); });
            e.ready_count = p_.size();
            e.rule = p_.rule();
            sink_.told(e);
        }
    }

    void write_held()
    {
        for (std::uint32_t n = 0; n < cpus_.size(); ++n)
            write_held(n);
        held_ = false;
    }
    void write_held(std::uint32_t n)
    {
        cpu& c = cpus_[n];
        if (c.held)
            sink_.sliced({c.id, c.held_start, now_, n, slice_kind::run});
        c.held = false;
    }

    // Processor `n`, free, takes process `id`, just taken from the queue.
    void give(std::uint32_t n, std::uint32_t id)
    {
        cpu& c = cpus_[n];
        proc& p = procs_[id];
        if (c.held && c.id == id) {
            // It goes on: one slice.
            c.held = false;
            begin_run(n, id);
            c.start = c.held_start;
            return;
        }
        write_held(n);
        if (p.left == 0) {
            p.waited += now_ - p.since;
            sink_.sliced({id, now_, now_, n, slice_kind::run});
            complete(id, n);
            return;
        }
        const bool switches = s_.switch_cost > 0 && c.last != no_process && c.last != id;
        c.last = id;
        if (!switches) {
            begin_run(n, id);
            return;
        }
        c.st = state::switching;
        c.id = id;
        c.start = now_;
        c.until = now_ + s_.switch_cost;
        c.quantum_end = never;
        tell(event_kind::switch_start, id, n, c.until);
    }

    // 6: preemption.
    void preempt()
    {
        while (!p_.empty()) {
            const std::uint32_t best = p_.peek();
            const std::uint32_t best_rank = p_.rank(best, procs_[best].left);
            std::uint32_t victim = no_cpu;
            std::uint32_t worst = 0;
            for (std::uint32_t n = 0; n < cpus_.size(); ++n) {
                const cpu& c = cpus_[n];
                if (c.st != state::running)
                    continue;
                const std::uint32_t r = p_.rank(c.id, static_cast<std::int32_t>(c.until - now_));
                if (victim == no_cpu || r > worst) {
                    victim = n;
                    worst = r;
                }
            }
            if (victim == no_cpu || best_rank >= worst)
                return;
            cpu& c = cpus_[victim];
            if constexpr (Sink::tells) {
                event e{now_, event_kind::preempt, c.id, victim, c.until - now_, best};
                e.ready.emplace_back(best, procs_[best].left);
                e.rule = p_.rule();
                sink_.told(e);
            }
            p_.take();
            if (procs_[best].left == 0) {
                // Done at once: the interrupted process goes on, in a slice
                // of its own.
                if (now_ > c.start)
                    sink_.sliced({c.id, c.start, now_, victim, slice_kind::run});
                procs_[c.id].left = static_cast<std::int32_t>(c.until - now_);
                c.start = now_;
                give(victim, best);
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
    std::vector<proc> procs_;
    std::vector<cpu> cpus_;
    std::vector<arrival> arrivals_;
    std::size_t next_arrival_ = 0;
    std::int64_t now_ = 0;
    std::size_t completed_ = 0;
    std::size_t untimed_ = 0; // running processes whose quantum is not timed
    bool held_ = false; // a processor holds a slice
    // Unlimited devices: the I/O bursts under way, by their ends.
    std::priority_queue<io_end, std::vector<io_end>, std::greater<>> io_;
    // The shared device: its user, and the processes queued for it.
    std::uint32_t device_user_ = no_process;
    std::int64_t device_free_ = 0;
    std::deque<std::uint32_t> device_queue_;
    std::vector<std::uint32_t> returning_;
};

template <class Policy, class Sink>
void simulate(const workload& w, const setup& s, Policy& p, Sink& sink)
{
    simulation<Policy, Sink> run(w, s, p, sink);
    run.run();
}

} // namespace engine
