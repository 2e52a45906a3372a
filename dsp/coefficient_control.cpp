/*
 * Turns equaliser and head-bump settings into filter coefficients for one sample rate. The
 * parameter table maps settings to decibels, hertz or a choice of curve, and the resulting gain
 * and frequency go to a design routine. Every section is designed through designAt, which tries
 * the wanted frequency first and falls back to one scaled to the rate when the result is unusable.
 * Nothing is kept between calls.
 */
#include "dsp/coefficient_control.h"

#include <cmath>

#include "dsp/decibels.h"
#include "dsp/filter_designs.h"
#include "parameters/parameter_table.h"

namespace ferrox {

namespace {
constexpr double lowShelfCornerHz = 50.0;
constexpr double headBumpBandwidthOctaves = 3.0;
}  // namespace

EqualisationCurve selectCurve(float curveValue) {
    switch (stepOf(parameterRow(ParameterId::eqCurve), curveValue)) {
        case 0:
            return EqualisationCurve::nab;
        case 1:
            return EqualisationCurve::iec;
        default:
            // Step 2 and any step other than 0 or 1 select AES, so every value yields a curve.
            return EqualisationCurve::aes;
    }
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
// b1 needs no test because the design sets it to -b0; a NaN in a1 fails the comparison and so
// counts as unstable.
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
    // A frequency exactly at half the rate already counts as too high. At 16000 Hz the 9100 Hz AES
    // corner fails against 8000 and is designed at 0.45 * 16000 = 7200 Hz.
    if (belowHalfRate(frequencyHz, sampleRate)) {
        design(section, frequencyHz);
        if (stable(section)) return;
    }
    // The design rewrites every coefficient of its section, so nothing of a rejected first attempt
    // survives.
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
    double recLo = toUnit(ParameterId::eqRecLo, settings.recLo);
    const double recHi = toUnit(ParameterId::eqRecHi, settings.recHi);
    double repLo = toUnit(ParameterId::eqRepLo, settings.repLo);
    const double repHi = toUnit(ParameterId::eqRepHi, settings.repHi);

    const EqualisationCurve curve = selectCurve(settings.curve);
    // Only NAB has a low-frequency time constant; the others keep their low shelves on "Anarchy" alone.
    if (curve != EqualisationCurve::nab && !isOn(ParameterId::anarchy, settings.anarchy)) {
        // At 0 dB the design gives v = 1 and so halfGain = 0, which makes the low shelf a
        // pass-through; the high shelves keep their gains.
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
    // With frequency 1 and strength 0.5, d is 3 and the gain is 0.5 * 3 + 3 = 4.5 dB before
    // attenuation.
    return (s * d + d) - toUnit(ParameterId::hbAttenuation, settings.attenuation);
}

HeadBumpCoefficients computeHeadBump(const HeadBumpSettings& settings, double sampleRate) {
    HeadBumpCoefficients out;
    out.sampleRate = sampleRate;
    out.on = isOn(ParameterId::hbOn, settings.on);
    if (!out.on) return out;  // the sections' pass-through values

    const double f = static_cast<double>(settings.frequency);
    // The corner comes from the raw setting, 0.5 giving 15 Hz, while the peak's centre below uses
    // the table's mapping of the same setting.
    designAt(out.highPass, f * 10.0 + 10.0, sampleRate,
             [&](OnePoleHighPass& s, double hz) { designHighPass(s, hz, sampleRate); });
    const double gainDb = headBumpGainDb(settings);
    designAt(out.peak, toUnit(ParameterId::hbFreq, settings.frequency), sampleRate,
             [&](PeakingBiquad& s, double hz) {
                 designPeaking(s, gainDb, headBumpBandwidthOctaves, hz, sampleRate);
             });
    return out;
}

}  // namespace ferrox
