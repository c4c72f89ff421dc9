// The process record and the parts both schedulers share: the batch as it
// is read, the dialogue that reads it, orderings of it, the sums of the
// times in order of completion, and the report.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "io/input.h"
#include "io/output.h"
#include "memory/large_block.h"
#include "message/message.h"

// One process of the report: a row of the table, in input order, so that
// its position is its `id`.
struct proc {
    std::int32_t id; // position in the input, from 0
    std::int32_t at; // arrival time
    std::int32_t bt; // burst time
    std::int32_t et; // completion time
    std::int32_t tat; // turnaround time, et - at
    std::int32_t wt; // waiting time, tat - bt
};

// qsort comparator: input order, by `id`.
int proc_cmp_id(const void* a, const void* b);

namespace sched {

using memory::large_vector;

// The arrival and burst time of a process, as read.
struct arrival {
    std::int32_t at;
    std::int32_t bt;
};

// The batch in input order, indexed by id: an arena of fixed-size chunks
// that grows as pairs are read, so memory follows the pairs actually given
// and nothing is copied as it grows. A chunk is 2 MiB of pairs. The first
// comes from the heap, so that a small batch takes only the small pages it
// fills; the others are large blocks on huge pages, as filling small pages
// a fault at a time cost fcfs 7% of its time at a million processes.
//
// priority's batch also has a priority a process, kept apart.
class batch {
public:
    explicit batch(bool with_priorities = false) : with_priorities_(with_priorities) {}

    static constexpr std::size_t chunk_bits = 18;
    static constexpr std::size_t chunk_size = std::size_t{1} << chunk_bits;

    std::size_t size() const { return size_; }
    const arrival& operator[](std::size_t id) const { return chunks_[id >> chunk_bits][id & (chunk_size - 1)]; }
    void push_back(arrival a)
    {
        const std::size_t slot = size_ & (chunk_size - 1);
        if (slot == 0) [[unlikely]]
            add_chunk();
        chunks_.back()[slot] = a;
        ++size_;
    }

    bool has_priorities() const { return with_priorities_; }
    const std::int32_t& priority(std::size_t id) const { return priorities_[id]; }
    void push_priority(std::int32_t priority) { priorities_.push_back(priority); }

    // Calls `visit(id, arrival)` for every process in id order.
    template <class Visit>
    void for_each(Visit&& visit) const
    {
        std::size_t id = 0;
        for (const auto& chunk : chunks_)
            for (std::size_t i = 0; i < chunk_size && id < size_; ++i, ++id)
                visit(id, chunk[i]);
    }

private:
    using chunk = std::unique_ptr<arrival[], void (*)(arrival*) noexcept>;
    void add_chunk();

    std::vector<chunk> chunks_;
    std::size_t size_ = 0;
    bool with_priorities_ = false;
    large_vector<std::int32_t> priorities_;
};

// How many turns ahead a pass that visits the processes out of id order
// fetches the memory it will need.
inline constexpr std::size_t prefetch_ahead = 16;

// A process's id with one of its times, as the sorts below give them: the
// time each sort orders by.
struct timed_id {
    std::int32_t time;
    std::uint32_t id;
};

// The processes in ascending order of their arrival times, of their burst
// times or of their priorities, each with that number and its id; equal
// numbers keep input order.
large_vector<timed_id> by_arrival(const batch& b);
// With `places`, also the place of each process in that order, by id.
large_vector<timed_id> by_burst(const batch& b, large_vector<std::uint32_t>* places = nullptr);
large_vector<timed_id> by_priority(const batch& b, large_vector<std::uint32_t>* places = nullptr);

// The ids of the processes in the order they completed. It keeps an array
// of pairs that its policy is done with, into whose `id` fields the policy
// has written that order, so that the order takes no memory of its own;
// their times are not read.
class completion_order {
public:
    completion_order() = default;
    explicit completion_order(large_vector<timed_id> ids) : slots_(std::move(ids)) {}

    std::size_t size() const { return slots_.size(); }
    std::uint32_t operator[](std::size_t i) const { return slots_[i].id; }

private:
    large_vector<timed_id> slots_;
};

// What a policy works out: when each process completes, by id, and the
// order in which they completed.
struct completions {
    large_vector<std::int32_t> et;
    completion_order order;
};

// Throws `message::failure`: process `id` would complete after 2147483647.
[[noreturn]] void reject_late_completion(std::size_t id);

// `et` as the completion time of process `id`; rejected when it does not fit
// in a signed 32-bit time.
inline std::int32_t completion_time(std::int64_t et, std::size_t id)
{
    if (et > std::numeric_limits<std::int32_t>::max()) [[unlikely]]
        reject_late_completion(id);
    return static_cast<std::int32_t>(et);
}

struct running_sums {
    double tat = 0.0;
    double wt = 0.0;
};

// The sums of the turnaround and waiting times as adding them up in double
// precision in order of completion gives them, for any policy.
running_sums sums_in_completion_order(const batch& b, const completions& c);

// Reads the batch, the pairs or, `with_priorities`, the triples, after
// writing the prompts; rejects what cannot be used (at a terminal, asks for
// it again), and notes input after the batch that it can see.
batch read_batch(io::input& in, io::output& out, bool with_priorities);

// The table, its header, a row a process with its completion time `et`, and
// the averages line of `sums`, for either shape of the table.
void write_report(io::output& out, const batch& b, std::span<const std::int32_t> et, const running_sums& sums);

// The sums of the times of completion `et`, by id, when they are the integer
// totals; nothing when only adding them up in order of completion gives them.
std::optional<running_sums> exact_sums(const batch& b, std::span<const std::int32_t> et);

// A scheduling policy.
using scheduler = completions (*)(const batch& b);

// The whole dialogue: prompts, reads and checks the batch, schedules it and
// writes the table of results with the averages.
void run_batch(io::input& in, io::output& out, scheduler policy);

// `run_batch` on the standard streams, as program `name`; returns the exit
// status.
int run_program(const char* name, scheduler policy);

// `run_batch` on bytes in memory, for tests and fuzzing.
int run_program(const char* name, scheduler policy, std::string_view in, std::string& out, std::string& err);

// A program's whole dialogue, its options applied.
using dialogue = std::function<void(io::input&, io::output&)>;

// `d` on bytes in memory, as program `name`, for tests and fuzzing.
int run_program(const char* name, const dialogue& d, std::string_view in, std::string& out, std::string& err);

} // namespace sched
