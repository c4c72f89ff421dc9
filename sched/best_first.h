// The loop of srtf and priority: whenever the processor is to be given,
// the best ready process gets it, by a rank, the lower the better (the
// remaining time, or the priority), ties to the lower id; with preemption,
// an arriving process of a strictly better rank takes the processor from
// the running one, which on an equal rank keeps it.
//
// The ready processes that have not run yet wait in a heap, the plain
// structure for a set whose least is taken, so that a batch is scheduled in
// O(n log n) whatever its times. The twist: the preempted wait apart, on a
// stack. It is in order, the best on top: the running process is better
// than every process on the stack, as it was chosen before them or
// preempted the one on top (and srtf's running process only gets better),
// so the best ready process is the better of the two on top, and a
// preemption and a resumption each take O(1). (With the preempted in the
// heap, the first pass took 85 ms instead of 65 for priority --preemptive
// at a million processes, 77 instead of 66 for srtf.)
//
// A process whose burst is 0 takes no time: it completes the instant it
// gets the processor, and when it does so by preempting, the process it
// interrupted goes on at once and keeps its place as the running one.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "sched/proc_table.h"

namespace sched {

// A min-heap of items ordered by their `key`, four children a node: half
// the depth of a binary heap, for three more comparisons a level among
// children that lie side by side in memory. (With two children, srtf took
// 1.14 times as long at a million processes.)
template <class T>
class quaternary_heap {
public:
    static constexpr std::size_t arity = 2;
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
        // The times the loop needs, gathered in order of arrival, so that it
        // reads them in turn and not all over the batch: a gather with the
        // batch fetched ahead. (Reading them from the batch, srtf took 225
        // ms instead of 211 at a million processes, priority --preemptive
        // 258 instead of 233.)
        bursts_.resize(arrivals_.size());
        if constexpr (rank_by == ranked_by::priority)
            priorities_.resize(arrivals_.size());
        for (std::size_t i = 0; i < arrivals_.size(); ++i) {
            if (i + prefetch_ahead < arrivals_.size()) {
                const std::uint32_t ahead = arrivals_[i + prefetch_ahead].id;
                __builtin_prefetch(&b[ahead]);
                if constexpr (rank_by == ranked_by::priority)
                    __builtin_prefetch(&b.priority(ahead));
            }
            bursts_[i] = b[arrivals_[i].id].bt;
            if constexpr (rank_by == ranked_by::priority)
                priorities_[i] = b.priority(arrivals_[i].id);
        }
    }

    template <class Sink>
    void run(Sink& sink) const
    {
        quaternary_heap<ready> waiting; // not run yet
        std::vector<ready> preempted; // the best last
        const std::size_t size = arrivals_.size();
        std::size_t next = 0; // the next to arrive
        std::int64_t clock = 0;
        bool running = false;
        ready current{}; // the running process, its remaining time as of `clock`
        std::int64_t start = 0; // of its run
        for (;;) {
            // The arrivals at this instant join, all of them before the
            // processor is given: the best of those that beat the running
            // process is held apart.
            std::optional<ready> better;
            for (; next < size && arrivals_[next].time <= clock; ++next) {
                const ready arriving = arrival(next);
                if (running && preemptive_ && arriving.rank() < (better ? better->rank() : current.rank())) {
                    if (better)
                        waiting.push(*better);
                    better = arriving;
                } else {
                    waiting.push(arriving);
                }
            }
            // The running process gives way to a better one: held apart, or
            // after a burst of 0 has completed, the best that waits.
            while (running && (better || (preemptive_ && !waiting.empty() && waiting.top().rank() < current.rank()))) {
                if (!better) {
                    better = waiting.top();
                    waiting.pop();
                }
                if (clock > start)
                    sink.run(current.id(), start, clock);
                start = clock;
                if (better->remaining == 0) {
                    sink.run(better->id(), clock, clock);
                    sink.complete(better->id(), clock);
                    better.reset();
                    continue;
                }
                preempted.push_back(current);
                current = *better;
                better.reset();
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
    // that one comparison orders by rank and then by id.
    struct ready {
        std::uint64_t key;
        std::int32_t remaining;

        std::uint32_t rank() const { return static_cast<std::uint32_t>(key >> 32); }
        std::uint32_t id() const { return static_cast<std::uint32_t>(key); }
    };
    static std::uint64_t key_of(std::uint32_t rank, std::uint32_t id) { return std::uint64_t{rank} << 32 | id; }

    // The i-th process to arrive.
    ready arrival(std::size_t i) const
    {
        const std::uint32_t id = arrivals_[i].id;
        const std::int32_t burst = bursts_[i];
        if constexpr (rank_by == ranked_by::remaining_time)
            return {key_of(static_cast<std::uint32_t>(burst), id), burst};
        else
            return {key_of(static_cast<std::uint32_t>(priorities_[i]), id), burst};
    }

    large_vector<timed_id> arrivals_; // (arrival time, id)
    large_vector<std::int32_t> bursts_; // in the same order
    large_vector<std::int32_t> priorities_; // the same, for priority
    bool preemptive_;
};

} // namespace sched
