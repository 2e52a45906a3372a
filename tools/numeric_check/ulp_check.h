// Distance of our results from a 113-bit libquadmath reference rounded to double, counted over many
// inputs: how many are correctly rounded, how many 1 ulp away, how many worse, and the largest error.
#pragma once

#include <quadmath.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "dsp/math/double_bits.h"

namespace ferrox::numeric_check {

// Position on the line of doubles, neighbours 1 apart (+0 and -0 both 0; +-Inf next to +-DBL_MAX).
inline std::int64_t ordinal(double v) {
    const std::uint64_t b = double_bits::bitsOf(v);
    const auto magnitude = static_cast<std::int64_t>(b & 0x7fffffffffffffffull);
    return (b >> 63) ? -magnitude : magnitude;
}

// Spacing of doubles at the magnitude of the exact value q.
inline __float128 ulpAt(__float128 q) {
    q = fabsq(q);
    if (q < static_cast<__float128>(DBL_MIN)) return static_cast<__float128>(std::ldexp(1.0, -1074));
    int e = 0;
    frexpq(q, &e);  // q in [2^(e-1), 2^e)
    return ldexpq(static_cast<__float128>(1.0), e - 53);
}

struct UlpStats {
    std::uint64_t inputs = 0;
    std::uint64_t exact = 0;   // equal to the correctly rounded value
    std::uint64_t oneUlp = 0;  // one ulp away from it
    std::uint64_t worse = 0;   // further, a wrong sign of zero, or a NaN where a number belongs or back
    std::int64_t maxUlp = 0;
    double maxUlpExact = 0.0;  // largest |ours - exact| in ulps of the exact value (finite results only)
    double worstInput = 0.0;   // input of maxUlpExact
    double firstBadInput = std::numeric_limits<double>::quiet_NaN();

    void merge(const UlpStats& o) {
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

// Counts `ours`, the result for input x, against the exact value q. A NaN agrees with a NaN reference
// only when it is quiet.
inline void compareToReference(double x, double ours, __float128 q, UlpStats& s) {
    ++s.inputs;
    const auto ref = static_cast<double>(q);
    const auto bad = [&] {
        ++s.worse;
        if (std::isnan(s.firstBadInput)) s.firstBadInput = x;
    };
    if (std::isnan(ref) || std::isnan(ours)) {
        if (std::isnan(ref) && std::isnan(ours) && (double_bits::bitsOf(ours) & 0x0008000000000000ull))
            ++s.exact;
        else
            bad();
        return;
    }
    const std::int64_t d = std::llabs(ordinal(ours) - ordinal(ref));
    // the ordinal treats the two zeros alike, so the sign is checked apart
    const bool signBroken = std::signbit(ours) != std::signbit(ref);
    if (d == 0 && !signBroken)
        ++s.exact;
    else if (d == 1 && !signBroken)
        ++s.oneUlp;
    else
        bad();
    s.maxUlp = std::max(s.maxUlp, signBroken ? std::max<std::int64_t>(d, 1) : d);
    if (std::isfinite(ours) && std::isfinite(ref)) {
        const auto e = static_cast<double>(fabsq(static_cast<__float128>(ours) - q) / ulpAt(q));
        if (e > s.maxUlpExact) {
            s.maxUlpExact = e;
            s.worstInput = x;
        }
    }
}

}  // namespace ferrox::numeric_check
