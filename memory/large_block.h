// Memory for the arrays that grow with the input, in blocks of their own.
#pragma once

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace memory {

// Blocks of memory for arrays as large as the input. A block of 2 MiB
// or more is mapped on its own, aligned to 2 MiB, and the kernel is asked
// (madvise) to back it with transparent huge pages: a million processes
// then take a few dozen page faults instead of thousands, and the passes
// that visit the arrays out of order miss the TLB far less. The block
// freed last is kept and handed to the next allocation it can hold.
// Smaller blocks come from the heap, and in a build with the sanitizers
// every block does, so that they check the large ones too.
void* allocate_large(std::size_t bytes);
void free_large(void* block, std::size_t bytes) noexcept;

template <class T>
struct large_allocator {
    using value_type = T;
    large_allocator() = default;
    template <class U>
    explicit large_allocator(const large_allocator<U>&)
    {
    }
    T* allocate(std::size_t n) { return static_cast<T*>(allocate_large(n * sizeof(T))); }
    // Elements are left uninitialised until written: each such array is
    // filled before it is read.
    template <class U>
    void construct(U* at) noexcept
    {
        ::new (static_cast<void*>(at)) U;
    }
    template <class U, class... Args>
    void construct(U* at, Args&&... args)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
    void deallocate(T* block, std::size_t n) noexcept { free_large(block, n * sizeof(T)); }
    friend bool operator==(const large_allocator&, const large_allocator&) { return true; }
};

template <class T>
using large_vector = std::vector<T, large_allocator<T>>;

} // namespace memory
