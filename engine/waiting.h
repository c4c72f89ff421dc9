// The ready processes grouped by a number of their own (a burst, a
// priority), each group in the order its processes became ready, ties to
// the lower id. A policy whose pick weighs how long a process has waited
// keeps them so: within a group, the one ready the longest is the best, and
// a pick compares the heads of the groups alone.
//
// The heads sit side by side in one array, a slot a group in no order, so
// that a pick scans them without chasing pointers; a group that empties
// gives its slot to the last one, and its queue to a pool for the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/events.h"

namespace engine {

struct waiting_process {
    ready r;
    std::int32_t key; // its group's
    std::int64_t since; // ready since
};

class waiting_groups {
public:
    // `r` of group `key` becomes ready at `now`, no earlier than any before.
    void join(std::int32_t key, const ready& r, std::int64_t now)
    {
        const auto [found, added] = slot_of_.try_emplace(key, static_cast<std::uint32_t>(heads_.size()));
        const std::uint32_t slot = found->second;
        if (added)
            open(key);
        std::deque<waiting_process>& g = groups_[slot];
        auto at = g.end();
        while (at != g.begin() && (at - 1)->since == now && (at - 1)->r.id > r.id)
            --at;
        g.insert(at, {r, key, now});
        heads_[slot] = g.front();
        ++size_;
    }
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    // The head of each group, in no order.
    std::span<const waiting_process> heads() const { return heads_; }
    // Takes the head of the group in `slot`; the last slot's group may move into it.
    waiting_process take(std::size_t slot)
    {
        std::deque<waiting_process>& g = groups_[slot];
        const waiting_process w = g.front();
        g.pop_front();
        --size_;
        if (!g.empty()) {
            heads_[slot] = g.front();
            return w;
        }
        slot_of_.erase(w.key);
        spare_.push_back(std::move(g));
        if (slot + 1 != heads_.size()) {
            groups_[slot] = std::move(groups_.back());
            heads_[slot] = heads_.back();
            slot_of_[heads_[slot].key] = static_cast<std::uint32_t>(slot);
        }
        groups_.pop_back();
        heads_.pop_back();
        return w;
    }

    // Visits the first n in the order `better` (a strict order of
    // waiting_process) gives, each group already in that order: a merge of
    // the groups, n times over their heads.
    template <class Better, class Visit>
    void first(std::size_t n, Better&& better, Visit&& visit) const
    {
        std::vector<std::size_t> taken(groups_.size(), 0);
        for (std::size_t i = 0; i < n && i < size_; ++i) {
            std::size_t best = groups_.size();
            for (std::size_t s = 0; s < groups_.size(); ++s)
                if (taken[s] < groups_[s].size() &&
                    (best == groups_.size() || better(groups_[s][taken[s]], groups_[best][taken[best]])))
                    best = s;
            visit(groups_[best][taken[best]]);
            ++taken[best];
        }
    }

private:
    void open(std::int32_t key)
    {
        heads_.push_back({{}, key, 0});
        if (spare_.empty()) {
            groups_.emplace_back();
        } else {
            groups_.push_back(std::move(spare_.back()));
            spare_.pop_back();
        }
    }

    std::vector<waiting_process> heads_; // by slot
    std::vector<std::deque<waiting_process>> groups_; // by slot
    std::vector<std::deque<waiting_process>> spare_; // emptied, kept for reuse
    std::unordered_map<std::int32_t, std::uint32_t> slot_of_;
    std::size_t size_ = 0;
};

} // namespace engine
