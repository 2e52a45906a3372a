// Comparison of ferrox::exp, sin, cos, tan and sinh against libquadmath (expq, sinq, cosq, tanq, sinhq)
// rounded to double, shared by the accuracy tool (libm_accuracy.cpp) and the unit test
// (tests/dsp/deterministic_math_test.cpp).
#pragma once

#include <quadmath.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "dsp/math/deterministic_math.h"
#include "tools/libm/libm_inputs.h"

namespace ferrox::libm_check {

inline double ours(Function f, double x) {
    switch (f) {
        case Function::exp: return ferrox::exp(x);
        case Function::sin: return ferrox::sin(x);
        case Function::cos: return ferrox::cos(x);
        case Function::tan: return ferrox::tan(x);
        default: return ferrox::sinh(x);
    }
}

inline __float128 referenceQuad(Function f, double x) {
    const auto q = static_cast<__float128>(x);
    switch (f) {
        case Function::exp: return expq(q);
        case Function::sin: return sinq(q);
        case Function::cos: return cosq(q);
        case Function::tan: return tanq(q);
        default: return sinhq(q);
    }
}

// The correctly rounded value, as far as a 113-bit result rounded to double gives it.
inline double reference(Function f, double x) { return static_cast<double>(referenceQuad(f, x)); }

// Position on the line of doubles, neighbours 1 apart (+0 and -0 both 0; +-Inf next to +-DBL_MAX).
inline std::int64_t ordinal(double v) {
    const std::uint64_t b = bits(v);
    const auto magnitude = static_cast<std::int64_t>(b & 0x7fffffffffffffffull);
    return (b >> 63) ? -magnitude : magnitude;
}

inline __float128 ulpAt(__float128 q) {
    q = fabsq(q);
    if (q < static_cast<__float128>(DBL_MIN)) return static_cast<__float128>(std::ldexp(1.0, -1074));
    int e = 0;
    frexpq(q, &e);
    return ldexpq(static_cast<__float128>(1.0), e - 53);
}

struct Stats {
    std::uint64_t inputs = 0;
    std::uint64_t exact = 0;   // equal to the correctly rounded value
    std::uint64_t oneUlp = 0;  // one ulp away
    std::uint64_t worse = 0;   // further, a wrong sign of zero, or a NaN where a number belongs or back
    std::int64_t maxUlp = 0;
    double maxUlpExact = 0.0;  // largest |ours - exact| in ulps of the exact value (finite results only)
    double worstInput = 0.0;
    double firstBadInput = std::numeric_limits<double>::quiet_NaN();

    void merge(const Stats& o) {
        inputs += o.inputs;
        exact += o.exact;
        oneUlp += o.oneUlp;
        worse += o.worse;
        maxUlp = std::max(maxUlp, o.maxUlp);
        if (o.maxUlpExact > maxUlpExact) {
            maxUlpExact = o.maxUlpExact;
            worstInput = o.worstInput;
        }
        if (std::isnan(firstBadInput)) firstBadInput = o.firstBadInput;
    }
};

inline void compare(Function f, double x, Stats& s) {
    ++s.inputs;
    const double got = ours(f, x);
    const __float128 q = referenceQuad(f, x);
    const auto ref = static_cast<double>(q);
    const auto bad = [&] {
        ++s.worse;
        if (std::isnan(s.firstBadInput)) s.firstBadInput = x;
    };
    if (std::isnan(ref) || std::isnan(got)) {
        // a NaN in gives a quiet NaN out; sin, cos, tan of +-Inf give NaN
        if (std::isnan(ref) && std::isnan(got) && (bits(got) & 0x0008000000000000ull))
            ++s.exact;
        else
            bad();
        return;
    }
    const std::int64_t d = std::llabs(ordinal(got) - ordinal(ref));
    const bool signBroken = std::signbit(got) != std::signbit(ref);
    if (d == 0 && !signBroken)
        ++s.exact;
    else if (d == 1 && !signBroken)
        ++s.oneUlp;
    else
        bad();
    s.maxUlp = std::max(s.maxUlp, signBroken ? std::max<std::int64_t>(d, 1) : d);
    if (std::isfinite(got) && std::isfinite(ref)) {
        const auto e = static_cast<double>(fabsq(static_cast<__float128>(got) - q) / ulpAt(q));
        if (e > s.maxUlpExact) {
            s.maxUlpExact = e;
            s.worstInput = x;
        }
    }
}

inline void checkBatch(Function f, const std::vector<double>& in, Stats& s) {
    for (double x : in) compare(f, x, s);
}

}  // namespace ferrox::libm_check
