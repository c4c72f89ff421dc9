// The batch as it is read: each process's arrival and burst time, and in
// priority's batch its priority, by id.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "memory/large_block.h"

namespace sched {

using memory::large_vector;

// The arrival and burst time of a process, as read.
struct arrival {
    std::int32_t at;
    std::int32_t bt;
};

// How many turns ahead a pass that visits the processes out of id order
// fetches the memory it will need.
inline constexpr std::size_t prefetch_ahead = 16;

// The batch in input order, indexed by id. The pairs are kept in chunks of
// 2 MiB, added as pairs are read: memory follows the pairs given, and
// nothing is copied as the batch grows. The first chunk comes from the
// heap, so that a small batch takes only the small pages it fills. The
// others are large blocks on huge pages: filling small pages a fault at a
// time cost fcfs 7% of its time at a million processes.
//
// The priorities, when there are any, are kept apart.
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

} // namespace sched
