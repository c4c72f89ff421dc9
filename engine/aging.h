// Priority with aging: the lower number first, and a ready process's
// priority improves by one (down to 0) every T units it has waited since it
// last became ready. Equal priorities go to the one ready longer, then the
// lower id. A process keeps the priority it was taken with while it holds
// the processor, and is back to its own when it leaves it. With
// preemption, a ready process whose aged priority is strictly better than
// the one a running process was taken with takes its processor, also when
// it ages to it between two events.
//
// The ready processes are grouped by their own priority (engine/waiting.h):
// of equal priorities the one waiting longest is aged most, so a pick
// compares one process a distinct priority.
//
// The heads are kept in two parts, split at now by e = own * T + since,
// the instant a head ages to 0: a heap of those aged to 0, by time ready
// then id, and the others sorted by e. A head's aged priority never falls
// as e grows, so the pick is the heap's first, or, with none aged to 0,
// the longest ready of the few of least e that share its value. As the
// clock moves, heads pass from the sorted ones to the heap. At a million
// processes, with preemption, the parts took 0.69 s where a scan of the
// hundred heads at each instant took 1.50.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/waiting.h"
#include "engine/workload.h"

namespace engine {

class aging_policy {
public:
    aging_policy(const workload& w, bool preemptive, std::int64_t period)
        : w_(w), preemptive_(preemptive), period_(period), since_(w.size(), not_ready), taken_with_(w.size(), 0)
    {
    }
    static std::int64_t quantum() { return 0; }
    bool preemptive() const { return preemptive_; }
    static const char* rule() { return "the best aged priority"; }
    void prefetch(std::uint32_t id) const { w_.prefetch_priority(id); }
    void clock(std::int64_t now)
    {
        if (now == now_)
            return;
        known_ = false;
        now_ = now;
        while (!young_.empty() && young_.back().e <= now_) {
            aged_.push_back(young_.back());
            young_.pop_back();
            std::push_heap(aged_.begin(), aged_.end(), later{});
        }
    }

    // A ready process's aged priority; a running one's as it was taken.
    // Only preemption asks, of the pick and of those running: the pick and
    // the last taken are looked up first, before the arrays by id.
    std::uint32_t rank(std::uint32_t id, std::int32_t) const
    {
        if (!preemptive_)
            return 0;
        if (known_ && pick_.w.r.id == id)
            return static_cast<std::uint32_t>(aged(pick_.w.key, pick_.w.since));
        for (const taken& t : recent_)
            if (t.id == id)
                return static_cast<std::uint32_t>(t.with);
        return static_cast<std::uint32_t>(since_[id] == not_ready ? taken_with_[id]
                                                                  : aged(w_.priority(id), since_[id]));
    }
    void join(const ready& r, bool)
    {
        cached_ = false;
        known_ = false;
        for (taken& t : recent_)
            if (t.id == r.id)
                t.id = no_process;
        since_[r.id] = now_;
        const std::int32_t key = w_.priority(r.id);
        const waiting_groups::joined where = ready_.join(key, r, now_);
        if (where == waiting_groups::joined::behind)
            return;
        if (where == waiting_groups::joined::ahead)
            forget(ready_.second(key));
        remember({r, key, now_});
    }
    bool empty() const { return ready_.empty(); }
    std::size_t size() const { return ready_.size(); }
    const ready& peek() const { return best()->r; }
    ready take()
    {
        cached_ = false;
        best();
        known_ = false;
        if (pick_at_ == in_heap) {
            std::pop_heap(aged_.begin(), aged_.end(), later{});
            aged_.pop_back();
        } else {
            young_.erase(young_.begin() + static_cast<std::ptrdiff_t>(pick_at_));
        }
        const waiting_process p = ready_.take_head(pick_.w.key);
        if (const waiting_process* next = ready_.head(p.key); next != nullptr)
            remember(*next);
        since_[p.r.id] = not_ready;
        taken_with_[p.r.id] = static_cast<std::int32_t>(aged(p.key, p.since));
        recent_[next_recent_] = {p.r.id, taken_with_[p.r.id]};
        next_recent_ = (next_recent_ + 1) % recent_.size();
        return p.r;
    }
    template <class Visit>
    void first(std::size_t n, Visit&& visit) const
    {
        ready_.first(n, better(),
                     [&](const waiting_process& p) { visit(p.r, "aged " + std::to_string(aged(p.key, p.since))); });
    }
    std::string why() const
    {
        const waiting_process& p = *best();
        const std::int32_t own = w_.priority(p.r.id);
        std::string text = rule();
        text += ", " + std::to_string(aged(own, p.since));
        text += " (its own " + std::to_string(own);
        text += ", ready " + std::to_string(now_ - p.since) + ")";
        return text;
    }

