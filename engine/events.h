// What a simulation tells the sinks it runs with: the slices of time (a
// process running on a processor, a switch into it, an I/O burst), each
// completion, and for a sink that tells the story, every event with the
// ready queue as it stood at each decision.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace engine {

inline constexpr std::uint32_t no_process = std::numeric_limits<std::uint32_t>::max();
inline constexpr std::uint32_t no_cpu = std::numeric_limits<std::uint32_t>::max();

enum class slice_kind { run, switch_in, io };

struct slice {
    std::uint32_t id;
    std::int64_t start;
    std::int64_t end;
    std::uint32_t cpu; // no_cpu for I/O
    slice_kind kind;
};

// A ready process as a policy holds it: its id, its CPU burst left, which
// of its bursts that is, and for a workload with I/O where that burst is in
// the simulation's copy of the bursts (engine/simulation.h).
struct ready {
    std::uint32_t id;
    std::int32_t left;
    std::uint32_t burst;
    std::uint32_t place = 0;
};

// A process's figures when it completes: the time it spent queued for the
// shared I/O device. The rest of its time it was running, in I/O, or
// ready (the switches into it included).
struct completion {
    std::uint32_t id;
    std::int64_t et;
    std::int64_t io_waited;
};

// One event of the story.
enum class event_kind {
    arrive, // `id` arrives, its burst `value`
    io_back, // `id` is back from I/O, its next burst `value`
    dispatch, // `cpu` gives itself to `id` (`value` its burst left); `ready` before the pick
    switch_start, // `cpu` switches to `id`, until `value`
    run_start, // `id` starts running on `cpu` after the switch
    burst_end, // `id` ends a CPU burst on `cpu`; an I/O of `value` follows
    io_start, // `id` starts its I/O of `value` on the device
    io_queued, // `id` waits for the busy device, `value` processes ahead
    expire, // `id`'s quantum ends on `cpu`, `value` left, and it leaves
    keep, // `id`'s quantum ends on `cpu`, `value` left, and it goes on: none ready
    preempt, // `other` (in `ready` with its burst left) preempts `id` on `cpu`, `value` left to `id`
    complete, // `id` completes on `cpu`
};

// How many ready processes a dispatch event lists.
inline constexpr std::size_t listed_ready = 8;

// The ready processes an event lists, each id with its burst left, held in
// the event itself: a story tells millions of decisions, and a list on the
// heap cost an allocation each.
class listed_processes {
public:
    using item = std::pair<std::uint32_t, std::int32_t>;
    void emplace_back(std::uint32_t id, std::int32_t left)
    {
        if (size_ < items_.size())
            items_[size_++] = {id, left};
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const item& front() const { return items_[0]; }
    const item& operator[](std::size_t i) const { return items_[i]; }
    const item* begin() const { return items_.data(); }
    const item* end() const { return items_.data() + size_; }

private:
    std::array<item, listed_ready> items_{};
    std::size_t size_ = 0;
};

struct event {
    std::int64_t time;
    event_kind kind;
    std::uint32_t id;
    std::uint32_t cpu;
    std::int64_t value;
    std::uint32_t other = no_process;
    // At a dispatch: the first ready processes in the policy's order with
    // their bursts left (the one taken among them), how many were ready
    // in all, and the policy's reason.
    listed_processes ready{};
    std::vector<std::string> figures{}; // beside each of `ready`, what the rule compares, when the policy tells it
    std::size_t ready_count = 0;
    const char* rule = "";
    std::string why{}; // the rule with the figures of the pick, when the policy tells them
};

// A sink that takes neither the story nor anything else; a sink of its own
// derives from it and hides what it takes.
struct null_sink {
    static constexpr bool tells = false; // takes `told`
    void sliced(const slice&) {}
    void completed(const completion&) {}
    void told(const event&) {}
};

} // namespace engine
