// The policies the engine runs, each the ready queue and the rule that
// picks from it. A policy has
//   std::int64_t quantum() const;    the most a process runs at a turn, 0 for no limit
//   bool preemptive() const;         whether a better ready process takes a processor
//   std::uint32_t rank(id, left) const;  for preemption, the lower the better
//   void join(const ready&, at_head);  a process becomes ready (engine/events.h)
//   bool empty() const; std::size_t size() const;
//   const ready& peek() const;       the one it would take next
//   ready take();
//   void first(n, visit) const;      visit(ready) for the first n in its order, or
//                                    visit(ready, figure) with the figure its rule compares
//   const char* rule() const;        why the one taken was taken, for the story
//   void prefetch(id) const;         fetch ahead what `rank` and `join` will read of `id`
// and, when it needs them (the engine looks for each):
//   void clock(now);                 the time of each instant, before anyone joins or is taken
//   std::string why() const;         the rule with the figures of the pick peek() gives
//   std::int64_t next_change(worst) const;  the next instant a ready process comes to rank better
//                                    than `worst` with no event, for preemption
//   static constexpr bool picks_every_quantum;  a quantum's end is a pick, also with no one else ready
//   static constexpr bool runs_in_arrival_order;  on one processor with no I/O, each runs its burst out
//                                    in the order of arrival (one_processor.h runs it so)
//   static constexpr bool runs_in_rounds;  on one processor with no I/O, the head runs a quantum
//                                    and goes to the tail, with no preemption (one_processor.h
//                                    runs it a turn at a time)
//   std::int64_t turn(id) const;     the quantum of `id`'s turn, when it is the process's own
//   void stopped(const ready&);      the process ends its CPU burst (for I/O, or complete)
//   static constexpr const char* turn_name;  what the story calls a turn ("quantum" without it)
//   const ready* ahead(k) const;     the k-th after the one it would take next, or nullptr: its
//                                    turns to come, for the engine to fetch their bursts ahead
// `at_head` asks a queue to put the process first; a policy that orders by
// rank alone has no head to put it at.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <queue>
#include <span>
#include <vector>

#include "engine/events.h"
#include "engine/workload.h"

namespace engine {

// First in, first out, the queue of fcfs and round robin: a ring of a
// power of two slots, doubled when full, so that the queue allocates only
// as it grows (a deque allocated and freed a block every few dozen turns).
class fifo_queue {
public:
    [[gnu::always_inline]] void join(const ready& r, bool at_head)
    {
        if (size_ == ring_.size())
            grow();
        if (at_head) {
            head_ = (head_ + ring_.size() - 1) & (ring_.size() - 1);
            ring_[head_] = r;
        } else {
            ring_[(head_ + size_) & (ring_.size() - 1)] = r;
        }
        ++size_;
    }
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    const ready& peek() const { return ring_[head_]; }
    ready take()
    {
        const ready r = ring_[head_];
        head_ = (head_ + 1) & (ring_.size() - 1);
        --size_;
        return r;
    }
    template <class Visit>
    void first(std::size_t n, Visit&& visit) const
    {
        for (std::size_t i = 0; i < n && i < size_; ++i)
            visit(ring_[(head_ + i) & (ring_.size() - 1)]);
    }
    const ready* ahead(std::size_t k) const { return k < size_ ? &ring_[(head_ + k) & (ring_.size() - 1)] : nullptr; }
    static std::uint32_t rank(std::uint32_t, std::int32_t) { return 0; }
    static void prefetch(std::uint32_t) {}

private:
    // Out of line, so that `join`, at every turn, is inlined.
    [[gnu::noinline, gnu::cold]] void grow()
    {
        std::vector<ready> bigger(std::max<std::size_t>(16, 2 * ring_.size()));
        for (std::size_t i = 0; i < size_; ++i)
            bigger[i] = ring_[(head_ + i) & (ring_.size() - 1)];
        ring_.swap(bigger);
        head_ = 0;
    }

