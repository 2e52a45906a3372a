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

namespace ferrox::erf_check {

inline std::uint64_t bits(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

inline double fromBits(std::uint64_t b) {
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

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

// A small random generator of our own (SplitMix64), so that runs repeat on every platform.
struct SplitMix64 {
    std::uint64_t state;
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // uniform in [lo, hi)
    double uniform(double lo, double hi) {
        return lo + (hi - lo) * (static_cast<double>(next() >> 11) * 0x1p-53);
    }
    // random sign and a magnitude whose binade is uniform between 2^-1074 and 8, so that tiny and
    // subnormal inputs are as likely as ordinary ones
    double logUniform() {
        const std::uint64_t r = next();
        const std::uint64_t exponent = (r >> 12) % 1026;  // 0 (subnormal) .. 1025 (= 2^2..2^3)
        const std::uint64_t mantissa = next() & 0x000fffffffffffffull;
        return fromBits((r & 0x8000000000000000ull) | (exponent << 52) | mantissa);
    }
};

// Random inputs: nine in ten uniform over [-6, 6], one in ten log-uniform over the binades.
inline std::vector<double> randomBatch(SplitMix64& rng, std::size_t n) {
    std::vector<double> in(n);
    for (double& v : in) v = (rng.next() % 10 == 0) ? rng.logUniform() : rng.uniform(-6.0, 6.0);
    return in;
}

// The edges: zeros, subnormals, the smallest normals, tiny values, both sides of every interval boundary
// of the table, the neighbourhood of the point where erf rounds to 1, 6 and beyond, infinities and NaNs.
inline std::vector<double> edgeInputs() {
    std::vector<double> e;
    const double inf = std::numeric_limits<double>::infinity();
    const double positive[] = {0.0,
                               std::numeric_limits<double>::denorm_min(),
                               2 * std::numeric_limits<double>::denorm_min(),
                               3 * std::numeric_limits<double>::denorm_min(),
                               0x1.23456789abcdep-1030,
                               0x0.fffffffffffffp-1022,
                               DBL_MIN,
                               0x1.0000000000001p-1022,
                               0x1p-1021,
                               1e-300,
                               1e-100,
                               1e-20,
                               0x1p-28,
                               1e-8,
                               0.5,
                               1.0,
                               5.9215871957945065,
                               6.0,
                               0x1.8000000000001p+2,
                               26.0,
                               1e300,
                               DBL_MAX,
                               inf};
    for (double v : positive) {
        e.push_back(v);
        e.push_back(-v);
    }
    // both sides of each table boundary k/8
    for (int k = 1; k <= 48; ++k) {
        const double b = k / 8.0;
        double lo = b, hi = b;
        for (int i = 0; i < 64; ++i) {
            lo = std::nextafter(lo, 0.0);
            hi = std::nextafter(hi, inf);
            e.insert(e.end(), {lo, hi, -lo, -hi});
        }
        e.push_back(b);
        e.push_back(-b);
    }
    // where erf(x) crosses 1 - 2^-54, the midpoint between 1 and the double below it
    double lo = 5.9215871957945065, hi = lo;
    for (int i = 0; i < 4096; ++i) {
        lo = std::nextafter(lo, 0.0);
        hi = std::nextafter(hi, inf);
        e.insert(e.end(), {lo, hi, -lo, -hi});
    }
    e.push_back(std::numeric_limits<double>::quiet_NaN());
    e.push_back(-std::numeric_limits<double>::quiet_NaN());
    e.push_back(fromBits(0x7ff8000000012345ull));  // quiet NaN with a payload
    e.push_back(fromBits(0x7ff0000000000001ull));  // signalling NaN
    return e;
}

}  // namespace ferrox::erf_check
