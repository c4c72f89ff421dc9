// batchgen's draws at their edges: the logarithm of its own against the C
// library's, the rejections of the uniform integers and of the polar
// method, and the largest draws that the limits on the options rely on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "batchgen/draws.h"

namespace {

using batchgen::natural_log;

// Gives the values it was made with, in turn.
struct scripted {
    std::vector<std::uint64_t> values;
    std::size_t next_index = 0;
    std::uint64_t next() { return values.at(next_index++); }
};

// The C library's logarithm is good to within an ulp where it is used for
// this; ours must be within 2 of it, from 2^-110 to 2^40 and around 1,
// where the logarithm is small and its relative error shows most.
TEST(batchgen_draws, natural_log_is_within_2_ulps)
{
    batchgen::splitmix64 values(1);
    for (int i = 0; i < 200000; ++i) {
        const int exponent = static_cast<int>(values.next() % 151) - 110;
        double x = std::ldexp(static_cast<double>(values.next() >> 11) * 0x1.0p-53 + 0.5, exponent);
        if (i % 4 == 0)
            x = 1.0 + (static_cast<double>(values.next() >> 11) * 0x1.0p-53 - 0.5) * 0x1.0p-20;
        const double expected = std::log(x);
        if (expected == 0.0) {
            EXPECT_EQ(natural_log(x), 0.0);
            continue;
        }
        const double ulp = std::nextafter(std::fabs(expected), INFINITY) - std::fabs(expected);
        ASSERT_LE(std::fabs(natural_log(x) - expected), 2 * ulp) << std::hexfloat << x;
    }
    EXPECT_EQ(natural_log(1.0), 0.0);
    EXPECT_EQ(natural_log(0x1.0p-53), -batchgen::most_exponential);
}

TEST(batchgen_draws, splitmix64_gives_its_published_values)
{
    batchgen::splitmix64 seeded(0);
    EXPECT_EQ(seeded.next(), 0xe220a8397b1dcdafU);
    EXPECT_EQ(seeded.next(), 0x6e789e6aa1b965f4U);
}

TEST(batchgen_draws, uniform_below_rejects_the_values_that_bias)
{
    // 2^32 mod 3 is 1: the one top half 0 whose product's low half is below
    // it is drawn again; 0xffffffff * 3 gives 2.
    scripted biased{{0, 0xffffffffULL << 32}};
    EXPECT_EQ(batchgen::uniform_below(biased, 3), 2U);
    EXPECT_EQ(biased.next_index, 2U);
    // A low half at the threshold is kept: 0x55555556 * 3 = 2^32 + 2.
    scripted kept{{0x55555556ULL << 32}};
    EXPECT_EQ(batchgen::uniform_below(kept, 3), 1U);
    // Ranges that divide 2^32 reject nothing; the result is the top bits.
    scripted halves{{0xfedcba9876543210U}};
    EXPECT_EQ(batchgen::uniform_below(halves, std::uint64_t{1} << 31), 0xfedcba98U >> 1);
    scripted single{{0U, ~0ULL}};
    EXPECT_EQ(batchgen::uniform_below(single, 1), 0U);
    EXPECT_EQ(batchgen::uniform_below(single, 1), 0U);
}

TEST(batchgen_draws, unit_interval_takes_the_top_53_bits)
{
    scripted source{{~0ULL, 1ULL << 11, (1ULL << 11) - 1}};
    EXPECT_EQ(batchgen::unit_interval(source), 1.0 - 0x1.0p-53);
    EXPECT_EQ(batchgen::unit_interval(source), 0x1.0p-53);
    EXPECT_EQ(batchgen::unit_interval(source), 0.0);
}

TEST(batchgen_draws, largest_draws_are_within_the_limits)
{
    scripted last{{~0ULL}};
    EXPECT_EQ(batchgen::exponential(last), batchgen::most_exponential);
    // A pair outside the circle is drawn again (u = v = -1); then the least
    // s, 2^-104, from u = 2^-52 and v = 0, gives the largest normal draw.
    // Its second draw is v f = 0, with no new values drawn.
    scripted polar{{0, 0, ((1ULL << 52) + 1) << 11, (1ULL << 52) << 11}};
    batchgen::normal<scripted> draws(polar);
    const double z = draws.next();
    EXPECT_EQ(polar.next_index, 4U);
    EXPECT_NEAR(z, std::sqrt(208 * std::log(2.0)), 1e-12);
    EXPECT_LT(z, batchgen::most_normal);
    EXPECT_EQ(draws.next(), 0.0);
    EXPECT_EQ(polar.next_index, 4U);
}

} // namespace
