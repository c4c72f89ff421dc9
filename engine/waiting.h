// The ready processes grouped by a number of their own (a burst, a
// priority), each group in the order its processes became ready, ties to
// the lower id. A policy whose pick weighs how long a process has waited
// keeps them so: within a group, the one ready the longest is the best, and
// a pick compares the heads of the groups alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>

#include "engine/events.h"

namespace engine {

struct waiting_process {
    ready r;
    std::int64_t since; // ready since
};

class waiting_groups {
public:
    using group = std::deque<waiting_process>;

    // `r` of group `key` becomes ready at `now`, no earlier than any before.
    void join(std::int32_t key, const ready& r, std::int64_t now)
    {
        group& g = groups_[key];
        auto at = g.end();
        while (at != g.begin() && (at - 1)->since == now && (at - 1)->r.id > r.id)
            --at;
        g.insert(at, {r, now});
        ++size_;
    }
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    const std::map<std::int32_t, group>& groups() const { return groups_; }
    // Takes the head of group `key`.
    waiting_process take(std::int32_t key)
    {
        const auto g = groups_.find(key);
        const waiting_process w = g->second.front();
        g->second.pop_front();
        if (g->second.empty())
            groups_.erase(g);
        --size_;
        return w;
    }

    // Visits the first n in the order `better` (a strict order of
    // waiting_process) gives, each group already in that order: a merge of
    // the groups, n times over their heads.
    template <class Better, class Visit>
    void first(std::size_t n, Better&& better, Visit&& visit) const
    {
        std::map<std::int32_t, std::size_t> taken;
        for (std::size_t i = 0; i < n && i < size_; ++i) {
            const waiting_process* best = nullptr;
            std::int32_t best_key = 0;
            for (const auto& [key, g] : groups_) {
                const std::size_t k = taken[key];
                if (k < g.size() && (best == nullptr || better(g[k], *best))) {
                    best = &g[k];
                    best_key = key;
                }
            }
            if (best == nullptr)
                return;
            ++taken[best_key];
            visit(*best);
        }
    }

private:
    std::map<std::int32_t, group> groups_;
    std::size_t size_ = 0;
};

} // namespace engine