    std::vector<ready> ring_;
    std::size_t head_ = 0;
    std::size_t size_ = 0;
};

// The first n of a binary heap ordered by `later` (n at most
// listed_ready), from a small heap of the heap's places whose parents were
// visited: n log n, whatever the size. The small heap has at most n + 1
// places, held on the stack. Returns how many it visited.
template <class Entry, class Later, class Visit>
std::size_t first_of_heap(std::span<const Entry> heap, std::size_t n, Later later, Visit&& visit)
{
    const auto later_place = [&](std::size_t a, std::size_t b) { return later(heap[a], heap[b]); };
    std::array<std::size_t, listed_ready + 1> frontier{};
    std::size_t size = 0;
    if (!heap.empty())
        frontier[size++] = 0;
    n = std::min(n, listed_ready);
    std::size_t visited = 0;
    for (; visited < n && size > 0; ++visited) {
        std::pop_heap(frontier.begin(), frontier.begin() + size, later_place);
        const std::size_t place = frontier[--size];
        visit(heap[place]);
        for (const std::size_t child : {2 * place + 1, 2 * place + 2}) {
            if (child < heap.size()) {
                frontier[size++] = child;
                std::push_heap(frontier.begin(), frontier.begin() + size, later_place);
            }
        }
    }
    return visited;
}

// The ready processes by a rank, ties to the lower id: a binary heap of
// the rank and id as one number, the rank above.
class ranked_queue {
public:
    void push(std::uint32_t rank, const ready& r)
    {
        heap_.push_back({std::uint64_t{rank} << 32 | r.id, r.left, r.burst, r.place});
        std::push_heap(heap_.begin(), heap_.end(), later{});
    }
    bool empty() const { return heap_.empty(); }
    std::size_t size() const { return heap_.size(); }
    ready peek() const { return of(heap_.front()); }
    ready take()
    {
        const ready r = peek();
        std::pop_heap(heap_.begin(), heap_.end(), later{});
        heap_.pop_back();
        return r;
    }
    // The first n in order (n at most listed_ready).
    template <class Visit>
    void first(std::size_t n, Visit&& visit) const
    {
        first_of_heap(std::span<const entry>(heap_), n, later{}, [&](const entry& e) { visit(of(e)); });
    }

private:
    struct entry {
        std::uint64_t key;
        std::int32_t left;
        std::uint32_t burst;
        std::uint32_t place;
    };
    static ready of(const entry& e) { return {static_cast<std::uint32_t>(e.key), e.left, e.burst, e.place}; }
    struct later {
        bool operator()(const entry& a, const entry& b) const { return a.key > b.key; }
    };
    std::vector<entry> heap_;
};

// First come, first served: the queue's head runs its burst out.
class fcfs_policy : public fifo_queue {
public:
    explicit fcfs_policy(const workload&) {}
    static std::int64_t quantum() { return 0; }
    static bool preemptive() { return false; }
    static const char* rule() { return "the first in the queue"; }
    // On one processor with no I/O, the processes run in the order they
    // arrive.
    static constexpr bool runs_in_arrival_order = true;
};

// Round robin: the queue's head runs at most a quantum.
class round_robin_policy : public fifo_queue {
public:
    round_robin_policy(const workload&, std::int64_t quantum) : quantum_(quantum) {}
    std::int64_t quantum() const { return quantum_; }
    static bool preemptive() { return false; }
    static const char* rule() { return "the head of the queue"; }
    static constexpr bool runs_in_rounds = true;

private:
    std::int64_t quantum_;
};

// The ready processes by a rank, ties to the lower id, as ranked_queue
// takes them: a bucket queue. Each rank below `bucketed` has a bucket of
// its own, a binary heap by id, and a bitmap says which buckets hold a
// process, so that the best is the least id of the lowest bucket, found by
// two counts of trailing zeros. The twist: the processes join a bucket in
// no order of id, so that a join rises a level or two of its bucket's
// heap, where in one heap of them all a process that ranks better than
// most of those waiting rose nearly to the top, and a take sinks through
// a bucket's few levels, not the whole queue's. A rank from `bucketed` up
// waits in a ranked_queue, after every bucket. (At a million processes,
// schedsim -a priority -p took 0.20 s instead of 0.24 with the one heap,
// srtf 0.18 instead of 0.21, sjf 0.17 instead of 0.21.)
class bucket_queue {
public:
    void push(std::uint32_t rank, const ready& r)
    {
        ++size_;
        if (rank >= bucketed) {
            rest_.push(rank, r);
            return;
        }
        if (rank >= buckets_.size())
            buckets_.resize(rank + 1);
        std::vector<ready>& b = buckets_[rank];
        b.push_back(r);
        std::push_heap(b.begin(), b.end(), later_id{});
        words_[rank / 64] |= std::uint64_t{1} << (rank % 64);
        summary_ |= std::uint64_t{1} << (rank / 64);
    }
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    ready peek() const { return summary_ != 0 ? buckets_[lowest()].front() : rest_.peek(); }
    ready take()
    {
        --size_;
        if (summary_ == 0)
            return rest_.take();
        const std::size_t rank = lowest();
        std::vector<ready>& b = buckets_[rank];
        const ready r = b.front();
        std::pop_heap(b.begin(), b.end(), later_id{});
        b.pop_back();
        if (b.empty()) {
            words_[rank / 64] &= ~(std::uint64_t{1} << (rank % 64));
            if (words_[rank / 64] == 0)
                summary_ &= ~(std::uint64_t{1} << (rank / 64));
        }
        return r;
    }
    // The first n in order (n at most listed_ready): the buckets' from the
    // lowest, then the rest's.
    template <class Visit>
    void first(std::size_t n, Visit&& visit) const
    {
        n = std::min(n, listed_ready);
        for (std::size_t word = 0; word < words_.size() && n > 0; ++word) {
            for (std::uint64_t bits = words_[word]; bits != 0 && n > 0; bits &= bits - 1) {
                const std::size_t rank = word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
                n -= first_of_heap(std::span<const ready>(buckets_[rank]), n, later_id{}, visit);
            }
        }
        if (n > 0)
            rest_.first(n, visit);
    }

private:
    static constexpr std::uint32_t bucketed = 4096; // a bit a bucket in 64 words
    struct later_id {
        bool operator()(const ready& a, const ready& b) const { return a.id > b.id; }
    };
    std::size_t lowest() const
    {
        const auto word = static_cast<std::size_t>(std::countr_zero(summary_));
        return word * 64 + static_cast<std::size_t>(std::countr_zero(words_[word]));
    }

