// The loop of srtf and priority: whenever the processor is to be given,
// the best ready process gets it, by a rank, the lower the better (the
// remaining time, or the priority), ties to the lower id; with preemption,
// an arriving process of a strictly better rank takes the processor from
// the running one, which on an equal rank keeps it.
//
// The ready processes that have not run yet are taken in an order fixed
// in advance, by burst (srtf) or by priority, ties to the lower id: they
// wait in sjf's ready set over their places in that order, and the one to
// come next is fetched as soon as it is known. (At ten million processes,
// most of them waiting at once, priority took 6.0 s and 59 bytes a process
// with a heap, 2.5 s and 36 with the ready set; srtf took 213 ms with the
// heap instead of 190 at a million.)
//
// The twist: the preempted wait apart, on a stack. It is in order, the
// best on top: the running process is better than every process on the
// stack, as it was chosen before them or preempted the one on top (and
// srtf's running process only gets better), so the best ready process is
// the better of the two on top, and a preemption and a resumption each
// take O(1). (With the preempted in a binary heap with the others, the
// first pass took 85 ms instead of 65 for priority --preemptive at a
// million processes, 77 instead of 66 for srtf.)
//
// A process whose burst is 0 takes no time: it completes the instant it
// gets the processor, and when it does so by preempting, the process it
// interrupted goes on at once and keeps its place as the running one.
//
// The passes after the first replay its log of first starts instead of
// running the loop again. (priority --preemptive took 0.174 s instead of
// 0.199 at a million processes, srtf 0.147 instead of 0.173.)
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "sched/proc_table.h"
#include "sched/ready_set.h"

namespace sched {

enum class ranked_by { remaining_time, priority };

template <ranked_by rank_by>
class best_first {
public:
    best_first(const batch& b, bool preemptive) : arrivals_(by_arrival(b)), preemptive_(preemptive)
    {
        // Sorted first, while the least else is held: the peak of memory.
        large_vector<std::uint32_t> rank_of;
        by_rank_ = by_remaining_time ? by_burst(b, &rank_of) : by_priority(b, &rank_of);
        // The arrivals named by their place in that order.
        for (std::size_t i = 0; i < arrivals_.size(); ++i) {
            if (i + prefetch_ahead < arrivals_.size())
                __builtin_prefetch(&rank_of[arrivals_[i + prefetch_ahead].process]);
            arrivals_[i].process = rank_of[arrivals_[i].process];
        }
        if constexpr (!by_remaining_time) {
            rank_of = large_vector<std::uint32_t>();
            bursts_.resize(by_rank_.size());
            for (std::size_t place = 0; place < by_rank_.size(); ++place) {
                if (place + prefetch_ahead < by_rank_.size())
                    __builtin_prefetch(&b[by_rank_[place + prefetch_ahead].process]);
                bursts_[place] = b[by_rank_[place].process].bt;
            }
        }
    }

    template <class Sink>
    void run(Sink& sink) const
    {
        run_logging(sink, nullptr);
    }

    // `run`, logging each process's first start in the arrivals' slots
    // already read: a process starts after it arrives, so the log never
    // overtakes the arrivals. The arrivals are then gone: `replay` alone
    // gives the schedule again.
    template <class Sink>
    void record(Sink& sink)
    {
        run_logging(sink, arrivals_.data());
    }

    // The calls of `run` to `sink` once more, from the log and the
    // completion times `et`, by id, without the ready set: the schedule
    // nests, as a process that takes the processor from another completes
    // before it goes on, so the started processes are a stack whose top
    // runs until its completion or the next first start.
    template <class Sink>
    void replay(std::span<const std::int32_t> et, Sink& sink) const
    {
        struct started {
            std::uint32_t id;
            std::int64_t start; // of its piece
            std::int64_t end; // its completion
        };
        std::vector<started> stack;
        const auto complete_until = [&](std::int64_t until) {
            while (!stack.empty() && stack.back().end <= until) {
                const started done = stack.back();
                stack.pop_back();
                sink.run(done.id, done.start, done.end);
                sink.complete(done.id, done.end);
                if (!stack.empty())
                    stack.back().start = done.end;
            }
        };
        for (std::size_t i = 0; i < arrivals_.size(); ++i) {
            if (i + prefetch_ahead < arrivals_.size())
                __builtin_prefetch(&et[arrivals_[i + prefetch_ahead].process]);
            const timed_id first = arrivals_[i];
            complete_until(first.time);
            if (!stack.empty() && first.time > stack.back().start)
                sink.run(stack.back().id, stack.back().start, first.time);
            stack.push_back({first.process, first.time, et[first.process]});
        }
        complete_until(std::numeric_limits<std::int64_t>::max());
    }

private:
    struct ready;
    class waiting_set;

