#include "batchgen/draws.h"

#include <array>
#include <cmath>

namespace batchgen {

namespace {

// 1 / (2k + 1) for k = 1 to 10: the series of atanh(t) / t - 1 in t^2.
constexpr std::array<double, 10> atanh_terms = {1.0 / 3,  1.0 / 5,  1.0 / 7,  1.0 / 9,  1.0 / 11,
                                                1.0 / 13, 1.0 / 15, 1.0 / 17, 1.0 / 19, 1.0 / 21};
// ln 2 in two parts, the first with its last 20 bits zero, so that e times it
// is exact for any exponent e of a double.
constexpr double ln2_high = 0x1.62e42feep-1;
constexpr double ln2_low = 0x1.a39ef35793c76p-33;
constexpr double sqrt_half = 0x1.6a09e667f3bcdp-1;

} // namespace

double natural_log(double x)
{
    // frexp is exact: x = m 2^e, m in [1/2, 1).
    int e = 0;
    double m = std::frexp(x, &e);
    if (m < sqrt_half) {
        m *= 2.0;
        --e;
    }
    const double f = m - 1.0; // exact for m in [1/2, 2]
    const double t = f / (2.0 + f); // |t| < 0.1716
    const double z = t * t;
    double series = atanh_terms.back();
    for (std::size_t k = atanh_terms.size() - 1; k-- > 0;)
        series = series * z + atanh_terms[k];
    const double twice_t = 2.0 * t;
    const double exponent = static_cast<double>(e);
    return exponent * ln2_high + (twice_t + (twice_t * z * series + exponent * ln2_low));
}

} // namespace batchgen
