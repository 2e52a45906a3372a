#include "dsp/coefficient_control.h"

#include <cmath>

#include "dsp/decibels.h"
#include "dsp/filter_designs.h"

namespace ferrox {

namespace {
constexpr double lowShelfCornerHz = 50.0;
constexpr double headBumpBandwidthOctaves = 3.0;
}  // namespace

EqualisationCurve selectCurve(float curveValue) {
    const double c = static_cast<double>(curveValue);
    if (c < iecThreshold) return EqualisationCurve::nab;
    return c > aesThreshold ? EqualisationCurve::aes : EqualisationCurve::iec;
}

double highShelfCornerHz(EqualisationCurve curve) {
    switch (curve) {
        case EqualisationCurve::nab:
            return 3180.0;
        case EqualisationCurve::iec:
            return 4550.0;
        case EqualisationCurve::aes:
            return 9100.0;
    }
    return 4550.0;
}

namespace {

bool belowHalfRate(double frequencyHz, double sampleRate) { return frequencyHz < sampleRate * 0.5; }
double movedCorner(double sampleRate) { return sampleRate * movedCornerRatio; }

bool stable(const ShelfSection& s) { return std::fabs(s.apCoeff) < 1.0; }
bool stable(const OnePoleHighPass& s) { return std::fabs(s.a1) < 1.0 && std::isfinite(s.b0); }
// Both poles of z^2 + a1 z + a2 strictly inside the unit circle, the zeros' coefficients finite.
bool stable(const PeakingBiquad& s) {
    return std::fabs(s.a2) < 1.0 && std::fabs(s.a1) < 1.0 + s.a2 && std::isfinite(s.b0) &&
           std::isfinite(s.b1) && std::isfinite(s.b2);
}

// design(section, frequency) at the given frequency where that is exact and stable, else at the
// moved corner.
template <typename Section, typename Design>
void designAt(Section& section, double frequencyHz, double sampleRate, Design design) {
    if (belowHalfRate(frequencyHz, sampleRate)) {
        design(section, frequencyHz);
        if (stable(section)) return;
    }
    design(section, movedCorner(sampleRate));
}

void lowShelf(ShelfSection& section, double gainDb, double cornerHz, double sampleRate) {
    designAt(section, cornerHz, sampleRate,
             [&](ShelfSection& s, double f) { designLowShelf(s, gainDb, f, sampleRate); });
}
void highShelf(ShelfSection& section, double gainDb, double cornerHz, double sampleRate) {
    designAt(section, cornerHz, sampleRate,
             [&](ShelfSection& s, double f) { designHighShelf(s, gainDb, f, sampleRate); });
}

}  // namespace

EqualiserCoefficients computeEqualiser(const EqualiserSettings& settings, double sampleRate) {
    double recLo = mapToDb(settings.recLo, 20.0f, 10.0f);
    const double recHi = mapToDb(settings.recHi, 28.0f, 14.0f);
    double repLo = mapToDb(settings.repLo, 20.0f, 10.0f);
    const double repHi = mapToDb(settings.repHi, 28.0f, 14.0f);

    const EqualisationCurve curve = selectCurve(settings.curve);
    // Only NAB has a low-frequency time constant; the others keep their low shelves on "Anarchy" alone.
    if (curve != EqualisationCurve::nab && !(settings.anarchy >= 0.5f)) {
        recLo = 0.0;
        repLo = 0.0;
    }
    const double highCorner = highShelfCornerHz(curve);

    EqualiserCoefficients out;
    lowShelf(out.recordLow, recLo, lowShelfCornerHz, sampleRate);
    highShelf(out.recordHigh, recHi, highCorner, sampleRate);
    lowShelf(out.reproduceLow, repLo, lowShelfCornerHz, sampleRate);
    highShelf(out.reproduceHigh, repHi, highCorner, sampleRate);
    out.sampleRate = sampleRate;
    return out;
}

double headBumpGainDb(const HeadBumpSettings& settings) {
    const double f = static_cast<double>(settings.frequency);
    const double s = static_cast<double>(settings.strength);
    const double d = 4.0 - f;
    const float attenuation = settings.attenuation * 2.0f;
    return (s * d + d) - static_cast<double>(attenuation);
}

HeadBumpCoefficients computeHeadBump(const HeadBumpSettings& settings, double sampleRate) {
    HeadBumpCoefficients out;
    out.sampleRate = sampleRate;
    out.on = settings.on > 0.5f;
    if (!out.on) return out;  // the sections' pass-through values

    const double f = static_cast<double>(settings.frequency);
    designAt(out.highPass, f * 10.0 + 10.0, sampleRate,
             [&](OnePoleHighPass& s, double hz) { designHighPass(s, hz, sampleRate); });
    const double gainDb = headBumpGainDb(settings);
    designAt(out.peak, f * 40.0 + 65.0, sampleRate, [&](PeakingBiquad& s, double hz) {
        designPeaking(s, gainDb, headBumpBandwidthOctaves, hz, sampleRate);
    });
    return out;
}

}  // namespace ferrox
