// Comparison of ferrox::erf against libquadmath's erfq rounded to double, shared by the accuracy tool
// (tools/erf/erf_accuracy.cpp, 10^8 inputs) and the unit test (tests/dsp/erf_test.cpp, 10^6 inputs).
// Every input also goes through the vector forms, whose bits must equal the scalar form's.
#pragma once

#include <quadmath.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "dsp/math/erf.h"
#include "dsp/math/erf_paths.h"
#include "dsp/math/erf_sse2.h"
#include "tools/erf/erf_inputs.h"
#include "tools/numeric_check/ulp_check.h"

namespace ferrox::erf_check {

// erf(x) correctly rounded to double, as far as erfq's ~113-bit result allows.
inline double referenceErf(double x) { return static_cast<double>(erfq(static_cast<__float128>(x))); }

struct Stats : numeric_check::UlpStats {
    std::uint64_t vectorMismatch = 0;  // a vector form gave other bits than the scalar form
    double firstMismatchInput = std::numeric_limits<double>::quiet_NaN();

    void merge(const Stats& o) {
        UlpStats::merge(o);
        vectorMismatch += o.vectorMismatch;
        if (std::isnan(firstMismatchInput)) firstMismatchInput = o.firstMismatchInput;
    }
};

inline void compareScalar(double x, double ours, Stats& s) {
    numeric_check::compareToReference(x, ours, erfq(static_cast<__float128>(x)), s);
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
        for (int i = 0; i < n; ++i) mismatch[i] |= bitsOf(out[i]) != bitsOf(scalar[i]);
        std::fill(out.begin(), out.end(), 0.0);
        form(in.data() + (n - odd), out.data() + (n - odd), odd);
        for (int i = n - odd; i < n; ++i) mismatch[i] |= bitsOf(out[i]) != bitsOf(scalar[i]);
    }
#if defined(FERROX_ERF_HAS_SSE2)
    for (int i = 0; i + 1 < n; i += 2) {
        double two[2];
        _mm_storeu_pd(two, ferrox::erf2(_mm_set_pd(in[i + 1], in[i])));
        mismatch[i] |= bitsOf(two[0]) != bitsOf(scalar[i]);
        mismatch[i + 1] |= bitsOf(two[1]) != bitsOf(scalar[i + 1]);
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
