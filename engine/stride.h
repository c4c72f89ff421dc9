// Stride scheduling, lottery's deterministic twin: a process's stride is
// stride_total / its tickets (rounded down, at least 1); each pick takes the
// lowest pass, ties to the lower id, and advances its pass by its stride.
// A process runs at most a quantum a pick. One that arrives, or comes back
// from I/O, starts at the lowest pass of those ready, or when none is, at
// the pass the last process picked had when it was picked (0 before any
// pick); one whose quantum ended keeps its pass. A process that goes on
// after its quantum because none is ready is not picked again.
//
// The ready processes are a 4-ary heap by pass and id, with a queue and
// a set of newcomers beside it: a join whose pass and id come after those
// of every one queued goes to the queue's tail; else a newcomer goes to the
// set, when the set is empty or waits at the newcomer's pass; any other
// goes to the heap. A pick takes the least of the queue's head, the heap's
// top and the set's lowest id. With equal tickets the picks come out of
// one pass in id order and those whose quantum ends rejoin in that order,
// one stride on, so that most go through the queue, as round robin's do.
// A newcomer joins at the lowest pass, and with equal tickets that never
// decreases, so that the newcomers waiting share one pass and need only an
// order by id: the set (newcomer_set below). The heap keeps those whose
// quantum ended after a newcomer of a lower id was picked out of id order,
// and with varied tickets most of the rest, at the cost of one comparison
// more.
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
// The newcomers in their set rather than the heap: 405 million instead of
// 411, and on tickets of 1 to 100 (a job list), 839 instead of 861; a
// second 4-ary heap by id alone for them took 415 and 829.
#pragma once

