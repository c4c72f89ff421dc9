// The large blocks under the sanitizers: blocks as large as the ones the
// schedulers map on their own in the other builds are still watched, so
// that an overrun past one's end or a use after it is freed is caught.
#include <gtest/gtest.h>

#include <cstddef>

#include "memory/large_block.h"

namespace {

#ifdef SANITIZED_BUILD
// Well past the size from which a block is mapped on its own elsewhere.
constexpr std::size_t large = std::size_t{8} << 20;

void write_past_the_end()
{
    memory::large_vector<char> v(large);
    volatile char* const data = v.data();
    data[v.size()] = 1; // the overrun the test is about
}

// The block freed last is kept for the next allocation, but under the
// sanitizers it goes back to the heap, whose quarantine sees a late read.
void read_after_free()
{
    const char* data = nullptr;
    {
        const memory::large_vector<char> v(large, 'x');
        data = v.data();
    }
    const volatile char c = *data; // the use after free the test is about
    (void)c;
}

// Only the sanitizers check a block's bounds and its freeing, so these two
// are built in the sanitize build alone rather than skipped elsewhere.
TEST(large_vector, an_overrun_past_its_end_is_caught)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(write_past_the_end(), "heap-buffer-overflow");
}

TEST(large_vector, a_use_after_free_is_caught)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(read_after_free(), "heap-use-after-free");
}
#endif

} // namespace
