// The fair scheduler, after the model Linux documents. A process weighs by
// its nice value (nice 0 weighs 1024, each step about 1.25 times less), and
// its virtual runtime grows by the time it runs times 1024 / its weight, in
// whole units: the remainder of the division is kept with the process and
// added to its next advance. The ready process of the lowest virtual
// runtime runs, ties to the lower id, for a slice: the target latency
// shared by weight among the ready processes and itself, latency * weight /
// their total weight rounded down, but never less than the granularity.
// At the slice's end it joins the ready processes again and the pick is
// made anew, also when none other is ready; a process is not preempted
// within its slice.
//
// A process that arrives, or comes back from I/O, starts at the lowest
// virtual runtime of those ready, when its own is lower (its remainder then
// dropped); when none is ready, at the virtual runtime the last process
// picked had when it was picked (0 before any pick).
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/events.h"
#include "engine/workload.h"

namespace engine {

inline constexpr std::int64_t fair_latency = 24;
inline constexpr std::int64_t fair_granularity = 3;

// The weights of nice -20 to 19.
inline constexpr std::array<std::int64_t, 40> nice_weights = {
    88761, 71755, 56483, 46273, 36291, 29154, 23254, 18705, 14949, 11916, 9548, 7620, 6100, 4904,
    3906,  3121,  2501,  1991,  1586,  1277,  1024,  820,   655,   526,   423,  335,  272,  215,
    172,   137,   110,   87,    70,    56,    45,    36,    29,    23,    18,   15,
};

// A set of ids below a bound, the least found in a few steps: a tree of
// 64-bit words, a bit an id at the bottom, each word's bit above it set
// while the word has one.
class id_set {
public:
    explicit id_set(std::size_t bound)
    {
        std::size_t words = std::max<std::size_t>(1, (bound + 63) / 64);
        for (;;) {
            levels_.emplace_back(words);
            if (words == 1)
                break;
            words = (words + 63) / 64;
        }
    }
    bool empty() const { return levels_.back()[0] == 0; }
    void insert(std::uint32_t id)
    {
        std::size_t i = id;
        for (std::vector<std::uint64_t>& level : levels_) {
            const bool had = level[i / 64] != 0;
            level[i / 64] |= std::uint64_t{1} << (i % 64);
            if (had)
                break;
            i /= 64;
        }
    }
    void erase(std::uint32_t id)
    {
        std::size_t i = id;
        for (std::vector<std::uint64_t>& level : levels_) {
            level[i / 64] &= ~(std::uint64_t{1} << (i % 64));
            if (level[i / 64] != 0)
                break;
            i /= 64;
        }
    }
    std::uint32_t least() const
    {
        std::size_t i = 0;
        for (std::size_t k = levels_.size(); k-- > 0;)
            i = i * 64 + static_cast<std::size_t>(std::countr_zero(levels_[k][i]));
        return static_cast<std::uint32_t>(i);
    }
    // The least id above `id`, or `none`: up the tree to a word with a bit
    // beyond it, then down by the least bits.
    std::uint32_t after(std::uint32_t id) const
    {
        std::size_t i = std::size_t{id} + 1;
        std::size_t k = 0;
        for (;; ++k) {
            if (k == levels_.size())
                return none;
            const std::size_t w = i / 64;
            const std::uint64_t bits = w < levels_[k].size() ? levels_[k][w] & (~std::uint64_t{0} << (i % 64)) : 0;
            if (bits != 0) {
                i = w * 64 + static_cast<std::size_t>(std::countr_zero(bits));
                break;
            }
            i = w + 1;
        }
        while (k-- > 0)
            i = i * 64 + static_cast<std::size_t>(std::countr_zero(levels_[k][i]));
        return static_cast<std::uint32_t>(i);
    }
    static constexpr std::uint32_t none = ~std::uint32_t{0};

private:
    std::vector<std::vector<std::uint64_t>> levels_; // the bottom first
};

// The ready processes by virtual runtime, ties to the lower id. A radix
// heap: bucket b > 0 holds the entries whose virtual runtime first differs
// from the base's at bit b - 1, bucket 0 those equal to it, so that a take
// moves an entry only to a lower bucket, at most 64 times in all. The base
// is the least virtual runtime at the last settling, and on one processor
// no process joins below it: a pick never lowers the virtual runtime.
// Twists: bucket 0, where the many ties are (a newcomer starts at the
// least), is a set of ids, its entries kept by id; and with several
// processors one that ran since the settling may join below the base, so
// such entries go to a binary heap of their own, which a take looks at
// first.
class vruntime_queue {
public:
    struct entry {
        std::int64_t vruntime;
        ready r;
    };
    explicit vruntime_queue(std::size_t ids) : tied_(ids), tied_ready_(ids) {}

