// Inputs for checking ferrox::exp, sin, cos, tan and sinh: seeded random inputs per function and the edge
// cases. Standard library and our own headers only, so that the cross-platform bit check (libm_bits.cpp)
// builds on every target.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tools/libm/libm_functions.h"
#include "tools/numeric_check/random_inputs.h"

namespace ferrox::libm_check {

using numeric_check::bitsOf;
using numeric_check::fromBits;
using numeric_check::SplitMix64;

// Within a few ulps of a multiple of pi/2 (the reduction's hard cases).
inline double nearHalfPiMultiple(SplitMix64& rng, int maxMultiple) {
    const double k = static_cast<double>(rng.next() % static_cast<std::uint64_t>(maxMultiple) + 1);
    double v = k * 1.5707963267948966;
    const int steps = static_cast<int>(rng.next() % 9) - 4;
    for (int i = 0; i < steps; ++i) v = std::nextafter(v, 1e300);
    for (int i = 0; i > steps; --i) v = std::nextafter(v, 0.0);
    return (rng.next() & 1) ? -v : v;
}

// Random inputs: mostly the domain the filter designs and gains use, the rest spread over every binade,
// the far reduction range and the hard cases of the reduction.
inline std::vector<double> randomBatch(Function f, SplitMix64& rng, std::size_t n) {
    std::vector<double> in(n);
    for (double& v : in) {
        const std::uint64_t pick = rng.next() % 10;
        switch (f) {
            case Function::exp:
                v = pick < 6   ? rng.uniform(-746.0, 710.0)
                    : pick < 8 ? rng.uniform(-30.0, 30.0)
                    : pick < 9 ? rng.logUniform(4)
                               : rng.uniform(-0x1p-8, 0x1p-8);
                break;
            case Function::sin:
            case Function::cos:
            case Function::tan: {
                const double core = f == Function::tan ? 1.5 : 4.0;
                v = pick < 6   ? rng.uniform(-core, core)
                    : pick < 7 ? rng.uniform(-2e6, 2e6)
                    : pick < 8 ? rng.logUniform(1024)
                    : pick < 9 ? rng.logUniform(3)
                               : nearHalfPiMultiple(rng, (rng.next() & 1) ? 4 : 1000000);
                break;
            }
            default:
                v = pick < 6   ? rng.uniform(-20.0, 20.0)
                    : pick < 8 ? rng.uniform(-711.0, 711.0)
                               : rng.logUniform(10);
                break;
        }
    }
    return in;
}

inline void pushAround(std::vector<double>& e, double centre, int each) {
    e.push_back(centre);
    e.push_back(-centre);
    numeric_check::appendNeighbours(e, centre, each);
}

// The edges: zeros, subnormals, infinities, NaNs, the thresholds of each function's code paths and of
// its overflow and underflow, the doubles nearest to multiples of pi/2, and the largest doubles.
inline std::vector<double> edgeInputs(Function f) {
    std::vector<double> e;
    const double inf = std::numeric_limits<double>::infinity();
    const double denorm = std::numeric_limits<double>::denorm_min();
    for (double v : {0.0,     denorm, 3 * denorm, 0x1.23456789abcdep-1030,
                     DBL_MIN, 1e-300, 1e-20,      1e-8,
                     0.1,     0.5,    1.0,        2.0,
                     3.0,     4.0,    10.0,       100.0,
                     1e6,     1e22,   1e300,      DBL_MAX,
                     inf})
        pushAround(e, v, 2);
    for (double t : {0x1p-26, 0x1p-27, 0x1p-28}) pushAround(e, t, 8);
    switch (f) {
        case Function::exp:
            for (double t :
                 {709.782712893384, 709.79, -708.3964185322641, -745.1332191019411, -745.1332191019412,
                  -745.2, 0x1.62e42fefa39efp-9, 0x1.62e42fefa39efp-8, 1.0 / 128})
                pushAround(e, t, 16);
            break;
        case Function::sinh:
            for (double t : {1.0, 40.0, 709.782712893384, 710.4758600739439, 710.48}) pushAround(e, t, 16);
            break;
        default:
            // the doubles nearest to k*pi/2, the reduction's cut-off, and a hard case of the far reduction
            for (int k = 1; k <= 64; ++k) pushAround(e, k * 1.5707963267948966, 4);
            pushAround(e, 0x1.921fb5p+20, 4);
            pushAround(e, 0x1.921fb54442d18p+0, 64);
            pushAround(e, 0x1.921fb54442d18p-1, 16);  // pi/4, where the kernels meet
            pushAround(e, std::ldexp(6381956970095103.0, 797), 2);
            pushAround(e, 1.5, 16);
            break;
    }
    numeric_check::appendNaNs(e);
    return e;
}

}  // namespace ferrox::libm_check
