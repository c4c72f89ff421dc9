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

// An element of such an array is left unset until written: each is filled
// before it is read.
struct unset_until_written {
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
};

template <class T>
struct large_allocator : unset_until_written {
    using value_type = T;
    large_allocator() = default;
    template <class U>
    explicit large_allocator(const large_allocator<U>&)
    {
    }
    T* allocate(std::size_t n) { return static_cast<T*>(allocate_large(n * sizeof(T))); }
    void deallocate(T* block, std::size_t n) noexcept { free_large(block, n * sizeof(T)); }
    friend bool operator==(const large_allocator&, const large_allocator&) { return true; }
};

// Asks that the whole huge pages among the `bytes` at `start` be backed by
// transparent huge pages when they are first written.
void advise_huge(void* start, std::size_t bytes) noexcept;

// Memory from the heap, on huge pages where it spans whole ones, and given
// back to the heap when freed: for arrays let go while the run goes on (a
// sort's buffers), which the block kept by free_large would go on holding.
template <class T>
struct advised_allocator : unset_until_written {
    using value_type = T;
    advised_allocator() = default;
    template <class U>
    explicit advised_allocator(const advised_allocator<U>&)
    {
    }
    T* allocate(std::size_t n)
    {
        T* block = static_cast<T*>(::operator new(n * sizeof(T)));
        advise_huge(block, n * sizeof(T));
        return block;
    }
    void deallocate(T* block, std::size_t) noexcept { ::operator delete(block); }
    friend bool operator==(const advised_allocator&, const advised_allocator&) { return true; }
};

template <class T>
using large_vector = std::vector<T, large_allocator<T>>;

} // namespace memory
