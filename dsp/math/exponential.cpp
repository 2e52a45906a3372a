// exp and sinh from one kernel: x = k*ln2/128 + r, exp(x) = 2^(k/128) * (1 + p(r)) kept as a pair of
// doubles, so that sinh can take the difference of exp(x) and exp(-x) without losing the last bit.
#include <limits>

#include "dsp/math/deterministic_math.h"
#include "dsp/math/exact_arithmetic.h"
#include "dsp/math/math_coefficients.h"

namespace ferrox {

namespace math_detail {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kExpOverflow = 709.79;   // exp rounds to Inf a little below (709.7827)
constexpr double kExpUnderflow = -745.2;  // exp rounds to 0 a little above (-745.1332)
constexpr double kSinhOverflow = 710.48;  // sinh rounds to Inf a little below (710.4758)
constexpr double kSinhSeries = 1.0;       // below: the odd polynomial
constexpr double kSinhBothTerms = 40.0;   // from here exp(-x) is below 2^-115 of exp(x)
constexpr double kSinhTiny = 0x1p-28;     // below: sinh(x) rounds to x

// exp(x) = (hi + lo) * 2^exponent, hi + lo within 2^-60 of it relatively; hi in [0.99, 2.01).
// For kExpUnderflow <= x <= kSinhOverflow.
struct ScaledPair {
    double hi;
    double lo;
    int exponent;
};

ScaledPair expKernel(double x) {
    const double kd = roundToInteger(x * kExpInvLn2N);
    const int k = static_cast<int>(kd);
    // kd * kExpLn2NHi is exact (35 bits times |k| < 2^18) and so is the difference (Sterbenz).
    const double r = (x - kd * kExpLn2NHi) - kd * kExpLn2NLo;
    const int j = k & 127;
    const double p = r + (r * r) * horner(kExpQ, r);
    const double th = kExp2Table[j][0];
    const double tl = kExp2Table[j][1];
    const DoubleDouble e = fastTwoSum(th, tl + th * p);
    return {e.hi, e.lo, (k - j) / 128};
}

}  // namespace
}  // namespace math_detail

double exp(double x) {
    using namespace math_detail;
    if (x != x) return x + x;  // NaN, made quiet
    if (x > kExpOverflow) return kInfinity;
    if (x < kExpUnderflow) return 0.0;
    const ScaledPair e = expKernel(x);
    return scaleByPowerOfTwo(e.hi + e.lo, e.exponent);
}

double sinh(double x) {
    using namespace math_detail;
    if (x != x) return x + x;
    const bool negative = (bitsOf(x) >> 63) != 0;
    const double ax = negative ? -x : x;
    if (ax < kSinhTiny) return x;  // zeros and subnormals included, sign kept
    if (ax < kSinhSeries) {
        const double z = x * x;
        return x + (x * z) * horner(kSinhH, z);
    }
    if (ax > kSinhOverflow) return negative ? -kInfinity : kInfinity;
    const ScaledPair e = expKernel(ax);
    double result;
    if (ax < kSinhBothTerms) {
        // E = exp(ax) exactly scaled (exponent < 64), R = 1/E as a pair, sinh = (E - R) / 2.
        const double eh = e.hi * powerOfTwo(e.exponent);
        const double el = e.lo * powerOfTwo(e.exponent);
        const double rh = 1.0 / eh;
        const DoubleDouble unit = twoProduct(rh, eh);  // 1 - unit.hi is exact
        const double rl = (((1.0 - unit.hi) - unit.lo) - rh * el) * rh;
        const DoubleDouble d = twoSum(eh, -rh);
        result = (d.hi + ((d.lo + el) - rl)) * 0.5;
    } else {
        result = scaleByPowerOfTwo(e.hi + e.lo, e.exponent - 1);
    }
    return negative ? -result : result;
}

}  // namespace ferrox
