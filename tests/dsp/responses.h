// Transfer functions of the three section types evaluated on the unit circle, for analytic tests.
#pragma once

#include <cmath>
#include <complex>

#include "dsp/chain/sections.h"

namespace ferrox::test {

using Complex = std::complex<double>;

inline Complex unitDelay(double hz, double sampleRate) {  // z^-1
    return std::polar(1.0, -2.0 * 3.141592653589793238 * hz / sampleRate);
}

inline Complex allpass(const ShelfSection& s, Complex zi) {
    return (s.apCoeff + zi) / (1.0 + s.apCoeff * zi);
}

inline Complex lowShelfResponse(const ShelfSection& s, double hz, double fs) {
    return 1.0 + s.halfGain * (1.0 + allpass(s, unitDelay(hz, fs)));
}
inline Complex highShelfResponse(const ShelfSection& s, double hz, double fs) {
    return 1.0 + s.halfGain * (1.0 - allpass(s, unitDelay(hz, fs)));
}
inline Complex peakResponse(const PeakingBiquad& p, double hz, double fs) {
    const Complex zi = unitDelay(hz, fs);
    return (p.b0 + p.b1 * zi + p.b2 * zi * zi) / (1.0 + p.a1 * zi + p.a2 * zi * zi);
}
inline Complex highPassResponse(const OnePoleHighPass& h, double hz, double fs) {
    const Complex zi = unitDelay(hz, fs);
    return (h.b0 + h.b1 * zi) / (1.0 + h.a1 * zi);
}

inline double toDb(Complex h) { return 20.0 * std::log10(std::abs(h)); }

// Largest pole radius of each section type (all poles strictly inside 1 means stable).
inline double poleRadius(const ShelfSection& s) { return std::fabs(s.apCoeff); }
inline double poleRadius(const OnePoleHighPass& h) { return std::fabs(h.a1); }
inline double poleRadius(const PeakingBiquad& p) {
    const Complex disc = std::sqrt(Complex(p.a1 * p.a1 - 4.0 * p.a2, 0.0));
    return std::max(std::abs((-p.a1 + disc) * 0.5), std::abs((-p.a1 - disc) * 0.5));
}

}  // namespace ferrox::test