    // With preemption, the first instant, after now, at which a group's
    // head ages to better than `worst`, the worst rank of those running;
    // kept until a process joins or is taken, or `worst` changes.
    std::int64_t next_change(std::uint32_t worst) const
    {
        if (!preemptive_)
            return never;
        if (cached_ && cached_worst_ == worst && cached_change_ > now_)
            return cached_change_;
        // The least e of a head whose own priority is no better than
        // `worst`: those aged to 0 come before the others.
        std::int64_t next = never;
        if (worst > 0) {
            const auto counts = [worst](const head_at& h) { return h.w.key >= static_cast<std::int64_t>(worst); };
            std::int64_t least = never;
            for (const head_at& h : aged_)
                if (counts(h))
                    least = std::min(least, h.e);
            for (auto h = young_.rbegin(); least == never && h != young_.rend(); ++h)
                if (counts(*h))
                    least = h->e;
            if (least != never)
                next = least - static_cast<std::int64_t>(worst - 1) * period_;
        }
        cached_ = true;
        cached_worst_ = worst;
        cached_change_ = std::max(next, now_ + 1);
        return cached_change_;
    }

private:
    static constexpr std::int64_t not_ready = -1;
    static constexpr std::int64_t never = std::numeric_limits<std::int64_t>::max();

    std::int64_t aged(std::int32_t own, std::int64_t since) const
    {
        return std::max<std::int64_t>(0, own - (now_ - since) / period_);
    }
    // Aged priority, then ready longer, then lower id.
    struct order {
        const aging_policy* p;
        bool operator()(const waiting_process& a, const waiting_process& b) const
        {
            const std::int64_t pa = p->aged(a.key, a.since);
            const std::int64_t pb = p->aged(b.key, b.since);
            if (pa != pb)
                return pa < pb;
            return a.since != b.since ? a.since < b.since : a.r.id < b.r.id;
        }
    };
    order better() const { return order{this}; }
    // A head with the instant it ages to 0.
    struct head_at {
        std::int64_t e;
        waiting_process w;
    };
    // The heap's order: the one ready longer, then the lower id, first.
    struct later {
        bool operator()(const head_at& a, const head_at& b) const
        {
            return a.w.since != b.w.since ? a.w.since > b.w.since : a.w.r.id > b.w.r.id;
        }
    };
    static constexpr std::size_t in_heap = -1;

    std::int64_t e_of(const waiting_process& h) const { return h.key * period_ + h.since; }
    // A new head joins its part.
    void remember(const waiting_process& h)
    {
        const head_at a{e_of(h), h};
        if (a.e <= now_) {
            aged_.push_back(a);
            std::push_heap(aged_.begin(), aged_.end(), later{});
            return;
        }
        // Sorted by e falling, the least last.
        const auto at = std::lower_bound(young_.begin(), young_.end(), a.e,
                                         [](const head_at& x, std::int64_t e) { return x.e > e; });
        young_.insert(at, a);
    }
    // A head no longer one: another joined its group at the same instant
    // with a lower id.
    void forget(const waiting_process& h)
    {
        const std::uint32_t id = h.r.id;
        const std::int64_t e = e_of(h);
        if (e <= now_) {
            const auto at = std::find_if(aged_.begin(), aged_.end(), [id](const head_at& x) { return x.w.r.id == id; });
            *at = aged_.back();
            aged_.pop_back();
            std::make_heap(aged_.begin(), aged_.end(), later{});
            return;
        }
        auto at =
            std::lower_bound(young_.begin(), young_.end(), e, [](const head_at& x, std::int64_t v) { return x.e > v; });
        while (at->w.r.id != id)
            ++at;
        young_.erase(at);
    }

    // The pick with no division a head. A head's aged priority is
    // max(0, ceil((e - now) / T)), a function of e that never falls as e
    // grows: the least e gives the best value, and the pick is the longest
    // ready, then the lowest id, of the heads at it.
    const waiting_process* best() const
    {
        if (!known_) {
            known_ = true;
            if (!aged_.empty()) {
                pick_ = aged_.front();
                pick_at_ = in_heap;
                return &pick_.w;
            }
            const std::int64_t least = young_.back().e;
            const std::int64_t value = (least - now_ + period_ - 1) / period_;
            const std::int64_t reach = now_ + value * period_; // the greatest e of that value
            std::size_t best = young_.size() - 1;
            for (std::size_t i = best; i-- > 0 && young_[i].e <= reach;)
                if (later{}(young_[best], young_[i]))
                    best = i;
            pick_ = young_[best];
            pick_at_ = best;
        }
        return &pick_.w;
    }

    const workload& w_;
    bool preemptive_;
    std::int64_t period_;
    std::vector<std::int64_t> since_; // by id: ready since, or not_ready
    std::vector<std::int32_t> taken_with_; // by id: the aged priority it was last taken with
    struct taken {
        std::uint32_t id = no_process;
        std::int32_t with = 0;
    };
    std::array<taken, 4> recent_{}; // the last taken that have not joined since
    std::size_t next_recent_ = 0;
    waiting_groups ready_;
    std::int64_t now_ = 0;
    std::vector<head_at> aged_; // the heads aged to 0, a heap by `later`
    std::vector<head_at> young_; // the other heads, by e falling
    mutable bool known_ = false; // whether pick_ is the pick
    mutable head_at pick_{};
    mutable std::size_t pick_at_ = in_heap; // its place in young_, or in_heap for the heap's first
    mutable bool cached_ = false;
    mutable std::uint32_t cached_worst_ = 0;
    mutable std::int64_t cached_change_ = never;
};

} // namespace engine
