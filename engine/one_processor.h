// The simulation of engine/simulation.h for the commonest run: one
// processor, no I/O, no switch cost, and a sink that takes no story. Its
// rules are the general loop's, instant by instant; only what cannot
// happen here is left out: the loops over processors, the I/O and the
// device, the switches, the search for the next instant among processors.
// The arrivals in order are given, worked out once for all the passes.
// (At 1e5 processes, schedsim -a rr -q 10 took 166 million instructions
// instead of 218 with the general loop, srtf 141 instead of 175.)
// Under fcfs the processes run in the order they arrive, one after
// another: the loop is then one turn a process. (At a million processes,
// schedsim -a fcfs took 0.10 s instead of 0.12.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

#include "engine/events.h"
#include "engine/simulation.h"
#include "engine/workload.h"

namespace engine {

// Whether `w` under `s` is a run for one_processor_run.
inline bool runs_on_one_processor(const workload& w, const setup& s)
{
    return s.cpus == 1 && s.switch_cost == 0 && !w.has_io();
}

template <class Policy, class Sink>
class one_processor_run {
    static_assert(!Sink::tells, "the story is told by the general loop");

public:
    one_processor_run(const workload& w, const setup& s, std::span<const arrival> arrivals, Policy& p, Sink& sink)
        : size_(w.size()), expired_first_(s.expired_first), p_(p), sink_(sink), arrivals_(arrivals)
    {
    }

    void run()
    {
        if constexpr (requires { Policy::runs_in_arrival_order; }) {
            run_in_arrival_order();
            return;
        }
        if constexpr (requires { Policy::runs_in_rounds; }) {
            run_in_rounds();
            return;
        }
        while (completed_ < size_) {
            std::int64_t t = next_arrival_ < arrivals_.size() ? arrivals_[next_arrival_].at : never;
            if (running_)
                t = std::min({t, until_, quantum_end_});
            if constexpr (requires { p_.next_change(0U); })
                if (running_) {
                    const std::uint32_t worst = p_.rank(r_.id, static_cast<std::int32_t>(until_ - now_));
                    if (p_.next_change(worst) <= t) {
                        t = p_.next_change(worst);
                        changed_ = true;
                    }
                }
            now_ = t;
            if constexpr (requires { p_.clock(now_); })
                p_.clock(now_);
            if (running_ && until_ == now_)
                end_burst();
            if (expired_first_)
                end_quantum();
            join_arrivals();
            if (!expired_first_)
                end_quantum();
            while (!running_ && !p_.empty())
                give(p_.take());
            if (p_.preemptive() && changed_) {
                changed_ = false;
                preempt();
            }
            write_held();
        }
    }

private:
    static constexpr std::int64_t never = std::numeric_limits<std::int64_t>::max();
    static constexpr bool picks_every_quantum = requires { Policy::picks_every_quantum; };

    // Each process runs its burst out as it comes, once the one before it
    // is done: the loop's instants, one a process.
    void run_in_arrival_order()
    {
        for (const arrival& a : arrivals_) {
            now_ = std::max<std::int64_t>(now_, a.at);
            const std::int64_t start = now_;
            now_ += a.first;
            sink_.sliced({a.id, start, now_, 0, slice_kind::run});
            complete(a.id);
        }
    }

    // Round robin: the loop's instants, one a turn. The queue's head runs a
    // quantum, or its burst out when that is less, and goes to the tail
    // after those that arrived meanwhile (and at the quantum's end, unless
    // the expired go first). Alone, it runs on to the first boundary of its
    // quanta at or after the next arrival (after it when the expired go
    // first): no instant between them changes anything. (At 1e5
    // processes, schedsim -a rr -q 10 took 308 million instructions instead
    // of 338 with the loop of instants.)
    void run_in_rounds()
    {
        const std::int64_t q = p_.quantum();
        // Held here, not in the members, which the calls to the sink could
        // change as far as the compiler knows.
        const arrival* const arrivals = arrivals_.data();
        const std::size_t size = arrivals_.size();
        std::size_t next = 0;
        // The next arrival's time, `never` after the last.
        std::int64_t next_at = size > 0 ? arrivals[0].at : never;
        std::int64_t now = 0;
        const auto join_until = [&](std::int64_t until) {
            while (next_at <= until) {
                p_.join({arrivals[next].id, arrivals[next].first, 0}, false);
                next_at = ++next < size ? arrivals[next].at : never;
            }
        };
        for (;;) {
            join_until(now);
            if (p_.empty()) {
                if (next_at == never)
                    break;
                now = next_at; // idle until then
                continue;
            }
            ready r = p_.take();
            std::int64_t length = std::min<std::int64_t>(q, r.left);
            if (p_.empty() && next_at != never) {
                const std::int64_t ahead = next_at - now; // > 0
                const std::int64_t quanta = expired_first_ ? ahead / q + 1 : (ahead + q - 1) / q;
                length = std::min<std::int64_t>(quanta * q, r.left);
            } else if (p_.empty()) {
                length = r.left;
            }
            const std::int64_t start = now;
            now += length;
            sink_.sliced({r.id, start, now, 0, slice_kind::run});
            if (length == r.left) {
                now_ = now;
                complete(r.id);
                continue;
            }
            r.left -= static_cast<std::int32_t>(length);
            join_until(expired_first_ ? now - 1 : now);
            p_.join(r, false);
        }
        next_arrival_ = next;
        now_ = now;
    }

