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

// The ready processes by virtual runtime, ties to the lower id. A radix
// heap: bucket b > 0 holds the entries whose virtual runtime first differs
// from the base's at bit b - 1, bucket 0 those equal to it, so that a take
// moves an entry only to a lower bucket, at most 64 times in all. The base
// is the least virtual runtime at the last settling, and on one processor
// no process joins below it: a pick never lowers the virtual runtime.
//
// Twists. Bucket 0, where the many ties are, is a run in id order, read
// from its front, beside a binary heap by id: an entry that joins it goes
// to the run's end when its id is above the run's last, just before its
// front when below it, else to the heap, and a take takes the lowest of
// the fronts. A settled bucket's entries come in the order they joined it,
// which is mostly by id, since they left the base in id order: only the
// newcomers taken among them break it. So a settling keeps those in order
// as the run, sorts the strays alone and merges them in. The takes then
// read memory in order.
//
// A round robin in disguise. With equal weights most processes come back
// from the base one slice later, at one virtual runtime and in id order:
// they join a next run, which a settling takes whole as the new run when
// no bucket holds anything below it, the ties of that bucket beside it as
// a second run. So the common take and join cost about what a fifo
// queue's do, and an entry carries its process's figures, so that neither
// reads a record by id: fair --latency=40 --granularity=10 took 0.6 s
// instead of 0.9 at a million processes, and 530 million instructions
// instead of 637 at 1e5 processes under the same load.
//
// With several processors one that ran since the settling may join below
// the base, so such entries go to a binary heap of their own, which a take
// looks at first.
class vruntime_queue {
public:
    // A ready process with its figures, so that a take reads no record
    // of its own.
    struct entry {
        std::int64_t vruntime;
        ready r;
        std::int32_t remainder = 0; // of 1024 * its runtime, under its weight
        std::int32_t nice = 20; // its nice value + 20, its weight's place
    };
    // For up to `ids` processes.
    explicit vruntime_queue(std::size_t ids) { run_.reserve(std::min<std::size_t>(ids, 1024)); }

