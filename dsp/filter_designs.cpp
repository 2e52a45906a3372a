/*
 * Computes the coefficients of one section from a frequency, the sample rate and, except for the
 * high-pass, a gain in dB, leaving the section's state untouched; the caller must supply a
 * frequency above zero and below half the rate.
 */
#include "dsp/filter_designs.h"

#include "dsp/math/deterministic_math.h"

namespace ferrox {

using namespace design_constants;

void designLowShelf(ShelfSection& section, double gainDb, double cornerHz, double sampleRate) {
    const double t = ferrox::tan((cornerHz * pi) / sampleRate);
    const double v = ferrox::exp(gainDb * dbToAmplitude);
    // With t = 1 and v = 0.5 the cut gives 0.5 / 1.5 = 0.333, where a boost gives 0.
    section.apCoeff = gainDb >= 0.0 ? (t - 1.0) / (t + 1.0) : (t - v) / (v + t);
    section.halfGain = (v - 1.0) * 0.5;
}

void designHighShelf(ShelfSection& section, double gainDb, double cornerHz, double sampleRate) {
    const double t = ferrox::tan((cornerHz * pi) / sampleRate);
    const double v = ferrox::exp(gainDb * dbToAmplitude);
    if (gainDb >= 0.0) {
        section.apCoeff = (t - 1.0) / (t + 1.0);
    } else {
        const double p = v * t;
        section.apCoeff = (p - 1.0) / (p + 1.0);
    }
    section.halfGain = (v - 1.0) * 0.5;
}

void designPeaking(PeakingBiquad& section, double gainDb, double bandwidthOctaves, double centreHz,
                   double sampleRate) {
    const double a = ferrox::exp(gainDb * dbToSqrtAmplitude);
    const double w0 = (centreHz * twoPi) / sampleRate;
    const double sn = ferrox::sin(w0);
    const double cs = ferrox::cos(w0);
    const double alpha = ferrox::sinh(((bandwidthOctaves * halfLnTwo) * w0) / sn) * sn;
    // Negating gainDb turns a into 1/a, which swaps the numerator and denominator terms, so a cut
    // mirrors the equal boost.
    const double a0 = alpha / a + 1.0;
    section.b0 = (alpha * a + 1.0) / a0;
    section.b1 = (cs * -2.0) / a0;
    section.a1 = section.b1;
    section.b2 = (1.0 - alpha * a) / a0;
    section.a2 = (1.0 - alpha / a) / a0;
}

void designHighPass(OnePoleHighPass& section, double cornerHz, double sampleRate) {
    const double k = 1.0 / ferrox::tan((cornerHz * pi) / sampleRate);
    section.b0 = k / (k + 1.0);
    // Opposite signs cancel a constant input. At a quarter of the rate k is 1, so b0 = 0.5 and a1
    // = 0.
    section.b1 = -section.b0;
    section.a1 = (1.0 - k) / (k + 1.0);
}

}  // namespace ferrox