    void end_burst()
    {
        sink_.sliced({r_.id, start_, now_, 0, slice_kind::run});
        running_ = false;
        if constexpr (requires { p_.stopped(r_); })
            p_.stopped(r_);
        untimed_ = false;
        complete(r_.id);
    }

    void complete(std::uint32_t id)
    {
        if (now_ > std::numeric_limits<std::int32_t>::max()) [[unlikely]]
            reject_late(id);
        sink_.completed({id, now_, 0});
        ++completed_;
    }

    void begin_run(const ready& r)
    {
        running_ = true;
        r_ = r;
        start_ = now_;
        until_ = now_ + r.left;
        quantum_start_ = now_;
        std::int64_t turn = p_.quantum();
        if constexpr (requires { p_.turn(r.id); })
            turn = p_.turn(r.id);
        quantum_end_ = p_.quantum() > 0 && (picks_every_quantum || !p_.empty()) ? now_ + turn : never;
        untimed_ = quantum_end_ == never && p_.quantum() > 0;
    }

    // A process becomes ready; a process running alone has its quantum
    // timed from now on, to its first boundary at the join (by default) or
    // after it.
    void join(const ready& r)
    {
        p_.join(r, false);
        changed_ = true;
        if (!untimed_)
            return;
        const std::int64_t q = p_.quantum();
        const std::int64_t since = now_ - quantum_start_;
        const std::int64_t quanta = expired_first_ ? since / q + 1 : std::max<std::int64_t>(1, (since + q - 1) / q);
        quantum_end_ = quantum_start_ + quanta * q;
        untimed_ = false;
    }

    void join_arrivals()
    {
        for (; next_arrival_ < arrivals_.size() && arrivals_[next_arrival_].at == now_; ++next_arrival_) {
            if (next_arrival_ + fetch_ahead < arrivals_.size())
                p_.prefetch(arrivals_[next_arrival_ + fetch_ahead].id);
            const arrival& a = arrivals_[next_arrival_];
            join({a.id, a.first, 0});
        }
    }

    void end_quantum()
    {
        if (p_.quantum() == 0 || !running_ || quantum_end_ != now_)
            return;
        if (p_.empty() && !picks_every_quantum) {
            quantum_start_ = now_;
            quantum_end_ = never;
            untimed_ = true;
            return;
        }
        leave();
    }

    // The running process stops now and is ready.
    void leave()
    {
        if (now_ > start_) {
            held_ = true; // until the processor is given, which may be to it again
            held_start_ = start_;
        }
        untimed_ = false;
        r_.left = static_cast<std::int32_t>(until_ - now_);
        running_ = false;
        join(r_);
    }

    void write_held()
    {
        if (held_)
            sink_.sliced({r_.id, held_start_, now_, 0, slice_kind::run});
        held_ = false;
    }

    // The free processor takes `r`, just taken from the queue.
    void give(const ready& r)
    {
        if (held_ && r_.id == r.id) {
            held_ = false; // it goes on: one slice
            begin_run(r);
            start_ = held_start_;
            return;
        }
        write_held();
        if (r.left == 0) {
            sink_.sliced({r.id, now_, now_, 0, slice_kind::run});
            complete(r.id);
            return;
        }
        begin_run(r);
    }

    void preempt()
    {
        while (running_ && !p_.empty()) {
            const ready best = p_.peek();
            if (p_.rank(best.id, best.left) >= p_.rank(r_.id, static_cast<std::int32_t>(until_ - now_)))
                return;
            p_.take();
            if (best.left == 0) {
                // Done at once: the interrupted process goes on, in a slice
                // of its own.
                if (now_ > start_)
                    sink_.sliced({r_.id, start_, now_, 0, slice_kind::run});
                r_.left = static_cast<std::int32_t>(until_ - now_);
                start_ = now_;
                sink_.sliced({best.id, now_, now_, 0, slice_kind::run});
                complete(best.id);
                continue;
            }
            leave();
            give(best);
        }
    }

    const std::size_t size_;
    const bool expired_first_;
    Policy& p_;
    Sink& sink_;
    std::span<const arrival> arrivals_;
    std::size_t next_arrival_ = 0;
    std::size_t completed_ = 0;
    std::int64_t now_ = 0;
    // The processor: whether it runs, its process with its burst left as of
    // `start_`, the end of its burst and of its quantum (never: not timed).
    bool running_ = false;
    ready r_{};
    std::int64_t start_ = 0;
    std::int64_t until_ = 0;
    std::int64_t quantum_start_ = 0;
    std::int64_t quantum_end_ = never;
    bool untimed_ = false; // it runs with a quantum not timed
    // The slice of the process that left at this instant, held so that it
    // goes on when the process is given the processor again at once.
    bool held_ = false;
    std::int64_t held_start_ = 0;
    bool changed_ = false; // a process was made ready
};

} // namespace engine
