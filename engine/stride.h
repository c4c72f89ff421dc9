// Stride scheduling, lottery's deterministic twin: a process's stride is
// stride_total / its tickets (rounded down, at least 1); each pick takes the
// lowest pass, ties to the lower id, and advances its pass by its stride.
// A process runs at most a quantum a pick. One that arrives, or comes back
// from I/O, starts at the lowest pass of those ready, or when none is, at
// the pass the last process picked had when it was picked (0 before any
// pick); one whose quantum ended keeps its pass. A process that goes on
// after its quantum because none is ready is not picked again.
//
// The ready processes are a 4-ary heap by pass and id, with a queue beside
// it: a join whose pass and id come after those of every one queued goes
// to the queue's tail, any other to the heap, and a pick takes the lesser
// of the queue's head and the heap's top. With equal tickets the picks come
// out of one pass in id order and those whose quantum ends rejoin in that
// order, one stride on, so that most go through the queue, as round robin's
// do; the heap keeps the newcomers. With varied tickets most go to the heap,
// at the cost of one comparison more.
// A process's pass goes with it: in the heap or the queue while it is
// ready, in a table of those taken while it runs, so that a join or a
// pick reads nothing by id (a pass by id, and the burst read to tell a new
// one, missed the cache at every join).
// At a million processes of equal tickets, -q 10 took 1.1 s instead of 2.8
// (rr 0.5), and on tickets of 1 to 100 no longer than the heap alone. The
// heap 4-ary rather than binary: a job list of a million with tickets of 1
// to 100 took 1.0 s instead of 1.4, equal tickets 0.66 instead of 0.70.
// A join and a take inlined, the heap's and the queue's sizes counted (a
// vector's size is a division by the entry's), and the stride worked out
// once when every process has the same tickets: at 1e5 processes, -q 10
// took 411 million instructions instead of 443 (without the inlining 424).
#pragma once

#include <algorithm>
#include <cstdint>
#include <queue>
#include <string>
#include <vector>

#include "engine/events.h"
#include "engine/workload.h"

namespace engine {

inline constexpr std::int64_t stride_total = 10000;

class stride_policy {
public:
    stride_policy(const workload& w, std::int64_t quantum) : w_(w), quantum_(quantum), fixed_stride_(stride(0))
    {
        for (std::uint32_t id = 1; id < w.size() && fixed_stride_ > 0; ++id)
            if (w.tickets(id) != w.tickets(0))
                fixed_stride_ = 0;
    }
    std::int64_t quantum() const { return quantum_; }
    static bool preemptive() { return false; }
    static std::uint32_t rank(std::uint32_t, std::int32_t) { return 0; }
    static void prefetch(std::uint32_t) {}
    static const char* rule() { return "the lowest pass"; }

    std::int64_t stride(std::uint32_t id) const { return std::max<std::int64_t>(1, stride_total / w_.tickets(id)); }

    // One that is running joins when its quantum ends, at its pass; any
    // other starts a burst.
    [[gnu::always_inline]] void join(const ready& r, bool)
    {
        std::int64_t pass = 0;
        if (!running_.take(r.id, pass))
            pass = empty() ? last_pass_ : least().pass;
        const entry e{pass, r};
        if (queued_ == 0 || later{}(e, queue_[(head_ + queued_ - 1) & mask_])) {
            enqueue(e);
        } else {
            push(e);
        }
    }
    void stopped(const ready& r)
    {
        std::int64_t pass = 0;
        running_.take(r.id, pass);
    }
    bool empty() const { return queued_ == 0 && heaped_ == 0; }
    std::size_t size() const { return queued_ + heaped_; }
    const ready& peek() const { return least().r; }
    [[gnu::always_inline]] ready take()
    {
        entry e;
        if (from_queue()) {
            e = queue_[head_];
            head_ = (head_ + 1) & mask_;
            --queued_;
        } else {
            e = heap_[0];
            pop();
        }
        last_pass_ = e.pass;
        if (e.r.left > 0) // a burst of 0 completes at once
            running_.put(e.r.id, e.pass + (fixed_stride_ > 0 ? fixed_stride_ : stride(e.r.id)));
        return e.r;
    }
    // The first n by pass: the queue merged with the heap's places whose
    // parents were visited.
    template <class Visit>
    void first(std::size_t n, Visit&& visit) const
    {
        const auto later_place = [this](std::size_t a, std::size_t b) { return later{}(heap_[a], heap_[b]); };
        std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later_place)> frontier(later_place);
        if (heaped_ > 0)
            frontier.push(0);
        std::size_t in_queue = 0;
        for (std::size_t i = 0; i < n && (in_queue < queued_ || !frontier.empty()); ++i) {
            const entry* next = in_queue < queued_ ? &queue_[(head_ + in_queue) & mask_] : nullptr;
            if (next != nullptr && (frontier.empty() || later{}(heap_[frontier.top()], *next))) {
                ++in_queue;
            } else {
                const std::size_t place = frontier.top();
                frontier.pop();
                next = &heap_[place];
                for (std::size_t child = arity * place + 1; child <= arity * place + arity && child < heaped_; ++child)
                    frontier.push(child);
            }
            visit(next->r, "pass " + std::to_string(next->pass));
        }
    }
    std::string why() const
    {
        const entry& e = least();
        std::string text = rule();
        text += ", " + std::to_string(e.pass);
        text += " (stride " + std::to_string(stride(e.r.id));
        text += ", then " + std::to_string(e.pass + stride(e.r.id)) + ")";
        return text;
    }

private:
    struct entry {
        std::int64_t pass;
        ready r;
    };
    struct later {
        bool operator()(const entry& a, const entry& b) const
        {
            return a.pass != b.pass ? a.pass > b.pass : a.r.id > b.r.id;
        }
    };
    // The processes taken, with the passes they go on at: a hash table,
    // open addressing with linear probing, an entry removed by moving back
    // those after it that it displaced. At a million processes on 1024
    // processors, a list scanned took 5.5 s where this takes 2.5.
    class taken {
    public:
        // The last one put waits beside the table: on one processor it is
        // the one taken out next, and the table stays empty.
        void put(std::uint32_t id, std::int64_t pass)
        {
            if (recent_.id != no_process)
                insert(recent_.id, recent_.pass);
            recent_ = {id, pass};
        }
        // Takes out `id`, its pass into `pass`; false when it is not in.
        bool take(std::uint32_t id, std::int64_t& pass)
        {
            if (recent_.id == id) {
                pass = recent_.pass;
                recent_.id = no_process;
                return true;
            }
            return count_ > 0 && erase(id, pass);
        }

