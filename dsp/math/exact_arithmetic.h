// Error-free transformations in plain double arithmetic (no FMA): sums and products as a rounded value
// plus its exact rounding error, and the bit-level helpers of the math functions.
#pragma once

#include <cstdint>

#include "dsp/math/double_bits.h"

namespace ferrox::math_detail {

using double_bits::bitsOf;
using double_bits::fromBits;

// 2^e for a normal exponent, -1022 <= e <= 1023.
inline double powerOfTwo(int e) { return fromBits(static_cast<std::uint64_t>(e + 1023) << 52); }

// v * 2^e with a single rounding, for v of magnitude about 1 and -1100 < e < 1100: overflow gives Inf and a
// subnormal result is rounded once.
inline double scaleByPowerOfTwo(double v, int e) {
    if (e > 1000) return (v * powerOfTwo(e - 1000)) * powerOfTwo(1000);
    if (e < -1000) return (v * powerOfTwo(e + 1000)) * powerOfTwo(-1000);
    return v * powerOfTwo(e);
}

// x rounded to the nearest integer (ties to even), for |x| < 2^51.
inline double roundToInteger(double x) {
    constexpr double shifter = 0x1.8p52;
    return (x + shifter) - shifter;
}

struct DoubleDouble {
    double hi;
    double lo;
};

// a + b = hi + lo exactly, for any a and b.
inline DoubleDouble twoSum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// a + b = hi + lo exactly, when |a| >= |b| (or a is 0).
inline DoubleDouble fastTwoSum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// a = hi + lo with hi holding the leading 26 bits (|a| < 2^995).
inline DoubleDouble split(double a) {
    const double c = 134217729.0 * a;  // 2^27 + 1
    const double hi = c - (c - a);
    return {hi, a - hi};
}

// a * b = hi + lo exactly, unless the product underflows.
inline DoubleDouble twoProduct(double a, double b) {
    const double p = a * b;
    const DoubleDouble as = split(a);
    const DoubleDouble bs = split(b);
    return {p, ((as.hi * bs.hi - p) + as.hi * bs.lo + as.lo * bs.hi) + as.lo * bs.lo};
}

template <int N>
inline double horner(const double (&c)[N], double t) {
    double p = c[N - 1];
    for (int i = N - 2; i >= 0; --i) p = c[i] + t * p;
    return p;
}

}  // namespace ferrox::math_detail
