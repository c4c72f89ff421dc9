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
#include <cstdint>
#include <queue>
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

class fair_policy {
public:
    fair_policy(const workload& w, std::int64_t latency, std::int64_t granularity)
        : w_(w), latency_(latency), granularity_(granularity), state_(w.size())
    {
    }
    // A slice's end is a pick, also with no one else ready.
    static constexpr bool picks_every_quantum = true;

    static std::int64_t quantum() { return 1; } // the slices are `turn`'s
    static bool preemptive() { return false; }
    static std::uint32_t rank(std::uint32_t, std::int32_t) { return 0; }
    void prefetch(std::uint32_t id) const { __builtin_prefetch(&state_[id]); }
    static const char* rule() { return "the lowest virtual runtime"; }

    std::int64_t weight(std::uint32_t id) const { return nice_weights[static_cast<std::size_t>(w_.nice(id) + 20)]; }
    std::int64_t turn(std::uint32_t id) const { return state_[id].slice; }

    void join(const ready& r, bool)
    {
        if (state_[r.id].taken_left != not_running) { // its slice ended
            advance(r.id, state_[r.id].taken_left - r.left);
            state_[r.id].taken_left = not_running;
        } else {
            const std::int64_t least = heap_.empty() ? last_pick_ : heap_.front().vruntime;
            if (state_[r.id].vruntime < least) {
                state_[r.id].vruntime = least;
                state_[r.id].remainder = 0;
            }
        }
        heap_.push_back({state_[r.id].vruntime, r});
        std::push_heap(heap_.begin(), heap_.end(), later{});
        total_weight_ += weight(r.id);
    }
    // `r` ends its CPU burst: it ran the rest of it.
    void stopped(const ready& r)
    {
        advance(r.id, state_[r.id].taken_left);
        state_[r.id].taken_left = not_running;
    }
    bool empty() const { return heap_.empty(); }
    std::size_t size() const { return heap_.size(); }
    const ready& peek() const { return heap_.front().r; }
    ready take()
    {
        const entry e = heap_.front();
        std::pop_heap(heap_.begin(), heap_.end(), later{});
        heap_.pop_back();
        state_[e.r.id].slice = static_cast<std::int32_t>(slice(e.r.id));
        total_weight_ -= weight(e.r.id);
        last_pick_ = e.vruntime;
        state_[e.r.id].taken_left = e.r.left;
        return e.r;
    }
    // The first n by virtual runtime: the heap's places whose parents were
    // visited.
    template <class Visit>
    void first(std::size_t n, Visit&& visit) const
    {
        const auto later_place = [this](std::size_t a, std::size_t b) { return later{}(heap_[a], heap_[b]); };
        std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later_place)> frontier(later_place);
        if (!heap_.empty())
            frontier.push(0);
        for (std::size_t i = 0; i < n && !frontier.empty(); ++i) {
            const std::size_t place = frontier.top();
            frontier.pop();
            visit(heap_[place].r);
            for (const std::size_t child : {2 * place + 1, 2 * place + 2})
                if (child < heap_.size())
                    frontier.push(child);
        }
    }
    std::string why() const
    {
        const entry& e = heap_.front();
        std::string text = rule();
        text += ", " + std::to_string(e.vruntime);
        text += " (weight " + std::to_string(weight(e.r.id));
        text += " of " + std::to_string(total_weight_);
        text += ": a slice of " + std::to_string(slice(e.r.id)) + ")";
        return text;
    }

private:
    static constexpr std::int32_t not_running = -1;
    struct entry {
        std::int64_t vruntime;
        ready r;
    };
    struct later {
        bool operator()(const entry& a, const entry& b) const
        {
            return a.vruntime != b.vruntime ? a.vruntime > b.vruntime : a.r.id > b.r.id;
        }
    };

    // The slice of `id`, ready, among those ready now.
    std::int64_t slice(std::uint32_t id) const { return std::max(granularity_, latency_ * weight(id) / total_weight_); }
    void advance(std::uint32_t id, std::int64_t ran)
    {
        state& s = state_[id];
        const std::int64_t scaled = ran * 1024 + s.remainder;
        s.vruntime += scaled / weight(id);
        s.remainder = static_cast<std::int32_t>(scaled % weight(id));
    }

    const workload& w_;
    std::int64_t latency_;
    std::int64_t granularity_;
    // A process's figures together, so that an event reads one line of
    // memory for them.
    struct state {
        std::int64_t vruntime = 0;
        std::int32_t remainder = 0; // of 1024 * its runtime, under its weight
        std::int32_t slice = 0; // of its last pick
        std::int32_t taken_left = not_running; // its burst left when last taken, while it holds a processor
    };
    std::vector<state> state_; // by id
    std::vector<entry> heap_;
    std::int64_t total_weight_ = 0; // of the ready processes
    std::int64_t last_pick_ = 0;
};

} // namespace engine