#include <algorithm>
#include <bit>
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
    stride_policy(const workload& w, std::int64_t quantum)
        : w_(w), quantum_(quantum), fixed_stride_(stride(0)), newcomers_(w.size())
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
        const bool back = running_.take(r.id, pass);
        if (!back)
            pass = empty() ? last_pass_ : least().pass;
        const entry e{pass, r};
        if (queued_ == 0 || later{}(e, queue_[(head_ + queued_ - 1) & mask_])) {
            enqueue(e);
        } else if (!back && (newcomers_.empty() || pass == newcomers_pass_)) {
            newcomers_pass_ = pass;
            newcomers_.insert(r);
        } else {
            heap_.push(e);
        }
    }
    void stopped(const ready& r)
    {
        std::int64_t pass = 0;
        running_.take(r.id, pass);
    }
    bool empty() const { return queued_ == 0 && heap_.empty() && newcomers_.empty(); }
    std::size_t size() const { return queued_ + heap_.size() + newcomers_.size(); }
    const ready& peek() const
    {
        switch (next()) {
        case source::queue:
            return queue_[head_].r;
        case source::heap:
            return heap_.top().r;
        case source::newcomers:
            break;
        }
        return newcomers_.least();
    }
    [[gnu::always_inline]] ready take()
    {
        entry e{};
        switch (next()) {
        case source::queue:
            e = queue_[head_];
            head_ = (head_ + 1) & mask_;
            --queued_;
            break;
        case source::heap:
            e = heap_.top();
            heap_.pop();
            break;
        case source::newcomers:
            e = {newcomers_pass_, newcomers_.take()};
            break;
        }
        last_pass_ = e.pass;
        if (e.r.left > 0) // a burst of 0 completes at once
            running_.put(e.r.id, e.pass + (fixed_stride_ > 0 ? fixed_stride_ : stride(e.r.id)));
        return e.r;
    }
    // The first n by pass: the queue merged with the heap's places whose
    // parents were visited and with the newcomers in order of id.
    template <class Visit>
    void first(std::size_t n, Visit&& visit) const
    {
        quad_heap<entry, later>::in_order rest(heap_);
        std::uint32_t fresh = newcomers_.empty() ? no_process : newcomers_.least_id();
        std::size_t in_queue = 0;
        for (std::size_t i = 0; i < n; ++i) {
            source from = source::queue;
            entry next{};
            if (in_queue < queued_)
                next = queue_[(head_ + in_queue) & mask_];
            else if (!rest.done())
                next = rest.top(), from = source::heap;
            else if (fresh == no_process)
                break;
            else
                from = source::newcomers;
            if (from == source::queue && !rest.done() && later{}(next, rest.top()))
                next = rest.top(), from = source::heap;
            if (fresh != no_process &&
                (from == source::newcomers || later{}(next, entry{newcomers_pass_, ready{fresh, 0, 0}})))
                next = {newcomers_pass_, newcomers_.at(fresh)}, from = source::newcomers;
            visit(next.r, "pass " + std::to_string(next.pass));
            if (from == source::queue)
                ++in_queue;
            else if (from == source::heap)
                rest.next();
            else
                fresh = newcomers_.after(fresh);
        }
    }
    std::string why() const
    {
        const entry e = least();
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
    // Slots by id: a hash table, open addressing with linear probing, a
    // slot removed by moving back those after it that it displaced. A slot
    // is free when its id is no_process.
    template <class Slot>
    class id_table {
    public:
        void insert(const Slot& s)
        {
            if (2 * (count_ + 1) > slots_.size())
                grow();
            std::size_t i = home(s.id);
            while (slots_[i].id != no_process)
                i = (i + 1) & (slots_.size() - 1);
            slots_[i] = s;
            ++count_;
        }
        // Takes out the slot of `id` into `out`; false when there is none.
        bool erase(std::uint32_t id, Slot& out)
        {
            if (count_ == 0)
                return false;
            std::size_t i = home(id);
            for (; slots_[i].id != id; i = (i + 1) & (slots_.size() - 1))
                if (slots_[i].id == no_process)
                    return false;
            out = slots_[i];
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
        // The slot of `id`, which is in.
        const Slot& at(std::uint32_t id) const
        {
            std::size_t i = home(id);
            while (slots_[i].id != id)
                i = (i + 1) & (slots_.size() - 1);
            return slots_[i];
        }

    private:
        std::size_t home(std::uint32_t id) const
        {
            return static_cast<std::size_t>((id * std::uint64_t{0x9E3779B97F4A7C15}) >> 32) & (slots_.size() - 1);
        }
        [[gnu::noinline, gnu::cold]] void grow()
        {
            Slot free{};
            free.id = no_process;
            std::vector<Slot> old(std::max<std::size_t>(4, 2 * slots_.size()), free);
            old.swap(slots_);
            count_ = 0;
            for (const Slot& e : old)
                if (e.id != no_process)
                    insert(e);
        }

        std::vector<Slot> slots_; // a power of two of them, half at most in use
        std::size_t count_ = 0;
    };

    // The processes taken, with the passes they go on at, in an id_table.
    // At a million processes on 1024 processors, a list scanned took 5.5 s
    // where this takes 2.5.
    class taken {
    public:
        // The last one put waits beside the table: on one processor it is
        // the one taken out next, and the table stays empty.
        void put(std::uint32_t id, std::int64_t pass)
        {
            if (recent_.id != no_process)
                table_.insert(recent_);
            recent_ = {id, pass};
        }
        // Takes out `id`, its pass into `pass`; false when it is not in.
        [[gnu::always_inline]] bool take(std::uint32_t id, std::int64_t& pass)
        {
            if (recent_.id == id) {
                pass = recent_.pass;
                recent_.id = no_process;
                return true;
            }
            slot s;
            if (!table_.erase(id, s))
                return false;
            pass = s.pass;
            return true;
        }

    private:
        struct slot {
            std::uint32_t id = no_process;
            std::int64_t pass = 0;
        };
        slot recent_;
        id_table<slot> table_;
    };

    // The newcomers waiting at one pass, in order of id: a bitmap of ids in
    // levels, a bit a word of the level below that is not 0, so that the
    // lowest is found with a count of trailing zeros a level; the twist,
    // each one's burst in an id_table of the few waiting, not in a column
    // by id, which missed the cache at every join and pick.
    class newcomer_set {
    public:
        explicit newcomer_set(std::size_t ids)
        {
            for (std::size_t bits = std::max<std::size_t>(ids, 1);;) {
                const std::size_t words = (bits + 63) / 64;
                levels_.emplace_back(words);
                if (words == 1)
                    break;
                bits = words;
            }
        }
        bool empty() const { return count_ == 0; }
        std::size_t size() const { return count_; }
        const ready& least() const { return bursts_.at(least_); }
        const ready& at(std::uint32_t id) const { return bursts_.at(id); }
        std::uint32_t least_id() const { return least_; }
        void insert(const ready& r)
        {
            std::size_t i = r.id;
            for (std::vector<std::uint64_t>& level : levels_) {
                std::uint64_t& word = level[i / 64];
                const bool had = word != 0;
                word |= std::uint64_t{1} << (i % 64);
                if (had)
                    break;
                i /= 64;
            }
            bursts_.insert(r);
            least_ = count_++ == 0 ? r.id : std::min(least_, r.id);
        }
        ready take()
        {
            ready r{};
            bursts_.erase(least_, r);
            std::size_t i = least_;
            for (std::vector<std::uint64_t>& level : levels_) {
                std::uint64_t& word = level[i / 64];
                word &= ~(std::uint64_t{1} << (i % 64));
                if (word != 0)
                    break;
                i /= 64;
            }
            if (--count_ > 0)
                least_ = lowest();
            return r;
        }
        // The one after `id` in order of id, or no_process.
        std::uint32_t after(std::uint32_t id) const
        {
            const std::size_t next = from(0, std::size_t{id} + 1);
            return next == none ? no_process : static_cast<std::uint32_t>(next);
        }

    private:
        static constexpr std::size_t none = static_cast<std::size_t>(-1);
        std::uint32_t lowest() const
        {
            std::size_t i = 0;
            for (std::size_t level = levels_.size(); level-- > 0;)
                i = i * 64 + static_cast<std::size_t>(std::countr_zero(levels_[level][i]));
            return static_cast<std::uint32_t>(i);
        }
        // The lowest bit set at `level` from place i on, or none; at the
        // top, from 0, the lowest of all.
        std::size_t from(std::size_t level, std::size_t i) const
        {
            const std::vector<std::uint64_t>& words = levels_[level];
            const std::size_t w = i / 64;
            if (w >= words.size())
                return none;
            if (const std::uint64_t bits = words[w] & (~std::uint64_t{0} << (i % 64)); bits != 0)
                return w * 64 + static_cast<std::size_t>(std::countr_zero(bits));
            if (level + 1 == levels_.size())
                return none;
            const std::size_t next_word = from(level + 1, w + 1);
            if (next_word == none)
                return none;
            return next_word * 64 + static_cast<std::size_t>(std::countr_zero(words[next_word]));
        }

        std::vector<std::vector<std::uint64_t>> levels_; // from the ids up to one word
        id_table<ready> bursts_;
        std::size_t count_ = 0;
        std::uint32_t least_ = no_process;
    };

    // A heap by Later, 4-ary: half the levels of a binary one, each child's
    // entries side by side; an entry moves into a hole rather than being
    // swapped.
    template <class T, class Later>
    class quad_heap {
    public:
        bool empty() const { return size_ == 0; }
        std::size_t size() const { return size_; }
        const T& top() const { return items_[0]; }
        void push(const T& e)
        {
            if (size_ == items_.size())
                grow();
            std::size_t hole = size_++;
            while (hole > 0) {
                const std::size_t parent = (hole - 1) / arity;
                if (!Later{}(items_[parent], e))
                    break;
                items_[hole] = items_[parent];
                hole = parent;
            }
            items_[hole] = e;
        }
        // Takes out the top: the last entry sinks from the top's place.
        void pop()
        {
            const std::size_t size = --size_;
            if (size == 0)
                return;
            const T last = items_[size];
            std::size_t hole = 0;
            for (;;) {
                const std::size_t first = arity * hole + 1;
                if (first >= size)
                    break;
                std::size_t least_child = first;
                for (std::size_t c = first + 1; c < first + arity && c < size; ++c)
                    if (Later{}(items_[least_child], items_[c]))
                        least_child = c;
                if (!Later{}(last, items_[least_child]))
                    break;
                items_[hole] = items_[least_child];
                hole = least_child;
            }
            items_[hole] = last;
        }
        // The entries in order, from the places whose parents were visited.
        class in_order {
        public:
            explicit in_order(const quad_heap& h) : h_(h), frontier_(later_place{&h})
            {
                if (!h.empty())
                    frontier_.push(0);
            }
            bool done() const { return frontier_.empty(); }
            const T& top() const { return h_.items_[frontier_.top()]; }
            void next()
            {
                const std::size_t place = frontier_.top();
                frontier_.pop();
                for (std::size_t child = arity * place + 1; child <= arity * place + arity && child < h_.size_; ++child)
                    frontier_.push(child);
            }

        private:
            struct later_place {
                const quad_heap* h;
                bool operator()(std::size_t a, std::size_t b) const { return Later{}(h->items_[a], h->items_[b]); }
            };
            const quad_heap& h_;
            std::priority_queue<std::size_t, std::vector<std::size_t>, later_place> frontier_;
        };

    private:
        static constexpr std::size_t arity = 4;
        [[gnu::noinline, gnu::cold]] void grow() { items_.resize(std::max<std::size_t>(16, 2 * items_.size())); }

        std::vector<T> items_; // the first size_ of them
        std::size_t size_ = 0;
    };

    // Where the next pick comes from: the least of the queue's head and
    // the two heaps' tops.
    enum class source { queue, heap, newcomers };
    source next() const
    {
        source from = source::queue;
        entry least{};
        if (queued_ > 0)
            least = queue_[head_];
        else if (!heap_.empty())
            least = heap_.top(), from = source::heap;
        else
            return source::newcomers;
        if (from == source::queue && !heap_.empty() && later{}(least, heap_.top()))
            least = heap_.top(), from = source::heap;
        if (!newcomers_.empty() &&
            (least.pass > newcomers_pass_ || (least.pass == newcomers_pass_ && least.r.id > newcomers_.least_id())))
            from = source::newcomers;
        return from;
    }
    [[gnu::noinline]] entry least() const
    {
        switch (next()) {
        case source::queue:
            return queue_[head_];
        case source::heap:
            return heap_.top();
        case source::newcomers:
            break;
        }
        return {newcomers_pass_, newcomers_.least()};
    }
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
    quad_heap<entry, later> heap_;
    // The newcomers that wait at one pass, newcomers_pass_, the lowest of
    // the ready processes when each joined: an order by id alone.
    newcomer_set newcomers_;
    std::int64_t newcomers_pass_ = 0;
    std::vector<entry> queue_ = std::vector<entry>(16); // in order of pass and id, from head_
    std::size_t mask_ = 15; // the places in the queue, less 1
    std::size_t head_ = 0;
    std::size_t queued_ = 0;
    taken running_; // one a processor at most
    std::int64_t last_pass_ = 0;
};

} // namespace engine
