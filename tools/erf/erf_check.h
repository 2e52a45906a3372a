// Comparison of ferrox::erf against libquadmath's erfq rounded to double, shared by the accuracy tool
// (tools/erf/erf_accuracy.cpp, 10^8 inputs) and the unit test (tests/dsp/erf_test.cpp, 10^6 inputs).
// Every input also goes through the vector forms, whose bits must equal the scalar form's.
#pragma once

#include <quadmath.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "dsp/erf.h"
#include "dsp/erf_paths.h"
#include "dsp/erf_sse2.h"
#include "tools/erf/erf_inputs.h"

namespace ferrox::erf_check {

// Position on the line of doubles, so that neighbours differ by 1 (+0 and -0 both map to 0).
inline std::int64_t ordinal(double v) {
    const std::uint64_t b = bits(v);
    const auto magnitude = static_cast<std::int64_t>(b & 0x7fffffffffffffffull);
    return (b >> 63) ? -magnitude : magnitude;
}

// erf(x) correctly rounded to double, as far as erfq's ~113-bit result allows.
inline double referenceErf(double x) { return static_cast<double>(erfq(static_cast<__float128>(x))); }

// Spacing of doubles at the magnitude of the exact value q.
inline __float128 ulpAt(__float128 q) {
    q = fabsq(q);
    if (q < static_cast<__float128>(DBL_MIN)) return static_cast<__float128>(std::ldexp(1.0, -1074));
    int e = 0;
    frexpq(q, &e);  // q in [2^(e-1), 2^e)
    return ldexpq(static_cast<__float128>(1.0), e - 53);
}

struct Stats {
    std::uint64_t inputs = 0;
    std::uint64_t exact = 0;         // equal to the correctly rounded value
    std::uint64_t oneUlp = 0;        // one ulp away from it
    std::uint64_t worse = 0;         // more than one ulp away, or a NaN where a number belongs or back
    std::uint64_t vectorMismatch = 0;  // a vector form gave other bits than the scalar form
    std::int64_t maxUlp = 0;
    double maxUlpExact = 0.0;        // largest |ours - erf| in ulps of erf, against erfq
    double worstInput = 0.0;         // input of maxUlpExact
    double firstBadInput = std::numeric_limits<double>::quiet_NaN();
    double firstMismatchInput = std::numeric_limits<double>::quiet_NaN();

    void merge(const Stats& o) {
        inputs += o.inputs;
        exact += o.exact;
        oneUlp += o.oneUlp;
        worse += o.worse;
        vectorMismatch += o.vectorMismatch;
        maxUlp = std::max(maxUlp, o.maxUlp);
        if (o.maxUlpExact > maxUlpExact) {
            maxUlpExact = o.maxUlpExact;
            worstInput = o.worstInput;
        }
        if (std::isnan(firstBadInput)) firstBadInput = o.firstBadInput;
        if (std::isnan(firstMismatchInput)) firstMismatchInput = o.firstMismatchInput;
    }
};

inline void compareScalar(double x, double ours, Stats& s) {
    ++s.inputs;
    const __float128 q = erfq(static_cast<__float128>(x));
    const auto ref = static_cast<double>(q);
    if (std::isnan(ref) || std::isnan(ours)) {
        if (std::isnan(ref) && std::isnan(ours)) {
            ++s.exact;
        } else {
            ++s.worse;
            if (std::isnan(s.firstBadInput)) s.firstBadInput = x;
        }
        return;
    }
    const std::int64_t d = std::llabs(ordinal(ours) - ordinal(ref));
    // erf(-0) = -0 and erf(+0) = +0: the ordinal treats the two zeros alike, so check the sign apart.
    const bool signBroken = std::signbit(ours) != std::signbit(ref);
    if (d == 0 && !signBroken) {
        ++s.exact;
    } else if (d == 1 && !signBroken) {
        ++s.oneUlp;
    } else {
        ++s.worse;
        if (std::isnan(s.firstBadInput)) s.firstBadInput = x;
    }
    s.maxUlp = std::max(s.maxUlp, signBroken ? std::max<std::int64_t>(d, 1) : d);
    if (std::isfinite(x)) {
        const auto e = static_cast<double>(fabsq(static_cast<__float128>(ours) - q) / ulpAt(q));
        if (e > s.maxUlpExact) {
            s.maxUlpExact = e;
            s.worstInput = x;
        }
    }
}

// Checks a batch: the scalar form against the reference, and every vector form against the scalar form
// bit for bit: erf2, erfArray, and each path of erfArray, over the whole batch and over an odd-length
// part of it (for the tails).
inline void checkBatch(const std::vector<double>& in, Stats& s) {
    const int n = static_cast<int>(in.size());
    std::vector<double> scalar(in.size());
    for (int i = 0; i < n; ++i) scalar[i] = ferrox::erf(in[i]);

    using ArrayForm = void (*)(const double*, double*, int);
    std::vector<ArrayForm> forms = {ferrox::erfArray, ferrox::erf_detail::erfArrayBaseline};
    if (ferrox::erf_detail::avx2Available()) forms.push_back(ferrox::erf_detail::erfArrayAvx2);
    const int odd = (n % 2 == 1) ? n : n - 1;  // the last `odd` inputs
    std::vector<std::uint8_t> mismatch(in.size(), 0);
    std::vector<double> out(in.size());
    for (ArrayForm form : forms) {
        form(in.data(), out.data(), n);
        for (int i = 0; i < n; ++i) mismatch[i] |= bits(out[i]) != bits(scalar[i]);
        std::fill(out.begin(), out.end(), 0.0);
        form(in.data() + (n - odd), out.data() + (n - odd), odd);
        for (int i = n - odd; i < n; ++i) mismatch[i] |= bits(out[i]) != bits(scalar[i]);
    }
#if defined(FERROX_ERF_HAS_SSE2)
    for (int i = 0; i + 1 < n; i += 2) {
        double two[2];
        _mm_storeu_pd(two, ferrox::erf2(_mm_set_pd(in[i + 1], in[i])));
        mismatch[i] |= bits(two[0]) != bits(scalar[i]);
        mismatch[i + 1] |= bits(two[1]) != bits(scalar[i + 1]);
    }
#endif
    for (int i = 0; i < n; ++i) {
        compareScalar(in[i], scalar[i], s);
        if (mismatch[i]) {
            ++s.vectorMismatch;
            if (std::isnan(s.firstMismatchInput)) s.firstMismatchInput = in[i];
        }
    }
}

}  // namespace ferrox::erf_check
