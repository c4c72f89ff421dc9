/*
 * Adds one chunk, paired with the deleter that matches its allocator.
 */
#include "sched/batch.h"

namespace sched {

void batch::add_chunk()
{
    if (chunks_.empty()) {
        chunks_.push_back({new arrival[chunk_size], [](arrival* c) noexcept { delete[] c; }});
        return;
    }
    // constexpr, so that the deleter below can use it without a capture and still convert to a
    // function pointer.
    constexpr std::size_t bytes = chunk_size * sizeof(arrival);
    chunks_.push_back({static_cast<arrival*>(memory::allocate_large(bytes)),
                       [](arrival* c) noexcept { memory::free_large(c, bytes); }});
}

} // namespace sched
