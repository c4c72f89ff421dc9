// The multi-level feedback queue: levels 0 (the top) to N - 1, each a
// first-in first-out queue with a quantum and an allotment, the CPU time a
// process may use at the level before it moves down one. The first process
// of the highest level that has one runs; a process that becomes ready at
// a higher level than a running one preempts it.
//
// A process arrives at the top. A turn lasts the level's quantum or the
// allotment it has left, the shorter; when it ends, the process goes back
// to the tail of its level, or of the next one down when its allotment is
// used up (at the lowest level it starts the allotment again). The
// allotment is counted across I/O, or with `io_resets` starts again when
// the process leaves for I/O. Every `boost` units (0 for never) every
// process is put at the top with its allotment whole: the ready ones join
// the top's tail by id, and a turn under way goes on.
//
// A boost is applied lazily: the ready queues are moved at the first
// instant the engine looks at the clock after it, and any other process
// whose level was set before it stands at the top until it next stops.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/events.h"
#include "engine/policies.h"
#include "engine/workload.h"

namespace engine {

struct mlfq_levels {
    std::vector<std::int64_t> quanta; // a level each, the top first
    std::vector<std::int64_t> allotments;
    std::int64_t boost = 0;
    bool io_resets = false;
};

inline constexpr std::size_t mlfq_most_levels = 64;

class mlfq_policy {
public:
    mlfq_policy(const workload& w, mlfq_levels levels)
        : l_(std::move(levels)), queues_(l_.quanta.size()), state_(w.size())
    {
        if (l_.boost > 0)
            epoch_.assign(w.size(), 0);
    }
    // A turn's end is a pick: the allotment is used also when none waits.
    static constexpr bool picks_every_quantum = true;

    static std::int64_t quantum() { return 1; } // the turns are `turn`'s
    static bool preemptive() { return true; }
    void prefetch(std::uint32_t id) const { __builtin_prefetch(&state_[id]); }
    static const char* rule() { return "the head of the highest level"; }

    void clock(std::int64_t now)
    {
        now_ = now;
        if (l_.boost > 0 && now / l_.boost != boosts_) {
            boosts_ = now / l_.boost;
            boost_ready();
        }
    }
    // A ready process's level is its queue's: the pick, asked for at every
    // join, is answered from the queue, not from its figures by id, which
    // are rarely in the cache. With the figures fetched four turns ahead,
    // mlfq took 0.49 s instead of 0.57 at a million processes.
    std::uint32_t rank(std::uint32_t id, std::int32_t) const
    {
        if (size_ > 0 && queues_[top()].peek().id == id)
            return static_cast<std::uint32_t>(top());
        return static_cast<std::uint32_t>(level(id));
    }
    // How long `id`, just given a processor, runs before its turn ends.
    std::int64_t turn(std::uint32_t id) const
    {
        const std::size_t k = level(id);
        return std::min(l_.quanta[k], l_.allotments[k] - used(id));
    }

    void join(const ready& r, bool at_head)
    {
        if (state_[r.id].taken_left != not_running) { // its turn ended, or it was preempted
            account(r.id, state_[r.id].taken_left - r.left);
            state_[r.id].taken_left = not_running;
        }
        const std::size_t k = level(r.id);
        queues_[k].join(r, at_head);
        occupied_ |= std::uint64_t{1} << k;
        ++size_;
    }
    // `r` ends its CPU burst: it ran the rest of it.
    void stopped(const ready& r)
    {
        account(r.id, state_[r.id].taken_left);
        state_[r.id].taken_left = not_running;
        if (l_.io_resets)
            state_[r.id].used = 0;
    }
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    const ready& peek() const { return queues_[top()].peek(); }
    ready take()
    {
        const std::size_t k = top();
        const ready r = queues_[k].take();
        if (queues_[k].empty())
            occupied_ &= ~(std::uint64_t{1} << k);
        --size_;
        state_[r.id].taken_left = r.left;
        // The figures of a process taken some turns from now, often: the
        // one after the next would still be on its way when taken.
        if (const ready* soon = queues_[k].ahead(taken_ahead); soon != nullptr)
            prefetch(soon->id);
        return r;
    }
    template <class Visit>
    void first(std::size_t n, Visit&& visit) const
    {
        for (std::size_t k = 0; k < queues_.size(); ++k) {
            const std::size_t here = std::min(n, queues_[k].size());
            queues_[k].first(here, [&](const ready& r) { visit(r, "level " + std::to_string(k)); });
            n -= here;
        }
    }
    std::string why() const
    {
        const std::uint32_t id = peek().id;
        const std::size_t k = top();
        std::string text = "the head of level " + std::to_string(k);
        text += " (quantum " + std::to_string(l_.quanta[k]);
        text += ", allotment " + std::to_string(l_.allotments[k] - used(id));
        text += " of " + std::to_string(l_.allotments[k]) + " left)";
        return text;
    }

private:
    static constexpr std::int32_t not_running = -1;
    static constexpr std::size_t taken_ahead = 4;

    bool stale(std::uint32_t id) const { return l_.boost > 0 && epoch_[id] != boosts_; }
    std::size_t level(std::uint32_t id) const { return stale(id) ? 0 : state_[id].level; }
    std::int64_t used(std::uint32_t id) const { return stale(id) ? 0 : state_[id].used; }
    std::size_t top() const { return static_cast<std::size_t>(std::countr_zero(occupied_)); }

    // `id` has run `ran` units, ending now.
    void account(std::uint32_t id, std::int64_t ran)
    {
        if (stale(id)) {
            // Only what it ran since the last boost counts.
            state_[id].level = 0;
            state_[id].used = std::min(ran, now_ - boosts_ * l_.boost);
            epoch_[id] = boosts_;
        } else {
            state_[id].used += ran;
        }
        const std::size_t k = state_[id].level;
        if (state_[id].used >= l_.allotments[k]) {
            state_[id].used = 0;
            if (k + 1 < queues_.size())
                state_[id].level = static_cast<std::uint8_t>(k + 1);
        }
    }

    // The ready processes below the top join it, by id.
    void boost_ready()
    {
        std::vector<ready> moved;
        for (std::size_t k = 1; k < queues_.size(); ++k)
            while (!queues_[k].empty())
                moved.push_back(queues_[k].take());
        std::sort(moved.begin(), moved.end(), [](const ready& a, const ready& b) { return a.id < b.id; });
        for (const ready& r : moved)
            queues_[0].join(r, false);
        occupied_ = queues_[0].empty() ? 0 : 1;
    }

    mlfq_levels l_;
    std::vector<fifo_queue> queues_;
    std::uint64_t occupied_ = 0; // bit k: level k has a process
    std::size_t size_ = 0;
    // A process's figures together, so that an event reads one line of
    // memory for them.
    struct state {
        std::int64_t used = 0; // of its level's allotment, as of its epoch
        std::int32_t taken_left = not_running; // its burst left when last taken, while it holds a processor
        std::uint8_t level = 0; // as of its epoch
    };
    std::vector<state> state_; // by id
    std::vector<std::int64_t> epoch_; // by id, with boosts: the boosts before its level was set
    std::int64_t boosts_ = 0; // boosts up to now
    std::int64_t now_ = 0;
};

} // namespace engine
