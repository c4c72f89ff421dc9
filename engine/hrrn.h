// Highest response ratio next: non-preemptive; at a pick, the ready
// process of the highest (waited + burst) / burst runs, where `waited` is
// the time since it last became ready and `burst` its CPU burst; ties to
// the lower id. Ratios are compared exactly, by cross-multiplication; a
// batch's burst of 0 goes ahead of every other.
//
// The ready processes are grouped by burst (engine/waiting.h): of equal
// bursts the one waiting longest has the highest ratio, so a pick compares
// one process a distinct burst; the pick is kept until the clock moves or
// a process joins or is taken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/waiting.h"
#include "engine/workload.h"

namespace engine {

class hrrn_policy {
public:
    explicit hrrn_policy(const workload&) {}
    static std::int64_t quantum() { return 0; }
    static bool preemptive() { return false; }
    static std::uint32_t rank(std::uint32_t, std::int32_t) { return 0; }
    static void prefetch(std::uint32_t) {}
    static const char* rule() { return "the highest response ratio"; }

    // The clock, told at every instant before a process joins or is taken.
    void clock(std::int64_t now)
    {
        if (now != now_)
            best_ = none;
        now_ = now;
    }

    void join(const ready& r, bool)
    {
        best_ = none;
        ready_.join(r.left, r, now_);
    }
    bool empty() const { return ready_.empty(); }
    std::size_t size() const { return ready_.size(); }
    const ready& peek() const { return best()->r; }
    ready take()
    {
        best();
        const std::size_t slot = best_;
        best_ = none;
        return ready_.take(slot).r;
    }
    template <class Visit>
    void first(std::size_t n, Visit&& visit) const
    {
        ready_.first(n, better_at{now_}, [&](const waiting_process& w) {
            if (w.r.left == 0)
                visit(w.r, "no ratio");
            else
                visit(w.r, "ratio " + std::to_string(now_ - w.since + w.r.left) + "/" + std::to_string(w.r.left));
        });
    }

    // The pick's ratio, and the next best's.
    std::string why() const
    {
        std::string text = rule();
        const waiting_process* second = nullptr;
        const waiting_process* top = best();
        text += ", " + ratio(*top);
        ready_.first(2, better_at{now_}, [&](const waiting_process& w) {
            if (w.r.id != top->r.id)
                second = &w;
        });
        if (second != nullptr)
            text += " against P" + std::to_string(second->r.id) + "'s " + ratio(*second);
        return text;
    }

private:
    // a's ratio above b's, or equal and a's id lower: (wa + ba) / ba >
    // (wb + bb) / bb as (wa + ba) * bb > (wb + bb) * ba, in 128 bits.
    __extension__ using wide = __int128;
    struct better_at {
        std::int64_t now;
        bool operator()(const waiting_process& a, const waiting_process& b) const
        {
            if ((a.r.left == 0) != (b.r.left == 0))
                return a.r.left == 0; // a batch's burst of 0: no ratio is higher
            const wide left = static_cast<wide>(now - a.since + a.r.left) * b.r.left;
            const wide right = static_cast<wide>(now - b.since + b.r.left) * a.r.left;
            return left != right ? left > right : a.r.id < b.r.id;
        }
    };

    static constexpr std::size_t none = -1;

    const waiting_process* best() const
    {
        const auto heads = ready_.heads();
        if (best_ == none) {
            const better_at better{now_};
            best_ = 0;
            for (std::size_t slot = 1; slot < heads.size(); ++slot)
                if (better(heads[slot], heads[best_]))
                    best_ = slot;
        }
        return &heads[best_];
    }

    std::string ratio(const waiting_process& w) const
    {
        const std::string burst = std::to_string(w.r.left);
        std::string text = "(";
        text += std::to_string(now_ - w.since);
        text += " + " + burst + ") / " + burst;
        return text;
    }

    waiting_groups ready_;
    std::int64_t now_ = 0;
    mutable std::size_t best_ = none; // the slot of the pick, or none while not known
};

} // namespace engine