    // With `log`, each first start is written there, in time order.
    template <class Sink>
    void run_logging(Sink& sink, timed_id* log) const
    {
        // The two containers apart from the pass, so that the compiler keeps
        // the pass's own fields in registers. (Held in it, they cost
        // priority --preemptive 5% of its time.)
        waiting_set waiting(*this, arrivals_.size()); // not run yet
        std::vector<ready> preempted; // the best last
        pass<Sink>(*this, sink, waiting, preempted, log).run();
    }

    // One run of the policy to the last completion, each piece told to
    // `sink` as it is decided.
    template <class Sink>
    class pass {
    public:
        pass(const best_first& policy, Sink& sink, waiting_set& waiting, std::vector<ready>& preempted, timed_id* log)
            : policy_(policy),
              sink_(sink),
              waiting_(waiting),
              preempted_(preempted),
              log_(log),
              size_(policy.arrivals_.size())
        {
        }

        void run()
        {
            for (;;) {
                ready better{};
                if (admit(better))
                    give_way(better);
                if (!running_ && !take_next())
                    return;
                if (running_)
                    go_on();
            }
        }

    private:
        // The arrivals at this instant join, all of them before the
        // processor is given; true when one beats the running process:
        // the best of those, held apart in `better`.
        bool admit(ready& better)
        {
            bool held = false;
            const bool may_preempt = running_ && policy_.preemptive_;
            for (; next_ < size_ && policy_.arrivals_[next_].time <= clock_; ++next_) {
                const std::uint32_t place = policy_.arrival(next_);
                if (may_preempt && policy_.rank_at(place) < (held ? better.rank() : current_.rank())) {
                    if (held)
                        waiting_.push(better.place);
                    better = policy_.of_rank(place);
                    held = true;
                } else {
                    waiting_.push(place);
                }
            }
            return held;
        }

        // The running process gives way to `better`. A burst of 0 completes
        // at once, and then the best that waits may beat the running one in
        // turn: only those held apart before `better` can.
        void give_way(ready better)
        {
            for (;;) {
                log_start(better);
                if (clock_ > start_)
                    sink_.run(current_.id(), start_, clock_);
                start_ = clock_;
                if (better.remaining > 0) {
                    preempted_.push_back(current_);
                    current_ = better;
                    return;
                }
                sink_.run(better.id(), clock_, clock_);
                sink_.complete(better.id(), clock_);
                if (waiting_.empty() || waiting_.top().rank() >= current_.rank())
                    return;
                better = waiting_.top();
                waiting_.pop();
            }
        }

        // With the processor free, the best ready process takes it, or the
        // clock moves on to the next arrival; false once all have completed.
        bool take_next()
        {
            if (!preempted_.empty() && (waiting_.empty() || preempted_.back().key < waiting_.top().key)) {
                current_ = preempted_.back();
                preempted_.pop_back();
            } else if (!waiting_.empty()) {
                current_ = waiting_.top();
                waiting_.pop();
                log_start(current_);
            } else if (next_ < size_) {
                clock_ = policy_.arrivals_[next_].time; // idle until then
                return true;
            } else {
                return false;
            }
            if (current_.remaining == 0) {
                sink_.run(current_.id(), clock_, clock_);
                sink_.complete(current_.id(), clock_);
                return true;
            }
            running_ = true;
            start_ = clock_;
            return true;
        }

