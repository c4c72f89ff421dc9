// What a policy works out: when each process completes, and in what order
// the processes complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

#include "sched/batch.h"
#include "sched/orders.h"

namespace sched {

// The ids of the processes in the order they completed. The policy hands
// over an array of pairs it is done with, and writes that order into their
// `id` fields, so that the order takes no memory of its own. The pairs'
// times are not read.
class completion_order {
public:
    completion_order() = default;
    explicit completion_order(large_vector<timed_id> ids) : slots_(std::move(ids)) {}

    std::size_t size() const { return slots_.size(); }
    std::uint32_t operator[](std::size_t i) const { return slots_[i].process; }

private:
    large_vector<timed_id> slots_;
};

// The completion time of each process, by id, and their order.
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

} // namespace sched
