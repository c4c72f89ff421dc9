// A reallocation that always moves the data into a fresh block.
#pragma once

#include <cstdint>

// Returns a new block of `new_size` bytes from malloc whose first
// min(old_size, new_size) bytes are copied from `ptr`'s block; the rest is left
// as malloc gave it. `ptr`'s block is freed, and a null `ptr` counts as a
// block of size 0. The result is never `ptr`, and the caller frees it.
//
// When malloc cannot give `new_size` bytes (`new_size` above 0), the result
// is null and `ptr`'s block is left as it was, still the caller's, as
// realloc does. A `new_size` of 0 is not a failure, whatever malloc(0) gives.
void* myrealloc(void* ptr, std::uint64_t old_size, std::uint64_t new_size);
