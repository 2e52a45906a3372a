// Our own error function: the same bits on every CPU and platform, within 1 ulp of the correctly rounded
// value. Plain IEEE double + - * / from a piecewise polynomial table (dsp/math/erf_coefficients.h), so no C
// library, FMA or x87 path can change a result. The saturation stage relies on that for reproducible
// output across builds.
#pragma once

#include <cstdint>

#include "dsp/math/double_bits.h"
#include "dsp/math/erf_coefficients.h"

namespace ferrox {

namespace erf_detail {

using double_bits::bitsOf;
using double_bits::fromBits;
using double_bits::kSignBit;

// P(t) by Estrin's scheme: the same operations as Horner's give or take three, but a dependency chain of
// five multiply-adds instead of ten, so that successive values overlap in the pipeline. The vector forms
// repeat this order exactly.
static_assert(kDegree == 10, "the evaluation scheme is written out for degree 10");

inline double polynomial(const double* c, double t) {
    const double t2 = t * t;
    const double t4 = t2 * t2;
    const double t8 = t4 * t4;
    const double e0 = c[0] + c[1] * t;
    const double e1 = c[2] + c[3] * t;
    const double e2 = c[4] + c[5] * t;
    const double e3 = c[6] + c[7] * t;
    const double e4 = c[8] + c[9] * t;
    const double f0 = e0 + t2 * e1;
    const double f1 = e2 + t2 * e3;
    const double f2 = e4 + t2 * c[10];
    return (f0 + t4 * f1) + t8 * f2;
}

}  // namespace erf_detail

// erf(x) for every double: odd (erf(-0) = -0), exactly +-1 from |x| of about 5.9216 on (and for +-Inf),
// NaN in gives the same NaN, quieted. The vector forms (erf_sse2.h, erfArray) give identical bits.
inline double erf(double x) {
    using namespace erf_detail;
    if (x != x) return x + x;
    const std::uint64_t bits = bitsOf(x);
    double a = fromBits(bits & ~kSignBit);
    if (!(a < kSaturation)) a = kClamp;  // from where erf rounds to 1 on, Inf included: the row of exact 1
    const double* row = kTable[static_cast<int>(a * kStepsPerUnit)];
    const double t = a - row[kM];
    const double p = polynomial(row + kC0, t);
    const double r = row[kH] + (row[kS] * a + p);
    return fromBits(bitsOf(r) | (bits & kSignBit));
}

// out[i] = erf(in[i]) for i in [0, count), element by element, so the layout is the caller's choice:
// interleaved left/right frames or one planar channel alike. in == out is allowed; count <= 0 does
// nothing. Uses SSE2 lanes on x86 (four AVX2 lanes in 64-bit builds on CPUs that have it), the
// scalar form elsewhere; every path gives the bits of erf() above.
void erfArray(const double* in, double* out, int count);

}  // namespace ferrox
