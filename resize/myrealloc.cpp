/*
 * Allocates first, copies second and frees last, so a failed allocation leaves the caller's data
 * intact.
 */
#include "resize/myrealloc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

void* myrealloc(void* ptr, std::uint64_t old_size, std::uint64_t new_size)
{
    if (ptr == nullptr)
        old_size = 0;
    if (new_size > std::numeric_limits<std::size_t>::max())
        return nullptr;
    void* block = std::malloc(static_cast<std::size_t>(new_size));
    if (block == nullptr && new_size > 0)
        return nullptr;
    const std::uint64_t kept = std::min(old_size, new_size);
    // memcpy needs valid pointers even for 0 bytes, and either may be null here.
    if (kept > 0)
        std::memcpy(block, ptr, static_cast<std::size_t>(kept));
    std::free(ptr);
    return block;
}
