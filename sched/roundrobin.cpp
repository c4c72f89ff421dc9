#include "sched/roundrobin.h"

#include <algorithm>
#include <deque>

#include "sched/timeline.h"

namespace roundrobin {

namespace {

class policy {
public:
    policy(const sched::batch& b, const options& o) : b_(b), arrivals_(sched::by_arrival(b)), options_(o) {}

    template <class Sink>
    void run(Sink& sink) const
    {
        std::deque<waiting> queue;
        const std::size_t size = arrivals_.size();
        std::size_t next = 0; // the next to arrive
        // The processes that have arrived by `until` join the queue.
        const auto admit = [&](std::int64_t until) {
            for (; next < size && arrivals_[next].time <= until; ++next) {
                if (next + sched::prefetch_ahead < size)
                    __builtin_prefetch(&b_[arrivals_[next + sched::prefetch_ahead].process]);
                const std::uint32_t id = arrivals_[next].process;
                queue.push_back({id, b_[id].bt});
            }
        };
        const std::int64_t quantum = options_.quantum;
        std::int64_t clock = 0;
        for (;;) {
            admit(clock);
            if (queue.empty()) {
                if (next == size)
                    return;
                clock = arrivals_[next].time; // idle until the next arrival
                continue;
            }
            const waiting head = queue.front();
            queue.pop_front();
            if (head.remaining == 0) {
                sink.run(head.id, clock, clock);
                sink.complete(head.id, clock);
                continue;
            }
            std::int64_t length = std::min<std::int64_t>(quantum, head.remaining);
            if (queue.empty() && next < size) {
                // No one else waits: the process goes on from quantum to
                // quantum, in one run, until a quantum ends with someone to
                // go first: by default at or after the next arrival, with
                // the preempted first strictly after it.
                const std::int64_t ahead = arrivals_[next].time - clock; // > 0: the arrivals so far have joined
                const std::int64_t quanta =
                    options_.preempted_first ? ahead / quantum + 1 : (ahead + quantum - 1) / quantum;
                length = std::min<std::int64_t>(quanta * quantum, head.remaining);
            } else if (queue.empty()) {
                length = head.remaining;
            }
            sink.run(head.id, clock, clock + length);
            clock += length;
            if (length == head.remaining) {
                sink.complete(head.id, clock);
                continue;
            }
            const waiting preempted{head.id, static_cast<std::int32_t>(head.remaining - length)};
            if (options_.preempted_first) {
                admit(clock - 1);
                queue.push_back(preempted);
            } else {
                admit(clock);
                queue.push_back(preempted);
            }
        }
    }

private:
    struct waiting {
        std::uint32_t id;
        std::int32_t remaining;
    };

    const sched::batch& b_;
    sched::large_vector<sched::timed_id> arrivals_;
    options options_;
};

} // namespace

void run_batch(io::input& in, io::output& out, const options& o)
{
    const sched::batch b = sched::read_batch(in, out, false);
    const policy p(b, o);
    sched::report_in_passes(out, b, p, true);
}

} // namespace roundrobin
