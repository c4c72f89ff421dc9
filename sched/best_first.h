// The loop of srtf and priority: whenever the processor is to be given,
// the best ready process gets it, by a rank, the lower the better (the
// remaining time, or the priority), ties to the lower id; with preemption,
// an arriving process of a strictly better rank takes the processor from
// the running one, which on an equal rank keeps it.
//
// The ready processes that have not run yet are taken in an order fixed
// in advance, by burst (srtf) or by priority, ties to the lower id: they
// wait in sjf's ready set over their places in that order, and the one to
// come next is fetched as soon as it is known. (At ten million processes,
// most of them waiting at once, priority took 6.0 s and 59 bytes a process
// with a heap, 2.5 s and 36 with the ready set; srtf took 213 ms with the
// heap instead of 190 at a million.)
//
// The twist: the preempted wait apart, on a stack. It is in order, the
// best on top: the running process is better than every process on the
// stack, as it was chosen before them or preempted the one on top (and
// srtf's running process only gets better), so the best ready process is
// the better of the two on top, and a preemption and a resumption each
// take O(1). (With the preempted in a binary heap with the others, the
// first pass took 85 ms instead of 65 for priority --preemptive at a
// million processes, 77 instead of 66 for srtf.)
//
// A process whose burst is 0 takes no time: it completes the instant it
// gets the processor, and when it does so by preempting, the process it
// interrupted goes on at once and keeps its place as the running one.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "sched/proc_table.h"
#include "sched/ready_set.h"

namespace sched {

enum class ranked_by { remaining_time, priority };

template <ranked_by rank_by>
class best_first {
public:
    best_first(const batch& b, bool preemptive) : arrivals_(by_arrival(b)), preemptive_(preemptive)
    {
        // Sorted first, while the least else is held: the peak of memory.
        large_vector<std::uint32_t> rank_of;
        by_rank_ = by_remaining_time ? by_burst(b, &rank_of) : by_priority(b, &rank_of);
        // The arrivals named by their place in that order.
        for (std::size_t i = 0; i < arrivals_.size(); ++i) {
            if (i + prefetch_ahead < arrivals_.size())
                __builtin_prefetch(&rank_of[arrivals_[i + prefetch_ahead].id]);
            arrivals_[i].id = rank_of[arrivals_[i].id];
        }
        if constexpr (!by_remaining_time) {
            rank_of = large_vector<std::uint32_t>();
            bursts_.resize(by_rank_.size());
            for (std::size_t place = 0; place < by_rank_.size(); ++place) {
                if (place + prefetch_ahead < by_rank_.size())
                    __builtin_prefetch(&b[by_rank_[place + prefetch_ahead].id]);
                bursts_[place] = b[by_rank_[place].id].bt;
            }
        }
    }