    private:
        struct slot {
            std::uint32_t id = no_process;
            std::int64_t pass = 0;
        };
        void insert(std::uint32_t id, std::int64_t pass)
        {
            if (2 * (count_ + 1) > slots_.size())
                grow();
            std::size_t i = home(id);
            while (slots_[i].id != no_process)
                i = (i + 1) & (slots_.size() - 1);
            slots_[i] = {id, pass};
            ++count_;
        }
        bool erase(std::uint32_t id, std::int64_t& pass)
        {
            std::size_t i = home(id);
            for (; slots_[i].id != id; i = (i + 1) & (slots_.size() - 1))
                if (slots_[i].id == no_process)
                    return false;
            pass = slots_[i].pass;
            --count_;
            // Close the gap: an entry after it moves back unless its home
            // lies between the gap and it.
            for (std::size_t j = (i + 1) & (slots_.size() - 1); slots_[j].id != no_process;
                 j = (j + 1) & (slots_.size() - 1)) {
                const std::size_t h = home(slots_[j].id);
                if (((j - h) & (slots_.size() - 1)) >= ((j - i) & (slots_.size() - 1))) {
                    slots_[i] = slots_[j];
                    i = j;
                }
            }
            slots_[i].id = no_process;
            return true;
        }
        std::size_t home(std::uint32_t id) const
        {
            return static_cast<std::size_t>((id * std::uint64_t{0x9E3779B97F4A7C15}) >> 32) & (slots_.size() - 1);
        }
        void grow()
        {
            std::vector<slot> old(std::max<std::size_t>(4, 2 * slots_.size()));
            old.swap(slots_);
            count_ = 0;
            for (const slot& e : old)
                if (e.id != no_process)
                    insert(e.id, e.pass);
        }

        slot recent_;
        std::vector<slot> slots_; // a power of two of them, half at most in use
        std::size_t count_ = 0;
    };

    // The heap is 4-ary: half the levels of a binary one, each child's
    // entries side by side.
    static constexpr std::size_t arity = 4;
    void push(const entry& e)
    {
        if (heaped_ == heap_.size())
            grow_heap();
        std::size_t hole = heaped_++;
        while (hole > 0) {
            const std::size_t parent = (hole - 1) / arity;
            if (!later{}(heap_[parent], e))
                break;
            heap_[hole] = heap_[parent];
            hole = parent;
        }
        heap_[hole] = e;
    }
    [[gnu::noinline, gnu::cold]] void grow_heap() { heap_.resize(std::max<std::size_t>(16, 2 * heap_.size())); }
    // Takes out the top: the last entry sinks from the top's place.
    void pop()
    {
        const std::size_t size = --heaped_;
        if (size == 0)
            return;
        const entry last = heap_[size];
        std::size_t hole = 0;
        for (;;) {
            const std::size_t first = arity * hole + 1;
            if (first >= size)
                break;
            std::size_t least_child = first;
            for (std::size_t c = first + 1; c < first + arity && c < size; ++c)
                if (later{}(heap_[least_child], heap_[c]))
                    least_child = c;
            if (!later{}(last, heap_[least_child]))
                break;
            heap_[hole] = heap_[least_child];
            hole = least_child;
        }
        heap_[hole] = last;
    }
    bool from_queue() const { return queued_ > 0 && (heaped_ == 0 || later{}(heap_[0], queue_[head_])); }
    const entry& least() const { return from_queue() ? queue_[head_] : heap_[0]; }
    // The queue is a ring of a power of two places, doubled when full.
    void enqueue(const entry& e)
    {
        if (queued_ > mask_)
            grow_queue();
        queue_[(head_ + queued_) & mask_] = e;
        ++queued_;
    }
    [[gnu::noinline, gnu::cold]] void grow_queue()
    {
        std::vector<entry> bigger(2 * queue_.size());
        for (std::size_t i = 0; i < queued_; ++i)
            bigger[i] = queue_[(head_ + i) & mask_];
        queue_.swap(bigger);
        mask_ = queue_.size() - 1;
        head_ = 0;
    }

    const workload& w_;
    std::int64_t quantum_;
    std::int64_t fixed_stride_; // the stride of every process, or 0 when they differ
    std::vector<entry> heap_; // its first heaped_
    std::size_t heaped_ = 0;
    std::vector<entry> queue_ = std::vector<entry>(16); // in order of pass and id, from head_
    std::size_t mask_ = 15; // the places in the queue, less 1
    std::size_t head_ = 0;
    std::size_t queued_ = 0;
    taken running_; // one a processor at most
    std::int64_t last_pass_ = 0;
};

} // namespace engine