    void push(const entry& e)
    {
        if (size_ == 0)
            base_ = e.vruntime;
        ++size_;
        if (e.vruntime < base_) {
            below_.push_back(e);
            std::push_heap(below_.begin(), below_.end(), later{});
        } else if (e.vruntime == base_) {
            tie(e);
        } else if (next_.empty() || (e.vruntime == next_value_ && next_.back().r.id < e.r.id)) {
            next_value_ = e.vruntime;
            next_.push_back(e);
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
        return least_tied().r;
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
        --size_;
        if (!below_.empty()) {
            const entry e = below_.front();
            std::pop_heap(below_.begin(), below_.end(), later{});
            below_.pop_back();
            return e;
        }
        if (tied_empty())
            settle();
        switch (least_source()) {
        case source::run:
            return run_[run_at_++];
        case source::side:
            return side_[side_at_++];
        case source::late:
            break;
        }
        const entry e = late_.front();
        std::pop_heap(late_.begin(), late_.end(), higher_id{});
        late_.pop_back();
        return e;
    }
    // The first n in order, each with its virtual runtime, for the story:
    // those below the base, the ties at it by id, then the buckets upward
    // (each above the one before), each sorted, until n are visited.
    template <class Visit>
    void first(std::size_t n, Visit&& visit) const
    {
        const auto visit_sorted = [&](std::vector<entry> part, auto in_order) {
            const std::size_t here = std::min(n, part.size());
            std::partial_sort(part.begin(), part.begin() + static_cast<std::ptrdiff_t>(here), part.end(), in_order);
            for (std::size_t i = 0; i < here; ++i)
                visit(part[i].r, part[i].vruntime);
            n -= here;
        };
        const auto by_vruntime = [](const entry& a, const entry& b) { return later{}(b, a); };
        const auto by_id = [](const entry& a, const entry& b) { return a.r.id < b.r.id; };
        visit_sorted(below_, by_vruntime);
        std::vector<entry> tied(run_.begin() + static_cast<std::ptrdiff_t>(run_at_), run_.end());
        tied.insert(tied.end(), side_.begin() + static_cast<std::ptrdiff_t>(side_at_), side_.end());
        tied.insert(tied.end(), late_.begin(), late_.end());
        visit_sorted(std::move(tied), by_id);
        for (std::size_t b = 1; b < buckets_.size() && n > 0; ++b) {
            std::vector<entry> part = buckets_[b];
            if (!next_.empty() && bucket(next_value_) == b)
                part.insert(part.end(), next_.begin(), next_.end());
            visit_sorted(std::move(part), by_vruntime);
        }
    }
    struct later {
        bool operator()(const entry& a, const entry& b) const
        {
            return a.vruntime != b.vruntime ? a.vruntime > b.vruntime : a.r.id > b.r.id;
        }
    };

private:
    struct higher_id {
        bool operator()(const entry& a, const entry& b) const { return a.r.id > b.r.id; }
    };
    bool tied_empty() const { return run_at_ == run_.size() && side_at_ == side_.size() && late_.empty(); }
    // Which part of bucket 0, not empty, holds its least.
    enum class source { run, side, late };
    source least_source() const
    {
        source least = source::run;
        std::uint32_t id = run_at_ < run_.size() ? run_[run_at_].r.id : no_process;
        if (side_at_ < side_.size() && side_[side_at_].r.id < id) {
            least = source::side;
            id = side_[side_at_].r.id;
        }
        if (!late_.empty() && late_.front().r.id < id)
            least = source::late;
        return least;
    }
    const entry& least_tied() const
    {
        switch (least_source()) {
        case source::run:
            return run_[run_at_];
        case source::side:
            return side_[side_at_];
        case source::late:
            break;
        }
        return late_.front();
    }
    // `e` joins bucket 0: at the run's end when it comes after it.
    void tie(const entry& e) const
    {
        if (run_at_ == run_.size()) {
            run_.clear();
            run_at_ = 0;
        }
        if (run_.empty() || run_.back().r.id < e.r.id) {
            run_.push_back(e);
        } else if (run_at_ > 0 && e.r.id < run_[run_at_].r.id) {
            run_[--run_at_] = e;
        } else {
            late_.push_back(e);
            std::push_heap(late_.begin(), late_.end(), higher_id{});
        }
    }
    // `e`, above the base, to its bucket: the highest bit in which its
    // virtual runtime differs from the base, 1 or more, which is the bit
    // of `occupied_` below the bucket's number.
    void put(const entry& e) const
    {
        const std::uint64_t differ = static_cast<std::uint64_t>(e.vruntime) ^ static_cast<std::uint64_t>(base_);
        buckets_[static_cast<std::size_t>(std::bit_width(differ))].push_back(e);
        occupied_ |= std::bit_floor(differ);
    }
    // The bucket of a virtual runtime above the base.
    std::size_t bucket(std::int64_t vruntime) const
    {
        return static_cast<std::size_t>(
            std::bit_width(static_cast<std::uint64_t>(vruntime) ^ static_cast<std::uint64_t>(base_)));
    }
    // Bucket 0 empty: the base becomes the least above it, the next run's
    // virtual runtime or the least of the lowest bucket.
    void settle() const
    {
        if (!tied_empty() || (occupied_ == 0 && next_.empty()))
            return;
        run_.clear();
        run_at_ = 0;
        side_.clear();
        side_at_ = 0;
        if (occupied_ == 0) { // the next run alone holds any
            take_next();
            return;
        }
        const std::size_t low = static_cast<std::size_t>(std::countr_zero(occupied_)) + 1;
        const std::size_t next_at = next_.empty() ? buckets_.size() : bucket(next_value_);
        if (next_at < low) { // the buckets hold nothing below the next run, nor in its own
            take_next();
            return;
        }
        occupied_ &= ~(std::uint64_t{1} << (low - 1));
        std::vector<entry> spread;
        spread.swap(buckets_[low]);
        const std::int64_t least = std::min_element(spread.begin(), spread.end(), [](const entry& x, const entry& y) {
                                       return x.vruntime < y.vruntime;
                                   })->vruntime;
        if (next_at == low && next_value_ < least) {
            take_next();
            for (const entry& e : spread)
                put(e);
        } else {
            base_ = least;
            spread_at_base(spread);
            if (next_at == low && next_value_ == base_) {
                // The bucket's ties are those out of the next run's order:
                // a run of their own.
                side_.swap(run_);
                side_at_ = 0;
                take_next();
            }
        }
        spread.clear();
        spread.swap(buckets_[low]); // keep its memory
    }
    // The next run becomes the run of ties at the base.
    void take_next() const
    {
        base_ = next_value_;
        run_.swap(next_);
        run_at_ = 0;
        next_.clear();
    }
    // The entries of a bucket below the base's, the ties to the run in id
    // order: those in order kept, the strays sorted and merged in.
    void spread_at_base(const std::vector<entry>& spread) const
    {
        strays_.clear();
        for (const entry& e : spread) {
            if (e.vruntime != base_)
                put(e);
            else if (run_.empty() || run_.back().r.id < e.r.id)
                run_.push_back(e);
            else
                strays_.push_back(e);
        }
        if (!strays_.empty()) {
            const auto by_id = [](const entry& x, const entry& y) { return x.r.id < y.r.id; };
            std::sort(strays_.begin(), strays_.end(), by_id);
            merged_.resize(run_.size() + strays_.size());
            std::merge(run_.begin(), run_.end(), strays_.begin(), strays_.end(), merged_.begin(), by_id);
            run_.swap(merged_);
        }
    }

    std::vector<entry> below_; // a binary heap, by virtual runtime then id
    // Bucket 0: the run by id from run_at_, and the late ones, a binary
    // heap by id.
    mutable std::vector<entry> run_;
    mutable std::size_t run_at_ = 0;
    mutable std::vector<entry> side_; // from side_at_, those out of order when a settling took the next run
    mutable std::size_t side_at_ = 0;
    mutable std::vector<entry> late_;
    mutable std::vector<entry> strays_; // at a settling: those out of order
    mutable std::vector<entry> merged_; // at a settling: the run's memory
    // Above the base: a run in id order at one virtual runtime.
    mutable std::vector<entry> next_;
    mutable std::int64_t next_value_ = 0;
    mutable std::array<std::vector<entry>, 65> buckets_; // bucket 0 unused
    mutable std::uint64_t occupied_ = 0; // bit b - 1: bucket b has an entry
    mutable std::int64_t base_ = 0;
    std::size_t size_ = 0;
};

class fair_policy {
public:
    fair_policy(const workload& w, std::int64_t latency, std::int64_t granularity)
        : latency_(latency),
          granularity_(granularity),
          returns_(w.has_io()),
          nices_(w.size()),
          state_(w.size()),
          ready_(w.size())
    {
        for (std::size_t k = 0; k < nice_weights.size(); ++k)
            least_above_[k] = latency * nice_weights[k] / (granularity + 1);
        for (std::uint32_t id = 0; id < w.size(); ++id) {
            nices_[id] = static_cast<std::uint8_t>(w.nice(id) + 20);
            state_[id].nice = nices_[id];
        }
    }
    // A slice's end is a pick, also with no one else ready.
    static constexpr bool picks_every_quantum = true;
    // What the story calls a turn's end.
    static constexpr const char* turn_name = "slice";