    template <class Sink>
    void run(Sink& sink) const
    {
        const std::size_t size = arrivals_.size();
        waiting_set waiting(*this, size); // not run yet
        std::vector<ready> preempted; // the best last
        std::size_t next = 0; // the next to arrive
        std::int64_t clock = 0;
        bool running = false;
        ready current{}; // the running process, its remaining time as of `clock`
        std::int64_t start = 0; // of its run
        for (;;) {
            // The arrivals at this instant join, all of them before the
            // processor is given: the best of those that beat the running
            // process is held apart.
            bool held = false; // `better` holds one
            ready better{};
            for (; next < size && arrivals_[next].time <= clock; ++next) {
                const ready arriving = arrival(next);
                if (running && preemptive_ && arriving.rank() < (held ? better.rank() : current.rank())) {
                    if (held)
                        waiting.push(better);
                    better = arriving;
                    held = true;
                } else {
                    waiting.push(arriving);
                }
            }
            // The running process gives way to a better one: held apart, or
            // after a burst of 0 has completed, the best that waits.
            while (running && (held || (preemptive_ && !waiting.empty() && waiting.top().rank() < current.rank()))) {
                if (!held) {
                    better = waiting.top();
                    waiting.pop();
                }
                if (clock > start)
                    sink.run(current.id(), start, clock);
                start = clock;
                held = false;
                if (better.remaining == 0) {
                    sink.run(better.id(), clock, clock);
                    sink.complete(better.id(), clock);
                    continue;
                }
                preempted.push_back(current);
                current = better;
            }
            if (!running) {
                if (!preempted.empty() && (waiting.empty() || preempted.back().key < waiting.top().key)) {
                    current = preempted.back();
                    preempted.pop_back();
                } else if (!waiting.empty()) {
                    current = waiting.top();
                    waiting.pop();
                } else if (next < size) {
                    clock = arrivals_[next].time; // idle until the next arrival
                    continue;
                } else {
                    return;
                }
                if (current.remaining == 0) {
                    sink.run(current.id(), clock, clock);
                    sink.complete(current.id(), clock);
                    continue;
                }
                running = true;
                start = clock;
            }
            // It runs to its completion, or to the next arrival.
            const std::int64_t until = next < size ? arrivals_[next].time : std::numeric_limits<std::int64_t>::max();
            if (clock + current.remaining <= until) {
                clock += current.remaining;
                sink.run(current.id(), start, clock);
                sink.complete(current.id(), clock);
                running = false;
            } else {
                current.remaining -= static_cast<std::int32_t>(until - clock);
                if constexpr (rank_by == ranked_by::remaining_time)
                    current.key = key_of(static_cast<std::uint32_t>(current.remaining), current.id());
                clock = until;
            }
        }
    }

private:
    // A ready process: its rank and id as one number, the rank above, so
    // that one comparison orders by rank and then by id; and for one that
    // has not run yet, its place in that order.
    struct ready {
        std::uint64_t key;
        std::int32_t remaining;
        std::uint32_t place;

        std::uint32_t rank() const { return static_cast<std::uint32_t>(key >> 32); }
        std::uint32_t id() const { return static_cast<std::uint32_t>(key); }
    };
    static std::uint64_t key_of(std::uint32_t rank, std::uint32_t id) { return std::uint64_t{rank} << 32 | id; }

    static constexpr bool by_remaining_time = rank_by == ranked_by::remaining_time;

    // The i-th process to arrive.
    ready arrival(std::size_t i) const
    {
        if (i + prefetch_ahead < arrivals_.size())
            prefetch(arrivals_[i + prefetch_ahead].id);
        return of_rank(arrivals_[i].id);
    }
    // The process at `place` in the order the ready set keeps.
    ready of_rank(std::size_t place) const
    {
        const timed_id& p = by_rank_[place];
        const std::int32_t burst = by_remaining_time ? p.time : bursts_[place];
        return {key_of(static_cast<std::uint32_t>(p.time), p.id), burst, static_cast<std::uint32_t>(place)};
    }
    void prefetch(std::size_t place) const
    {
        __builtin_prefetch(&by_rank_[place]);
        if constexpr (!by_remaining_time)
            __builtin_prefetch(&bursts_[place]);
    }

    // The processes that have arrived and not run yet, in order of burst or
    // of priority, ties to the lower id: a bit each in a ready set. The one to come next is fetched as soon as
    // it is known, so that it is at hand when it is taken.
    class waiting_set {
    public:
        waiting_set(const best_first& policy, std::size_t size) : policy_(policy), set_(size) {}
        bool empty() const { return set_.empty(); }
        ready top() const { return policy_.of_rank(set_.smallest()); }
        void pop()
        {
            set_.take_smallest();
            fetch_next();
        }
        void push(const ready& r)
        {
            set_.insert(r.place);
            fetch_next();
        }

    private:
        void fetch_next() const
        {
            if (!set_.empty())
                policy_.prefetch(set_.smallest());
        }

        const best_first& policy_;
        ready_set set_;
    };

    large_vector<timed_id> arrivals_; // (arrival time, place in the ready set's order)
    large_vector<timed_id> by_rank_; // that order: (burst time or priority, id)
    large_vector<std::int32_t> bursts_; // priority's, in the same order
    bool preemptive_;
};

} // namespace sched
