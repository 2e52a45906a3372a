#include "dsp/coefficient_control.h"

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

double limitCorner(double frequencyHz, double sampleRate) {
    const double limit = sampleRate * cornerLimitRatio;
    return frequencyHz < limit ? frequencyHz : limit;
}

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
    const double lowCorner = limitCorner(lowShelfCornerHz, sampleRate);
    const double highCorner = limitCorner(highShelfCornerHz(curve), sampleRate);

    EqualiserCoefficients out;
    designLowShelf(out.recordLow, recLo, lowCorner, sampleRate);
    designHighShelf(out.recordHigh, recHi, highCorner, sampleRate);
    designLowShelf(out.reproduceLow, repLo, lowCorner, sampleRate);
    designHighShelf(out.reproduceHigh, repHi, highCorner, sampleRate);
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
    out.on = settings.on > 0.5f;
    if (!out.on) return out;  // the sections' pass-through values

    const double f = static_cast<double>(settings.frequency);
    const double highPassHz = limitCorner(f * 10.0 + 10.0, sampleRate);
    const double centreHz = limitCorner(f * 40.0 + 65.0, sampleRate);
    designHighPass(out.highPass, highPassHz, sampleRate);
    designPeaking(out.peak, headBumpGainDb(settings), headBumpBandwidthOctaves, centreHz, sampleRate);
    return out;
}

}  // namespace ferrox
