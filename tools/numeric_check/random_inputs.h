// Inputs for checking our math functions against a reference: a small seeded generator of our own and
// helpers for the edge lists. Standard library only, so that the cross-platform bit checks build on every
// target.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "dsp/math/double_bits.h"

namespace ferrox::numeric_check {

using double_bits::bitsOf;
using double_bits::fromBits;

// SplitMix64, so that runs repeat on every platform.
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
    // random sign and a binade uniform from the subnormals up to [2^(top-1), 2^top), so that tiny and
    // subnormal inputs are as likely as ordinary ones
    double logUniform(int top) {
        const std::uint64_t r = next();
        const std::uint64_t exponent = (r >> 12) % static_cast<std::uint64_t>(1023 + top);
        return fromBits((r & 0x8000000000000000ull) | (exponent << 52) | (next() & 0x000fffffffffffffull));
    }
};

// The `count` doubles on each side of centre and of -centre, nearest first: lo, hi, -lo, -hi per step.
inline void appendNeighbours(std::vector<double>& e, double centre, int count) {
    double lo = centre, hi = centre;
    for (int i = 0; i < count; ++i) {
        lo = std::nextafter(lo, 0.0);
        hi = std::nextafter(hi, std::numeric_limits<double>::infinity());
        e.insert(e.end(), {lo, hi, -lo, -hi});
    }
}

// NaNs of both signs, one with a payload and a signalling one.
inline void appendNaNs(std::vector<double>& e) {
    e.push_back(std::numeric_limits<double>::quiet_NaN());
    e.push_back(-std::numeric_limits<double>::quiet_NaN());
    e.push_back(fromBits(0x7ff8000000012345ull));
    e.push_back(fromBits(0x7ff0000000000001ull));
}

}  // namespace ferrox::numeric_check