    static std::int64_t quantum() { return 1; } // the slices are `turn`'s
    static bool preemptive() { return false; }
    static std::uint32_t rank(std::uint32_t, std::int32_t) { return 0; }
    // Before `id` arrives.
    void prefetch(std::uint32_t id) const { __builtin_prefetch(&nices_[id]); }
    static const char* rule() { return "the lowest virtual runtime"; }

    std::int64_t weight(std::uint32_t id) const { return nice_weights[static_cast<std::size_t>(state_[id].nice)]; }
    std::int64_t turn(std::uint32_t id) const { return taken_id_ == id ? taken_.slice : state_[id].slice; }

    [[gnu::flatten]] void join(const ready& r, bool)
    {
        if (taken_id_ == r.id && taken_.taken_left != not_running) { // its slice ended, the last taken
            advance(taken_, taken_.taken_left - r.left);
            taken_id_ = no_process;
            push(taken_, r);
            return;
        }
        if (r.burst == 0 && taken_id_ != r.id && running_in_table_ == 0) { // it arrives, its record as new
            state s{};
            s.nice = nices_[r.id];
            s.vruntime = ready_.size() == 0 ? last_pick_ : ready_.least_vruntime();
            push(s, r);
            return;
        }
        state& s = record(r.id);
        if (s.taken_left != not_running) { // its slice ended
            advance(s, s.taken_left - r.left);
            s.taken_left = not_running;
            --running_in_table_;
        } else {
            const std::int64_t least = ready_.size() == 0 ? last_pick_ : ready_.least_vruntime();
            if (s.vruntime < least) {
                s.vruntime = least;
                s.remainder = 0;
            }
        }
        push(s, r);
    }
    // `r` ends its CPU burst: it ran the rest of it.
    void stopped(const ready& r)
    {
        const bool aside = taken_id_ == r.id;
        state& s = aside ? taken_ : state_[r.id];
        advance(s, s.taken_left);
        s.taken_left = not_running;
        running_in_table_ -= aside ? 0 : 1;
    }
    bool empty() const { return ready_.size() == 0; }
    std::size_t size() const { return ready_.size(); }
    const ready& peek() const { return ready_.least(); }
    [[gnu::flatten]] ready take()
    {
        const entry e = ready_.pop();
        put_back();
        taken_id_ = e.r.id;
        taken_ = {e.vruntime, e.remainder, static_cast<std::int32_t>(slice(e.nice)), e.r.left, e.nice};
        total_weight_ -= nice_weights[static_cast<std::size_t>(e.nice)];
        last_pick_ = e.vruntime;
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
        text += ": a slice of " + std::to_string(slice(state_[id].nice)) + ")";
        return text;
    }

private:
    static constexpr std::int32_t not_running = -1;
    using entry = vruntime_queue::entry;
    // A process's figures together, so that an event reads one line of
    // memory for them.
    struct state {
        std::int64_t vruntime = 0;
        std::int32_t remainder = 0; // of 1024 * its runtime, under its weight
        std::int32_t slice = 0; // of its last pick
        std::int32_t taken_left = not_running; // its burst left when last taken, while it holds a processor
        std::int32_t nice = 0; // its nice value + 20, its weight's place
    };

