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
#pragma once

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
        if (now != now_)
            best_ = none;
        now_ = now;
    }

    // A ready process's aged priority; a running one's as it was taken.
    // Only preemption asks, of the pick and of those running: the pick and
    // the last taken are looked up first, before the arrays by id.
    std::uint32_t rank(std::uint32_t id, std::int32_t) const
    {
        if (!preemptive_)
            return 0;
        if (best_ != none && ready_.heads()[best_].r.id == id)
            return static_cast<std::uint32_t>(aged(ready_.heads()[best_].key, ready_.heads()[best_].since));
        for (const taken& t : recent_)
            if (t.id == id)
                return static_cast<std::uint32_t>(t.with);
        return static_cast<std::uint32_t>(since_[id] == not_ready ? taken_with_[id]
                                                                  : aged(w_.priority(id), since_[id]));
    }
    void join(const ready& r, bool)
    {
        cached_ = false;
        best_ = none;
        for (taken& t : recent_)
            if (t.id == r.id)
                t.id = no_process;
        since_[r.id] = now_;
        ready_.join(w_.priority(r.id), r, now_);
    }
    bool empty() const { return ready_.empty(); }
    std::size_t size() const { return ready_.size(); }
    const ready& peek() const { return best()->r; }
    ready take()
    {
        cached_ = false;
        best();
        const waiting_process p = ready_.take(best_);
        best_ = none;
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
        std::int64_t next = never;
        for (const waiting_process& head : ready_.heads())
            if (worst > 0 && head.key >= static_cast<std::int64_t>(worst))
                next = std::min(next, head.since + (head.key - worst + 1) * period_);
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
    static constexpr std::size_t none = -1;

    // The pick with no division a head. A head's aged priority is
    // max(0, ceil((e - now) / T)) for e = own * T + since, a function of e
    // that never falls as e grows: the least e gives the best value, and
    // the pick is the longest ready, then the lowest id, of the heads at it.
    const waiting_process* best() const
    {
        const auto heads = ready_.heads();
        if (best_ == none) {
            const auto e = [this](const waiting_process& h) { return h.key * period_ + h.since; };
            std::int64_t least = e(heads[0]);
            for (const waiting_process& h : heads)
                least = std::min(least, e(h));
            const std::int64_t value = least <= now_ ? 0 : (least - now_ + period_ - 1) / period_;
            const std::int64_t reach = now_ + value * period_; // the greatest e of that value
            best_ = none;
            for (std::size_t slot = 0; slot < heads.size(); ++slot) {
                const waiting_process& h = heads[slot];
                if (e(h) <= reach &&
                    (best_ == none || h.since < heads[best_].since ||
                     (h.since == heads[best_].since && h.r.id < heads[best_].r.id)))
                    best_ = slot;
            }
        }
        return &heads[best_];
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
    mutable std::size_t best_ = none; // the slot of the pick, or none while not known
    mutable bool cached_ = false;
    mutable std::uint32_t cached_worst_ = 0;
    mutable std::int64_t cached_change_ = never;
};

} // namespace engine
