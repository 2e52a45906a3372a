// Inputs for checking ferrox::erf: a small seeded generator and the edge cases. No dependency beyond the
// standard library, so that the cross-platform bit check (erf_bits.cpp) can use it on every target.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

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
