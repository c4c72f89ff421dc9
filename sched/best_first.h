// The loop of srtf and priority: whenever the processor is to be given,
// the best ready process gets it, by a rank, the lower the better (the
// remaining time, or the priority), ties to the lower id; with preemption,
// an arriving process of a strictly better rank takes the processor from
// the running one, which on an equal rank keeps it.
//
// The ready processes that have not run yet are kept in the order they
// would be taken in: priority's in a heap, the plain structure for a set
// whose least is taken, so that a batch is scheduled in O(n log n)
// whatever its times; srtf's, whose order is their burst's, in sjf's ready
// set over their places in order of burst, each fetched as soon as it is
// the next. (srtf took 213 ms with the heap instead of 190 at a million
// processes; priority, for which the sort by priority and its gathers cost
// more than the heap, took 190 ms with the ready set instead of 174.)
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

// A min-heap of items ordered by their `key`, four children a node: half
// the depth of a binary heap, for three more comparisons a level among
// children that lie side by side in memory. (With two children, priority
// --preemptive took 1.12 times as long at a million processes.)
template <class T>
class quaternary_heap {
public:
    static constexpr std::size_t arity = 4;
    bool empty() const { return items_.empty(); }
    const T& top() const { return items_.front(); }

    void push(const T& item)
    {
        std::size_t at = items_.size();
        items_.push_back(item);
        while (at > 0) {
            const std::size_t parent = (at - 1) / arity;
            if (!(item.key < items_[parent].key))
                break;
            items_[at] = items_[parent];
            at = parent;
        }
        items_[at] = item;
    }

    void pop()
    {
        const T last = items_.back();
        items_.pop_back();
        const std::size_t size = items_.size();
        if (size == 0)
            return;
        std::size_t at = 0;
        for (;;) {
            const std::size_t first = arity * at + 1;
            if (first >= size)
                break;
            std::size_t least = first;
            for (std::size_t child = first + 1; child < std::min(first + arity, size); ++child)
                least = items_[child].key < items_[least].key ? child : least;
            if (!(items_[least].key < last.key))
                break;
            items_[at] = items_[least];
            at = least;
        }
        items_[at] = last;
    }

private:
    std::vector<T> items_;
};

enum class ranked_by { remaining_time, priority };

template <ranked_by rank_by>
class best_first {
public:
    best_first(const batch& b, bool preemptive) : arrivals_(by_arrival(b)), preemptive_(preemptive)
    {
        if constexpr (by_remaining_time) {
            // Sorted first, while the least else is held: the peak of memory.
            large_vector<std::uint32_t> rank_of;
            by_rank_ = by_burst(b, &rank_of);
            // The arrivals named by their place in that order.
            for (std::size_t i = 0; i < arrivals_.size(); ++i) {
                if (i + prefetch_ahead < arrivals_.size())
                    __builtin_prefetch(&rank_of[arrivals_[i + prefetch_ahead].id]);
                arrivals_[i].id = rank_of[arrivals_[i].id];
            }
        } else {
            // The times the loop needs, gathered in order of arrival, so that
            // it reads them in turn and not all over the batch: a gather with
            // the batch fetched ahead. (Reading them from the batch, priority
            // --preemptive took 258 ms instead of 233 at a million processes.)
            bursts_.resize(arrivals_.size());
            priorities_.resize(arrivals_.size());
            for (std::size_t i = 0; i < arrivals_.size(); ++i) {
                if (i + prefetch_ahead < arrivals_.size()) {
                    const std::uint32_t ahead = arrivals_[i + prefetch_ahead].id;
                    __builtin_prefetch(&b[ahead]);
                    __builtin_prefetch(&b.priority(ahead));
                }
                bursts_[i] = b[arrivals_[i].id].bt;
                priorities_[i] = b.priority(arrivals_[i].id);
            }
        }
    }

    template <class Sink>
    void run(Sink& sink) const
    {
        const std::size_t size = arrivals_.size();
        // Not run yet.
        auto waiting = [&] {
            if constexpr (by_remaining_time)
                return waiting_set(*this, size);
            else
                return quaternary_heap<ready>();
        }();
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
        if constexpr (by_remaining_time) {
            if (i + prefetch_ahead < arrivals_.size())
                prefetch(arrivals_[i + prefetch_ahead].id);
            return of_rank(arrivals_[i].id);
        } else {
            const std::uint32_t id = arrivals_[i].id;
            return {key_of(static_cast<std::uint32_t>(priorities_[i]), id), bursts_[i], 0};
        }
    }
    // srtf's process at `place` in order of burst time.
    ready of_rank(std::size_t place) const
    {
        const timed_id& p = by_rank_[place];
        return {key_of(static_cast<std::uint32_t>(p.time), p.id), p.time, static_cast<std::uint32_t>(place)};
    }
    void prefetch(std::size_t place) const { __builtin_prefetch(&by_rank_[place]); }

    // srtf's processes that have arrived and not run yet, in order of burst,
    // ties to the lower id: a bit each in a ready set. The one to come next is fetched as soon as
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

    // (arrival time, id), for srtf (arrival time, place in order of burst).
    large_vector<timed_id> arrivals_;
    large_vector<timed_id> by_rank_; // srtf's order of burst: (burst time, id)
    large_vector<std::int32_t> bursts_; // priority's, in order of arrival
    large_vector<std::int32_t> priorities_; // the same
    bool preemptive_;
};

} // namespace sched
