// Comparison of ferrox::exp, sin, cos, tan and sinh against libquadmath (expq, sinq, cosq, tanq, sinhq)
// rounded to double, shared by the accuracy tool (libm_accuracy.cpp) and the unit test
// (tests/dsp/deterministic_math_test.cpp).
#pragma once

#include <quadmath.h>

#include <vector>

#include "tools/libm/libm_functions.h"
#include "tools/libm/libm_inputs.h"
#include "tools/numeric_check/ulp_check.h"

namespace ferrox::libm_check {

using Stats = numeric_check::UlpStats;

inline __float128 referenceQuad(Function f, double x) {
    const auto q = static_cast<__float128>(x);
    switch (f) {
        case Function::exp:
            return expq(q);
        case Function::sin:
            return sinq(q);
        case Function::cos:
            return cosq(q);
        case Function::tan:
            return tanq(q);
        default:
            return sinhq(q);
    }
}

// The correctly rounded value, as far as a 113-bit result rounded to double gives it.
inline double reference(Function f, double x) { return static_cast<double>(referenceQuad(f, x)); }

// A NaN in gives a quiet NaN out; sin, cos, tan of +-Inf give NaN, as the reference does.
inline void compare(Function f, double x, Stats& s) {
    numeric_check::compareToReference(x, ours(f, x), referenceQuad(f, x), s);
}

inline void checkBatch(Function f, const std::vector<double>& in, Stats& s) {
    for (double x : in) compare(f, x, s);
}

}  // namespace ferrox::libm_check