    std::vector<std::vector<ready>> buckets_; // up to the highest rank that joined
    std::array<std::uint64_t, bucketed / 64> words_{};
    std::uint64_t summary_ = 0; // a bit a word with a bit set
    ranked_queue rest_;
    std::size_t size_ = 0;
};

// Shortest job first, and with preemption shortest remaining time first:
// the least burst left runs.
class shortest_policy : public bucket_queue {
public:
    shortest_policy(const workload&, bool preemptive) : preemptive_(preemptive) {}
    static std::int64_t quantum() { return 0; }
    bool preemptive() const { return preemptive_; }
    static std::uint32_t rank(std::uint32_t, std::int32_t left) { return static_cast<std::uint32_t>(left); }
    void join(const ready& r, bool) { push(rank(r.id, r.left), r); }
    const char* rule() const { return preemptive_ ? "the shortest time left" : "the shortest burst"; }
    static void prefetch(std::uint32_t) {}

private:
    bool preemptive_;
};

// Priority, the lower number first.
class priority_policy : public bucket_queue {
public:
    priority_policy(const workload& w, bool preemptive) : w_(w), preemptive_(preemptive) {}
    static std::int64_t quantum() { return 0; }
    bool preemptive() const { return preemptive_; }
    std::uint32_t rank(std::uint32_t id, std::int32_t) const { return static_cast<std::uint32_t>(w_.priority(id)); }
    void join(const ready& r, bool) { push(rank(r.id, r.left), r); }
    static const char* rule() { return "the best priority"; }
    void prefetch(std::uint32_t id) const { w_.prefetch_priority(id); }

private:
    const workload& w_;
    bool preemptive_;
};

} // namespace engine
