// myrealloc called directly: what it keeps, what it hands back, and how it
// fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "resize/myrealloc.h"

// Lets an impossible allocation return null under AddressSanitizer too.
extern "C" const char* __asan_default_options() // NOLINT(bugprone-reserved-identifier): the runtime's hook
{
    return "allocator_may_return_null=1";
}

namespace {

struct free_block {
    void operator()(void* block) const { std::free(block); }
};

using block = std::unique_ptr<unsigned char[], free_block>;

block allocate(std::size_t size)
{
    return block(static_cast<unsigned char*>(std::malloc(size)));
}

struct move_case {
    const char* name;
    std::size_t old_size;
    std::size_t new_size;
};

void PrintTo(const move_case& c, std::ostream* os)
{
    *os << c.name;
}

class moves : public ::testing::TestWithParam<move_case> {};

// The old block holds the bytes 1, 2, 3, … ; the new one starts with as many
// of them as fit, and is a block of its own.
TEST_P(moves, keep_the_leading_bytes_in_a_fresh_block)
{
    const move_case c = GetParam();
    block old_block = allocate(c.old_size == 0 ? 1 : c.old_size);
    ASSERT_TRUE(old_block);
    std::vector<unsigned char> expected(c.old_size);
    for (std::size_t i = 0; i < c.old_size; ++i)
        old_block[i] = expected[i] = static_cast<unsigned char>(i + 1);

    const void* old_address = old_block.get();
    const block moved(static_cast<unsigned char*>(myrealloc(old_block.release(), c.old_size, c.new_size)));
    if (c.new_size > 0) {
        ASSERT_TRUE(moved);
        EXPECT_NE(moved.get(), old_address); // allocated while the old block was live
    }
    const std::size_t kept = std::min(c.old_size, c.new_size);
    if (kept > 0) {
        EXPECT_EQ(std::memcmp(moved.get(), expected.data(), kept), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(myrealloc, moves,
                         ::testing::Values(move_case{"growing", 12, 40}, move_case{"shrinking", 40, 12},
                                           move_case{"equal_sizes", 16, 16}, move_case{"to_size_0", 16, 0},
                                           move_case{"from_size_0", 0, 8}, move_case{"one_byte", 1, 1},
                                           move_case{"large", 1 << 20, (1 << 20) + 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// A null block has size 0 whatever old size comes with it: nothing is
// copied from it (a read through the null pointer would fault, and the
// sanitize build reports even one of no bytes), and what comes back is a
// block of the new size, every byte of it writable, that free takes (the
// sanitize build reports a pointer malloc did not give, and an overrun).
TEST(myrealloc, null_block_counts_as_empty)
{
    for (const std::uint64_t old_size : {std::uint64_t{1000}, std::numeric_limits<std::uint64_t>::max()}) {
        for (const std::size_t new_size : {std::size_t{0}, std::size_t{1}, std::size_t{8}, std::size_t{1} << 20}) {
            const block moved(static_cast<unsigned char*>(myrealloc(nullptr, old_size, new_size)));
            if (new_size > 0) {
                ASSERT_TRUE(moved) << "old size " << old_size << ", new size " << new_size;
                std::memset(moved.get(), 0xa5, new_size);
                EXPECT_EQ(moved[new_size - 1], 0xa5);
            }
        }
    }
}

TEST(myrealloc, failed_allocation_keeps_the_old_block)
{
    const std::array<unsigned char, 4> data{1, 2, 3, 4};
    const block old_block = allocate(data.size());
    ASSERT_TRUE(old_block);
    std::copy(data.begin(), data.end(), old_block.get());
    for (const std::uint64_t impossible : {std::uint64_t{1} << 62, std::numeric_limits<std::uint64_t>::max()}) {
        EXPECT_EQ(myrealloc(old_block.get(), data.size(), impossible), nullptr);
        // Still ours, and intact.
        EXPECT_TRUE(std::equal(data.begin(), data.end(), old_block.get()));
    }
}

} // namespace
