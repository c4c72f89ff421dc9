#include "batchgen/draws.h"

#include <bit>
#include <cstdint>

namespace batchgen {

namespace {

// 1 / (2k + 3) for k = 0 to 9: the series of (atanh(t) / t - 1) / t^2 in
// powers of t^2.
constexpr double c0 = 1.0 / 3, c1 = 1.0 / 5, c2 = 1.0 / 7, c3 = 1.0 / 9, c4 = 1.0 / 11, c5 = 1.0 / 13, c6 = 1.0 / 15,
                 c7 = 1.0 / 17, c8 = 1.0 / 19, c9 = 1.0 / 21;
// ln 2 in two parts, the first with its last 20 bits zero, so that e times it
// is exact for any exponent e of a double.
constexpr double ln2_high = 0x1.62e42feep-1;
constexpr double ln2_low = 0x1.a39ef35793c76p-33;
// The significand's bits of sqrt(1/2) = 0x1.6a09e667f3bcdp-1.
constexpr std::uint64_t sqrt_half_bits = 0x6a09e667f3bcdU;
constexpr std::uint64_t significand = (std::uint64_t{1} << 52) - 1;
constexpr int exponent_bias = 1023;

} // namespace

double natural_log(double x)
{
    // x = m 2^e exactly, m in [sqrt(1/2), sqrt(2)), from the bits of x,
    // which is normal (no draw is below 2^-1022): m is the significand,
    // in [1, 2), or half of it when that is sqrt(2) or more.
    const auto bits = std::bit_cast<std::uint64_t>(x);
    const std::uint64_t fraction = bits & significand;
    const bool upper = fraction >= sqrt_half_bits;
    const int e = static_cast<int>(bits >> 52) - exponent_bias + (upper ? 1 : 0);
    const double m =
        std::bit_cast<double>(fraction | (static_cast<std::uint64_t>(exponent_bias - (upper ? 1 : 0)) << 52));
    const double f = m - 1.0; // exact for m in [1/2, 2]
    const double t = f / (2.0 + f); // |t| < 0.1716
    const double z = t * t;
    // The series to z^9 by Estrin's scheme, in pairs, then pairs of pairs.
    const double z2 = z * z;
    const double z4 = z2 * z2;
    const double z8 = z4 * z4;
    const double p03 = (c0 + c1 * z) + (c2 + c3 * z) * z2;
    const double p47 = (c4 + c5 * z) + (c6 + c7 * z) * z2;
    const double series = (p03 + p47 * z4) + (c8 + c9 * z) * z8;
    const double twice_t = 2.0 * t;
    const double exponent = static_cast<double>(e);
    return exponent * ln2_high + (twice_t + (twice_t * z * series + exponent * ln2_low));
}

} // namespace batchgen