    void push(const entry& e)
    {
        if (size_ == 0)
            base_ = e.vruntime;
        ++size_;
        if (e.vruntime < base_) {
            below_.push_back(e);
            std::push_heap(below_.begin(), below_.end(), later{});
        } else {
            put(e);
        }
    }
    std::size_t size() const { return size_; }
    // The least entry. Settling the buckets moves entries, not the order,
    // so a look may do it.
    const ready& least() const
    {
        if (!below_.empty())
            return below_.front().r;
        settle();
        return tied_ready_[tied_.least()];
    }
    std::int64_t least_vruntime() const
    {
        if (!below_.empty())
            return below_.front().vruntime;
        settle();
        return base_;
    }
    entry pop()
    {
        if (!below_.empty()) {
            const entry e = below_.front();
            std::pop_heap(below_.begin(), below_.end(), later{});
            below_.pop_back();
            --size_;
            return e;
        }
        settle();
        const std::uint32_t id = tied_.least();
        tied_.erase(id);
        --size_;
        return {base_, tied_ready_[id]};
    }
    // The next least when known without settling, else null.
    const ready* next_known() const
    {
        if (!below_.empty())
            return &below_.front().r;
        return tied_.empty() ? nullptr : &tied_ready_[tied_.least()];
    }
    // The first n in order, each with its virtual runtime, for the story:
    // those below the base, the ties at it by id, then the buckets upward
    // (each above the one before), each sorted, until n are visited.
    template <class Visit>
    void first(std::size_t n, Visit&& visit) const
    {
        const auto in_order = [](const entry& a, const entry& b) { return later{}(b, a); };
        const auto visit_sorted = [&](std::vector<entry> part) {
            const std::size_t here = std::min(n, part.size());
            std::partial_sort(part.begin(), part.begin() + static_cast<std::ptrdiff_t>(here), part.end(), in_order);
            for (std::size_t i = 0; i < here; ++i)
                visit(part[i].r, part[i].vruntime);
            n -= here;
        };
        visit_sorted(below_);
        for (std::uint32_t id = tied_.empty() ? id_set::none : tied_.least(); n > 0 && id != id_set::none;
             id = tied_.after(id), --n)
            visit(tied_ready_[id], base_);
        for (std::size_t b = 1; b < buckets_.size() && n > 0; ++b)
            visit_sorted(buckets_[b]);
    }
    struct later {
        bool operator()(const entry& a, const entry& b) const
        {
            return a.vruntime != b.vruntime ? a.vruntime > b.vruntime : a.r.id > b.r.id;
        }
    };

private:
    void put(const entry& e) const
    {
        const auto b = static_cast<std::size_t>(
            std::bit_width(static_cast<std::uint64_t>(e.vruntime) ^ static_cast<std::uint64_t>(base_)));
        if (b == 0) {
            tied_.insert(e.r.id);
            tied_ready_[e.r.id] = e.r;
        } else {
            buckets_[b].push_back(e);
            occupied_ |= std::uint64_t{1} << (b - 1);
        }
    }
    // Bucket 0 empty: the base becomes the least of the lowest bucket, and
    // that bucket's entries are spread below it.
    void settle() const
    {
        if (!tied_.empty() || occupied_ == 0)
            return;
        const auto b = static_cast<std::size_t>(std::countr_zero(occupied_)) + 1;
        occupied_ &= ~(std::uint64_t{1} << (b - 1));
        std::vector<entry> spread;
        spread.swap(buckets_[b]);
        base_ = std::min_element(spread.begin(), spread.end(), [](const entry& x, const entry& y) {
                    return x.vruntime < y.vruntime;
                })->vruntime;
        for (const entry& e : spread)
            put(e);
        spread.clear();
        spread.swap(buckets_[b]); // keep its memory
    }

