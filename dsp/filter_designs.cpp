#include "dsp/filter_designs.h"

#include <cmath>

namespace ferrox {

using namespace design_constants;

void designLowShelf(ShelfSection& section, double gainDb, double cornerHz, double sampleRate) {
    const double t = std::tan((cornerHz * pi) / sampleRate);
    const double v = std::exp(gainDb * dbToAmplitude);
    section.apCoeff = gainDb >= 0.0 ? (t - 1.0) / (t + 1.0) : (t - v) / (v + t);
    section.halfGain = (v - 1.0) * 0.5;
}

void designHighShelf(ShelfSection& section, double gainDb, double cornerHz, double sampleRate) {
    const double t = std::tan((cornerHz * pi) / sampleRate);
    const double v = std::exp(gainDb * dbToAmplitude);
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
    const double a = std::exp(gainDb * dbToSqrtAmplitude);
    const double w0 = (centreHz * twoPi) / sampleRate;
    const double sn = std::sin(w0);
    const double cs = std::cos(w0);
    const double alpha = std::sinh(((bandwidthOctaves * halfLnTwo) * w0) / sn) * sn;
    const double a0 = alpha / a + 1.0;
    section.b0 = (alpha * a + 1.0) / a0;
    section.b1 = (cs * -2.0) / a0;
    section.a1 = section.b1;
    section.b2 = (1.0 - alpha * a) / a0;
    section.a2 = (1.0 - alpha / a) / a0;
}

void designHighPass(OnePoleHighPass& section, double cornerHz, double sampleRate) {
    const double k = 1.0 / std::tan((cornerHz * pi) / sampleRate);
    section.b0 = k / (k + 1.0);
    section.b1 = -section.b0;
    section.a1 = (1.0 - k) / (k + 1.0);
}

}  // namespace ferrox
