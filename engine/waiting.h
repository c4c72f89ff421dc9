// The ready processes grouped by a number of their own (a burst, a
// priority), each group in the order its processes became ready, ties to
// the lower id. A policy whose pick weighs how long a process has waited
// keeps them so: within a group, the one ready the longest is the best, and
// a pick compares the heads of the groups alone.
//
// The heads sit side by side in one array, a slot a group in no order, so
// that a pick scans them without chasing pointers; a group that empties
// gives its slot to the last one, and its queue to a pool for the next.
// Each queue is a ring of a power of two places, so that a group allocates
// only as it grows (a deque allocated and freed a block each time a group
// emptied). The slot of a small key is found in a table, of another by
// hashing. Under hrrn, a hundred thousand processes took 129 million
// instructions instead of 243.
#pragma once

#include <cstddef>
#include <cstdint>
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
    // Where a process joined its group: behind its head, as the first of
    // it, or ahead of the head it had (one that became ready at the same
    // instant with a higher id).
    enum class joined : std::uint8_t { behind, first, ahead };

    // `r` of group `key` becomes ready at `now`, no earlier than any before.
    joined join(std::int32_t key, const ready& r, std::int64_t now)
    {
        std::uint32_t slot = find(key);
        if (slot == none)
            slot = open(key);
        group& g = groups_[slot];
        if (g.size == g.places.size())
            g.grow();
        // After those that became ready before, or at now with a lower id.
        std::size_t at = g.size;
        for (; at > 0 && g.at(at - 1).since == now && g.at(at - 1).r.id > r.id; --at)
            g.at(at) = g.at(at - 1);
        g.at(at) = {r, key, now};
        ++g.size;
        heads_[slot] = g.at(0);
        ++size_;
        return at > 0 ? joined::behind : g.size == 1 ? joined::first : joined::ahead;
    }
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    // The head of each group, in no order.
    std::span<const waiting_process> heads() const { return heads_; }
    // The head of group `key`, or nullptr when none of it waits.
    const waiting_process* head(std::int32_t key) const
    {
        const std::uint32_t slot = find(key);
        return slot == none ? nullptr : &heads_[slot];
    }
    // The one after the head of group `key`, which has two or more.
    const waiting_process& second(std::int32_t key) const { return groups_[find(key)].at(1); }
    // Takes the head of group `key`, which has one.
    waiting_process take_head(std::int32_t key) { return take(find(key)); }
    // Takes the head of the group in `slot`; the last slot's group may move into it.
    waiting_process take(std::size_t slot)
    {
        group& g = groups_[slot];
        const waiting_process w = g.at(0);
        g.head = (g.head + 1) & (g.places.size() - 1);
        --g.size;
        --size_;
        if (g.size > 0) {
            heads_[slot] = g.at(0);
            return w;
        }
        forget(w.key);
        spare_.push_back(std::move(g.places));
        if (slot + 1 != heads_.size()) {
            g = std::move(groups_.back());
            heads_[slot] = heads_.back();
            remember(heads_[slot].key, static_cast<std::uint32_t>(slot));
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
                if (taken[s] < groups_[s].size &&
                    (best == groups_.size() || better(groups_[s].at(taken[s]), groups_[best].at(taken[best]))))
                    best = s;
            visit(groups_[best].at(taken[best]));
            ++taken[best];
        }
    }

private:
    static constexpr std::uint32_t none = -1;
    static constexpr std::int32_t small_keys = 1024; // keys 0 to this, less one, in the table

    struct group {
        std::vector<waiting_process> places; // a power of two of them, or none
        std::size_t head = 0;
        std::size_t size = 0;
        waiting_process& at(std::size_t i) { return places[(head + i) & (places.size() - 1)]; }
        const waiting_process& at(std::size_t i) const { return places[(head + i) & (places.size() - 1)]; }
        void grow()
        {
            std::vector<waiting_process> bigger(places.empty() ? 4 : 2 * places.size());
            for (std::size_t i = 0; i < size; ++i)
                bigger[i] = at(i);
            places.swap(bigger);
            head = 0;
        }
    };

    std::uint32_t find(std::int32_t key) const
    {
        if (key >= 0 && key < small_keys)
            return static_cast<std::size_t>(key) < small_.size() ? small_[key] : none;
        const auto found = slot_of_.find(key);
        return found == slot_of_.end() ? none : found->second;
    }
    void remember(std::int32_t key, std::uint32_t slot)
    {
        if (key >= 0 && key < small_keys) {
            if (small_.empty())
                small_.assign(small_keys, none);
            small_[key] = slot;
        } else {
            slot_of_[key] = slot;
        }
    }
    void forget(std::int32_t key)
    {
        if (key >= 0 && key < small_keys)
            small_[key] = none;
        else
            slot_of_.erase(key);
    }
    std::uint32_t open(std::int32_t key)
    {
        const auto slot = static_cast<std::uint32_t>(heads_.size());
        remember(key, slot);
        heads_.push_back({{}, key, 0});
        groups_.emplace_back();
        if (!spare_.empty()) {
            groups_.back().places = std::move(spare_.back());
            spare_.pop_back();
        }
        return slot;
    }

    std::vector<waiting_process> heads_; // by slot
    std::vector<group> groups_; // by slot
    std::vector<std::vector<waiting_process>> spare_; // the places of emptied groups, kept for reuse
    std::vector<std::uint32_t> small_; // by key below small_keys: its slot, or none
    std::unordered_map<std::int32_t, std::uint32_t> slot_of_; // the slot of any other key
    std::size_t size_ = 0;
};

} // namespace engine
