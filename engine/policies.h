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
    // The first n in order (n at most listed_ready), from a small heap of
    // the heap's places whose parents were visited: n log n, whatever the
    // size. The small heap has at most n + 1 places, held on the stack.
    template <class Visit>
    void first(std::size_t n, Visit&& visit) const
    {
        const auto later_place = [this](std::size_t a, std::size_t b) { return later{}(heap_[a], heap_[b]); };
        std::array<std::size_t, listed_ready + 1> frontier{};
        std::size_t size = 0;
        if (!heap_.empty())
            frontier[size++] = 0;
        n = std::min(n, listed_ready);
        for (std::size_t i = 0; i < n && size > 0; ++i) {
            std::pop_heap(frontier.begin(), frontier.begin() + size, later_place);
            const std::size_t place = frontier[--size];
            visit(of(heap_[place]));
            for (const std::size_t child : {2 * place + 1, 2 * place + 2}) {
                if (child < heap_.size()) {
                    frontier[size++] = child;
                    std::push_heap(frontier.begin(), frontier.begin() + size, later_place);
                }
            }
        }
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
};

// Round robin: the queue's head runs at most a quantum.
class round_robin_policy : public fifo_queue {
public:
    round_robin_policy(const workload&, std::int64_t quantum) : quantum_(quantum) {}
    std::int64_t quantum() const { return quantum_; }
    static bool preemptive() { return false; }
    static const char* rule() { return "the head of the queue"; }

private:
    std::int64_t quantum_;
};

// Shortest job first, and with preemption shortest remaining time first:
// the least burst left runs.
class shortest_policy : public ranked_queue {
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
class priority_policy : public ranked_queue {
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
