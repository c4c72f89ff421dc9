// The random draws of batchgen, every one of them specified to the bit, so
// that a seed gives the same batch on every machine and with every build:
// SplitMix64 seeding xoshiro256** (seeded/seeded.h), uniform integers by Lemire's
// multiply-and-reject, and the exponential and normal draws built from a
// natural logarithm of our own, made of IEEE 754 additions, multiplications
// and divisions alone (the C library's log is not rounded the same way by
// every library), and the square root, which IEEE 754 rounds exactly.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "seeded/seeded.h"

// The draws rely on doubles being IEEE 754 binary64, each operation rounded
// to double once (no wider intermediates); the build turns off the fusing
// of a multiplication and an addition into one rounding.
static_assert(std::numeric_limits<double>::is_iec559, "doubles must be IEEE 754 binary64");
static_assert(FLT_EVAL_METHOD == 0, "doubles must be evaluated in double precision");

namespace batchgen {

using seeded::splitmix64;
using seeded::xoshiro256;

// A uniform integer in [0, range), 1 <= range <= 2^32, by Lemire's method:
// the top 32 bits of a draw times `range`, whose upper half is the result,
// redrawn while its lower half falls below 2^32 mod range, the few values
// that would make some results likelier than others.
template <class Source>
inline std::uint32_t uniform_below(Source& source, std::uint64_t range)
{
    std::uint64_t product = (source.next() >> 32) * range;
    auto low = static_cast<std::uint32_t>(product);
    if (low < range) {
        const auto threshold = static_cast<std::uint32_t>((std::uint64_t{1} << 32) % range);
        while (low < threshold) {
            product = (source.next() >> 32) * range;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<std::uint32_t>(product >> 32);
}

// `x` rounded to the nearest integer, halves away from 0, as std::round
// rounds it, for |x| < 2^62: the truncation, and the exact fraction left.
inline std::int64_t rounded(double x)
{
    const auto whole = static_cast<std::int64_t>(x);
    const double fraction = x - static_cast<double>(whole);
    return whole + (fraction >= 0.5 ? 1 : 0) - (fraction <= -0.5 ? 1 : 0);
}

// A uniform double in [0, 1), a multiple of 2^-53: the top 53 bits of a draw.
template <class Source>
double unit_interval(Source& source)
{
    return static_cast<double>(source.next() >> 11) * 0x1.0p-53;
}

// The natural logarithm of a positive normal x, to within 2 units in the
// last place, computed the same way everywhere: x = m 2^e with m in
// [sqrt(1/2), sqrt(2)), ln m = 2 atanh(t) with t = (m - 1) / (m + 1) by its
// series to t^21, and e ln 2 in two parts.
double natural_log(double x);

// An exponential draw of mean 1: -ln(1 - u), u from `unit_interval`, so
// at most 53 ln 2 (1 - u is at least 2^-53).
template <class Source>
double exponential(Source& source)
{
    return -natural_log(1.0 - unit_interval(source));
}
// The largest, -natural_log(2^-53): 53 ln 2 = 36.7368005696771 as it rounds.
inline constexpr double most_exponential = 36.7368005696771;

// Standard normal draws by Marsaglia's polar method, two from each pair
// accepted: u and v uniform in [-1, 1), drawn again until s = u^2 + v^2 is
// in (0, 1); then f = sqrt(-2 ln s / s), and the draws are u f, then v f.
template <class Source>
class normal {
public:
    explicit normal(Source& source) : source_(source) {}
    double next()
    {
        if (spare_) {
            spare_ = false;
            return second_;
        }
        for (;;) {
            const double u = 2.0 * unit_interval(source_) - 1.0;
            const double v = 2.0 * unit_interval(source_) - 1.0;
            const double s = u * u + v * v;
            if (s < 1.0 && s > 0.0) {
                const double f = std::sqrt(-2.0 * natural_log(s) / s);
                second_ = v * f;
                spare_ = true;
                return u * f;
            }
        }
    }

private:
    Source& source_;
    bool spare_ = false;
    double second_ = 0.0;
};
// No draw of `normal` is further from 0 than sqrt(208 ln 2) = 12.0075...:
// the least s is 2^-104, and |u| / sqrt(s) and |v| / sqrt(s) are at most 1.
inline constexpr double most_normal = 12.01;

} // namespace batchgen
