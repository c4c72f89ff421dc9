#include "memory/large_block.h"

#include <cstdint>
#include <sys/mman.h>

namespace memory {

namespace {

constexpr std::size_t huge_page = std::size_t{1} << 21;
constexpr std::size_t small_page = std::size_t{1} << 12;

// The sanitizers watch the heap only: a block mapped on its own has no
// redzones around it and no quarantine after it is freed, so an overrun
// past its end or a use after it is freed would go unseen. Under them,
// every block comes from the heap.
#ifdef SANITIZED_BUILD
constexpr bool blocks_mapped = false;
#else
constexpr bool blocks_mapped = true;
#endif

bool from_heap(std::size_t bytes)
{
    return !blocks_mapped || bytes < huge_page;
}

std::size_t mapped_size(std::size_t bytes)
{
    return (bytes + small_page - 1) & ~(small_page - 1);
}

// The block freed last, kept for the next large allocation if it can hold
// it: its pages are in place, where each page of a new block costs a fault
// and is cleared. (At a million processes, sjf took 3-6% less time.) It is
// let go at the next allocation either way, so no more than one block is
// ever held unused. The programs are single-threaded.
struct kept_block {
    char* start = nullptr;
    std::size_t size = 0;
};
kept_block kept;

void release(kept_block& block) noexcept
{
    if (block.size > 0)
        munmap(block.start, block.size);
    block = {};
}

} // namespace

void* allocate_large(std::size_t bytes)
{
    if (from_heap(bytes))
        return ::operator new(bytes);
    const std::size_t size = mapped_size(bytes);
    if (size <= kept.size) {
        char* const reused = kept.start;
        kept.start += size;
        kept.size -= size;
        release(kept); // the part it does not need
        return reused;
    }
    release(kept);
    // Mapped with a huge page to spare, and trimmed to the aligned part.
    void* mapped = mmap(nullptr, size + huge_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        if (const std::new_handler handler = std::get_new_handler())
            handler(); // lets what was set aside for this go
        throw std::bad_alloc();
    }
    char* const start = static_cast<char*>(mapped);
    const std::size_t skip = (huge_page - reinterpret_cast<std::uintptr_t>(mapped) % huge_page) % huge_page;
    char* const aligned = start + skip;
    if (skip > 0)
        munmap(start, skip);
    if (skip < huge_page)
        munmap(aligned + size, huge_page - skip);
    // A hint, for the whole huge pages only, so that the block takes no
    // more memory than it needs; without it, small pages.
    advise_huge(aligned, bytes);
    return aligned;
}

void advise_huge(void* start, std::size_t bytes) noexcept
{
    char* const begin = static_cast<char*>(start);
    const std::size_t skip = (huge_page - reinterpret_cast<std::uintptr_t>(begin) % huge_page) % huge_page;
    if (bytes < skip + huge_page)
        return;
    madvise(begin + skip, (bytes - skip) & ~(huge_page - 1), MADV_HUGEPAGE);
}

void free_large(void* block, std::size_t bytes) noexcept
{
    if (from_heap(bytes))
        ::operator delete(block);
    else {
        release(kept);
        kept = {static_cast<char*>(block), mapped_size(bytes)};
    }
}

} // namespace memory
