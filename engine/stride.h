// Stride scheduling, lottery's deterministic twin: a process's stride is
// stride_total / its tickets (rounded down, at least 1); each pick takes the
// lowest pass, ties to the lower id, and advances its pass by its stride.
// A process runs at most a quantum a pick. One that arrives, or comes back
// from I/O, starts at the lowest pass of those ready, or when none is, at
// the pass the last process picked had when it was picked (0 before any
// pick); one whose quantum ended keeps its pass. A process that goes on
// after its quantum because none is ready is not picked again.
#pragma once

#include <algorithm>
#include <cstdint>
#include <queue>
#include <string>
#include <vector>

#include "engine/events.h"
#include "engine/workload.h"

namespace engine {

inline constexpr std::int64_t stride_total = 10000;

class stride_policy {
public:
    stride_policy(const workload& w, std::int64_t quantum) : w_(w), quantum_(quantum), pass_(w.size(), 0) {}
    std::int64_t quantum() const { return quantum_; }
    static bool preemptive() { return false; }
    static std::uint32_t rank(std::uint32_t, std::int32_t) { return 0; }
    static void prefetch(std::uint32_t) {}
    static const char* rule() { return "the lowest pass"; }

    std::int64_t stride(std::uint32_t id) const { return std::max<std::int64_t>(1, stride_total / w_.tickets(id)); }

    void join(const ready& r, bool)
    {
        if (r.left == w_.burst(r.id, r.burst)) // a new burst
            pass_[r.id] = heap_.empty() ? last_pass_ : heap_.front().pass;
        heap_.push_back({pass_[r.id], r});
        std::push_heap(heap_.begin(), heap_.end(), later{});
    }
    bool empty() const { return heap_.empty(); }
    std::size_t size() const { return heap_.size(); }
    const ready& peek() const { return heap_.front().r; }
    ready take()
    {
        const entry e = heap_.front();
        std::pop_heap(heap_.begin(), heap_.end(), later{});
        heap_.pop_back();
        last_pass_ = e.pass;
        pass_[e.r.id] = e.pass + stride(e.r.id);
        return e.r;
    }
    // The first n by pass: the heap's places whose parents were visited.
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
            visit(heap_[place].r, "pass " + std::to_string(heap_[place].pass));
            for (const std::size_t child : {2 * place + 1, 2 * place + 2})
                if (child < heap_.size())
                    frontier.push(child);
        }
    }
    std::string why() const
    {
        const entry& e = heap_.front();
        std::string text = rule();
        text += ", " + std::to_string(e.pass);
        text += " (stride " + std::to_string(stride(e.r.id));
        text += ", then " + std::to_string(e.pass + stride(e.r.id)) + ")";
        return text;
    }

private:
    struct entry {
        std::int64_t pass;
        ready r;
    };
    struct later {
        bool operator()(const entry& a, const entry& b) const
        {
            return a.pass != b.pass ? a.pass > b.pass : a.r.id > b.r.id;
        }
    };

    const workload& w_;
    std::int64_t quantum_;
    std::vector<std::int64_t> pass_; // by id
    std::vector<entry> heap_;
    std::int64_t last_pass_ = 0;
};

} // namespace engine
