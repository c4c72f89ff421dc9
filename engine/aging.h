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
    void clock(std::int64_t now) { now_ = now; }

    // A ready process's aged priority; a running one's as it was taken.
    std::uint32_t rank(std::uint32_t id, std::int32_t) const
    {
        return static_cast<std::uint32_t>(since_[id] == not_ready ? taken_with_[id]
                                                                  : aged(w_.priority(id), since_[id]));
    }
    void join(const ready& r, bool)
    {
        cached_ = false;
        since_[r.id] = now_;
        ready_.join(w_.priority(r.id), r, now_);
    }
    bool empty() const { return ready_.empty(); }
    std::size_t size() const { return ready_.size(); }
    const ready& peek() const { return best()->r; }
    ready take()
    {
        cached_ = false;
        const waiting_process p = ready_.take(w_.priority(best()->r.id));
        since_[p.r.id] = not_ready;
        taken_with_[p.r.id] = static_cast<std::int32_t>(aged(w_.priority(p.r.id), p.since));
        return p.r;
    }
    template <class Visit>
    void first(std::size_t n, Visit&& visit) const
    {
        ready_.first(n, better(), [&](const waiting_process& p) { visit(p.r); });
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
        for (const auto& [priority, group] : ready_.groups())
            if (worst > 0 && priority >= static_cast<std::int64_t>(worst))
                next = std::min(next, group.front().since + (priority - worst + 1) * period_);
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
            const std::int64_t pa = p->aged(p->w_.priority(a.r.id), a.since);
            const std::int64_t pb = p->aged(p->w_.priority(b.r.id), b.since);
            if (pa != pb)
                return pa < pb;
            return a.since != b.since ? a.since < b.since : a.r.id < b.r.id;
        }
    };
    order better() const { return order{this}; }
    const waiting_process* best() const
    {
        const waiting_process* top = nullptr;
        const auto b = better();
        for (const auto& [priority, group] : ready_.groups())
            if (top == nullptr || b(group.front(), *top))
                top = &group.front();
        return top;
    }

    const workload& w_;
    bool preemptive_;
    std::int64_t period_;
    std::vector<std::int64_t> since_; // by id: ready since, or not_ready
    std::vector<std::int32_t> taken_with_; // by id: the aged priority it was last taken with
    waiting_groups ready_;
    std::int64_t now_ = 0;
    mutable bool cached_ = false;
    mutable std::uint32_t cached_worst_ = 0;
    mutable std::int64_t cached_change_ = never;
};

} // namespace engine