    // The slice of a process of weight nice_weights[nice], ready, among
    // those ready now. Its share rounded down is at most the granularity
    // just when the total weight is above latency * weight / (granularity
    // + 1) rounded down: most slices are the granularity, found without a
    // division.
    std::int64_t slice(std::int32_t nice) const
    {
        const auto k = static_cast<std::size_t>(nice);
        if (total_weight_ > least_above_[k])
            return granularity_;
        return latency_ * nice_weights[k] / total_weight_;
    }
    void push(const state& s, const ready& r)
    {
        ready_.push({s.vruntime, r, s.remainder, s.nice});
        total_weight_ += nice_weights[static_cast<std::size_t>(s.nice)];
    }
    // The record of `id` in the table, the last taken's written back first
    // when it is that one's.
    state& record(std::uint32_t id)
    {
        if (taken_id_ == id)
            put_back();
        return state_[id];
    }
    // The last taken's record back to the table, unless it ended its burst
    // with none to come.
    void put_back()
    {
        if (taken_id_ != no_process && (returns_ || taken_.taken_left != not_running)) {
            state_[taken_id_] = taken_;
            running_in_table_ += taken_.taken_left != not_running ? 1 : 0;
        }
        taken_id_ = no_process;
    }
    static void advance(state& s, std::int64_t ran)
    {
        const std::int64_t w = nice_weights[static_cast<std::size_t>(s.nice)];
        if (w == 1024) { // nice 0: the runtime itself, the remainder below 1024 as it was
            s.vruntime += ran;
            return;
        }
        const std::int64_t scaled = ran * 1024 + s.remainder;
        s.vruntime += scaled / w;
        s.remainder = static_cast<std::int32_t>(scaled % w);
    }

    std::int64_t latency_;
    std::int64_t granularity_;
    // By nice value + 20: the total weight above which a slice is the
    // granularity.
    std::array<std::int64_t, nice_weights.size()> least_above_{};
    bool returns_; // a process may be ready again after its burst ends
    std::vector<std::uint8_t> nices_; // by id, nice value + 20
    // By id; until a process first runs, as new, with its nice value.
    std::vector<state> state_;
    std::size_t running_in_table_ = 0; // records in the table of processes that hold a processor
    // The process taken last while its record is here, not in the table
    // (no_process: none); on one processor, the one that runs.
    std::uint32_t taken_id_ = no_process;
    state taken_{};
    vruntime_queue ready_;
    std::int64_t total_weight_ = 0; // of the ready processes
    std::int64_t last_pick_ = 0;
};

} // namespace engine