    std::vector<entry> below_; // a binary heap, by virtual runtime then id
    mutable id_set tied_; // bucket 0
    mutable std::vector<ready> tied_ready_; // by id, for those in bucket 0
    mutable std::array<std::vector<entry>, 65> buckets_; // bucket 0 unused
    mutable std::uint64_t occupied_ = 0; // bit b - 1: bucket b has an entry
    mutable std::int64_t base_ = 0;
    std::size_t size_ = 0;
};

class fair_policy {
public:
    fair_policy(const workload& w, std::int64_t latency, std::int64_t granularity)
        : latency_(latency), granularity_(granularity), state_(w.size()), ready_(w.size())
    {
        for (std::uint32_t id = 0; id < w.size(); ++id)
            state_[id].weight = static_cast<std::int32_t>(nice_weights[static_cast<std::size_t>(w.nice(id) + 20)]);
    }
    // A slice's end is a pick, also with no one else ready.
    static constexpr bool picks_every_quantum = true;
    // What the story calls a turn's end.
    static constexpr const char* turn_name = "slice";

    static std::int64_t quantum() { return 1; } // the slices are `turn`'s
    static bool preemptive() { return false; }
    static std::uint32_t rank(std::uint32_t, std::int32_t) { return 0; }
    void prefetch(std::uint32_t id) const { __builtin_prefetch(&state_[id]); }
    static const char* rule() { return "the lowest virtual runtime"; }

    std::int64_t weight(std::uint32_t id) const { return state_[id].weight; }
    std::int64_t turn(std::uint32_t id) const { return state_[id].slice; }

    void join(const ready& r, bool)
    {
        if (state_[r.id].taken_left != not_running) { // its slice ended
            advance(r.id, state_[r.id].taken_left - r.left);
            state_[r.id].taken_left = not_running;
        } else {
            const std::int64_t least = ready_.size() == 0 ? last_pick_ : ready_.least_vruntime();
            if (state_[r.id].vruntime < least) {
                state_[r.id].vruntime = least;
                state_[r.id].remainder = 0;
            }
        }
        ready_.push({state_[r.id].vruntime, r});
        total_weight_ += weight(r.id);
    }
    // `r` ends its CPU burst: it ran the rest of it.
    void stopped(const ready& r)
    {
        advance(r.id, state_[r.id].taken_left);
        state_[r.id].taken_left = not_running;
    }
    bool empty() const { return ready_.size() == 0; }
    std::size_t size() const { return ready_.size(); }
    const ready& peek() const { return ready_.least(); }
    ready take()
    {
        const entry e = ready_.pop();
        state_[e.r.id].slice = static_cast<std::int32_t>(slice(e.r.id));
        total_weight_ -= weight(e.r.id);
        last_pick_ = e.vruntime;
        state_[e.r.id].taken_left = e.r.left;
        if (const ready* next = ready_.next_known())
            prefetch(next->id); // taken next, often
        return e.r;
    }
    // The first n by virtual runtime, each with it, for the story.
    template <class Visit>
    void first(std::size_t n, Visit&& visit) const
    {
        ready_.first(
            n, [&](const ready& r, std::int64_t vruntime) { visit(r, "virtual runtime " + std::to_string(vruntime)); });
    }
    std::string why() const
    {
        const std::uint32_t id = ready_.least().id;
        std::string text = rule();
        text += ", " + std::to_string(ready_.least_vruntime());
        text += " (weight " + std::to_string(weight(id));
        text += " of " + std::to_string(total_weight_);
        text += ": a slice of " + std::to_string(slice(id)) + ")";
        return text;
    }

private:
    static constexpr std::int32_t not_running = -1;
    using entry = vruntime_queue::entry;

    // The slice of `id`, ready, among those ready now.
    std::int64_t slice(std::uint32_t id) const { return std::max(granularity_, latency_ * weight(id) / total_weight_); }
    void advance(std::uint32_t id, std::int64_t ran)
    {
        state& s = state_[id];
        const std::int64_t scaled = ran * 1024 + s.remainder;
        s.vruntime += scaled / weight(id);
        s.remainder = static_cast<std::int32_t>(scaled % weight(id));
    }

    std::int64_t latency_;
    std::int64_t granularity_;
    // A process's figures together, so that an event reads one line of
    // memory for them.
    struct state {
        std::int64_t vruntime = 0;
        std::int32_t remainder = 0; // of 1024 * its runtime, under its weight
        std::int32_t slice = 0; // of its last pick
        std::int32_t taken_left = not_running; // its burst left when last taken, while it holds a processor
        std::int32_t weight = 0; // by its nice value
    };
    std::vector<state> state_; // by id
    vruntime_queue ready_;
    std::int64_t total_weight_ = 0; // of the ready processes
    std::int64_t last_pick_ = 0;
};

} // namespace engine
