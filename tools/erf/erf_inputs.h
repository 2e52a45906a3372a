// Inputs for checking ferrox::erf: seeded random batches and the edge cases. No dependency beyond the
// standard library, so that the cross-platform bit check (erf_bits.cpp) can use it on every target.
#pragma once

#include <cfloat>
#include <cstddef>
#include <limits>
#include <vector>

#include "tools/numeric_check/random_inputs.h"

namespace ferrox::erf_check {

using numeric_check::bitsOf;
using numeric_check::fromBits;
using numeric_check::SplitMix64;

// Random inputs: nine in ten uniform over [-6, 6], one in ten log-uniform over the binades.
inline std::vector<double> randomBatch(SplitMix64& rng, std::size_t n) {
    std::vector<double> in(n);
    for (double& v : in) v = (rng.next() % 10 == 0) ? rng.logUniform(3) : rng.uniform(-6.0, 6.0);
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
        numeric_check::appendNeighbours(e, b, 64);
        e.push_back(b);
        e.push_back(-b);
    }
    // where erf(x) crosses 1 - 2^-54, the midpoint between 1 and the double below it
    numeric_check::appendNeighbours(e, 5.9215871957945065, 4096);
    numeric_check::appendNaNs(e);
    return e;
}

}  // namespace ferrox::erf_check