        // The running process goes on to its completion, or to the next
        // arrival.
        void go_on()
        {
            const std::int64_t until =
                next_ < size_ ? policy_.arrivals_[next_].time : std::numeric_limits<std::int64_t>::max();
            if (clock_ + current_.remaining <= until) {
                clock_ += current_.remaining;
                sink_.run(current_.id(), start_, clock_);
                sink_.complete(current_.id(), clock_);
                running_ = false;
                return;
            }
            current_.remaining -= static_cast<std::int32_t>(until - clock_);
            if constexpr (by_remaining_time)
                current_.key = key_of(static_cast<std::uint32_t>(current_.remaining), current_.id());
            clock_ = until;
        }

        // `r` takes the processor for the first time.
        void log_start(const ready& r)
        {
            if (log_ != nullptr)
                log_[logged_++] = {static_cast<std::int32_t>(clock_), r.id()};
        }

        const best_first& policy_;
        Sink& sink_;
        waiting_set& waiting_;
        std::vector<ready>& preempted_;
        timed_id* const log_;
        std::size_t logged_ = 0;
        const std::size_t size_;
        std::size_t next_ = 0; // the next to arrive
        std::int64_t clock_ = 0;
        bool running_ = false;
        ready current_{}; // the running process, its remaining time as of `clock_`
        std::int64_t start_ = 0; // of its run
    };

    // A ready process: its rank and id as one number, the rank above, so
    // that one comparison orders by rank and then by id; and for one that
    // has not run yet, its place in that order.
    struct ready {
        std::uint64_t key;
        std::int32_t remaining;
        std::uint32_t place;

        std::uint32_t rank() const { return static_cast<std::uint32_t>(key >> 32); }
        std::uint32_t id() const { return static_cast<std::uint32_t>(key); }
    };
    static std::uint64_t key_of(std::uint32_t rank, std::uint32_t id) { return std::uint64_t{rank} << 32 | id; }

    static constexpr bool by_remaining_time = rank_by == ranked_by::remaining_time;

    // The place of the i-th process to arrive; the record of the one a few
    // turns later is fetched, for its comparison as it arrives and for
    // its taking, often soon after. (Fetched only when taken, priority
    // took a third longer.)
    std::uint32_t arrival(std::size_t i) const
    {
        if (i + prefetch_ahead < arrivals_.size())
            prefetch(arrivals_[i + prefetch_ahead].process);
        return arrivals_[i].process;
    }
    std::uint32_t rank_at(std::size_t place) const { return static_cast<std::uint32_t>(by_rank_[place].time); }

    // The process at `place` in the order the ready set keeps.
    ready of_rank(std::size_t place) const
    {
        const timed_id& p = by_rank_[place];
        const std::int32_t burst = by_remaining_time ? p.time : bursts_[place];
        return {key_of(static_cast<std::uint32_t>(p.time), p.process), burst, static_cast<std::uint32_t>(place)};
    }
    void prefetch(std::size_t place) const
    {
        __builtin_prefetch(&by_rank_[place]);
        if constexpr (!by_remaining_time)
            __builtin_prefetch(&bursts_[place]);
    }

    // The processes that have arrived and not run yet, in order of burst or
    // of priority, ties to the lower id: a bit each in a ready set. The one
    // to come next is fetched as soon as it is known, so that it is at hand
    // when it is taken.
    class waiting_set {
    public:
        waiting_set(const best_first& policy, std::size_t size) : policy_(policy), set_(size) {}
        bool empty() const { return set_.empty(); }
        ready top() const { return policy_.of_rank(set_.smallest()); }
        void pop()
        {
            set_.take_smallest();
            fetch_next();
        }
        void push(std::uint32_t place)
        {
            set_.insert(place);
            fetch_next();
        }

    private:
        void fetch_next() const
        {
            if (!set_.empty())
                policy_.prefetch(set_.smallest());
        }

        const best_first& policy_;
        ready_set set_;
    };

    large_vector<timed_id> arrivals_; // (arrival time, place in the ready set's order)
    large_vector<timed_id> by_rank_; // that order: (burst time or priority, id)
    large_vector<std::int32_t> bursts_; // priority's, in the same order
    bool preemptive_;
};

} // namespace sched
