// From normalised parameter values and the sample rate to the coefficient sets of the two filter
// groups. Pure computations: the processor hands their results to the audio thread.
#pragma once

#include "dsp/chain/sections.h"
#include "dsp/tape_settings.h"

namespace ferrox {

// Coefficient fields of the equaliser's four shelves (state fields unused); left and right share them.
struct EqualiserCoefficients {
    ShelfSection recordLow;
    ShelfSection recordHigh;
    ShelfSection reproduceLow;
    ShelfSection reproduceHigh;
    double sampleRate = 0.0;  // the rate designed for
};

// Coefficient fields of the head bump's two sections; `on` false means pass-through with cleared memories.
struct HeadBumpCoefficients {
    OnePoleHighPass highPass;
    PeakingBiquad peak;
    double sampleRate = 0.0;  // the rate designed for
    bool on = true;
};

enum class EqualisationCurve { nab, iec, aes };
EqualisationCurve selectCurve(float curveValue);
double highShelfCornerHz(EqualisationCurve curve);

// Sample rates the designs cannot use as given: a rate that is not a positive finite number is
// replaced by the last usable one (44100 Hz until a host sends one); a rate above 1 GHz is designed
// at 1 GHz (beyond it the shelf and high-pass poles round onto the unit circle). A corner or centre
// below half the rate gets the exact design; one at or above half the rate, where the designs turn
// unstable, is designed at movedCornerRatio of the rate instead. So is a design that rounding would
// leave without a pole strictly inside the unit circle: a peak centred within about 0.2 % of half
// the rate, whose bandwidth term overflows (at rates below 210 Hz).
inline constexpr float maximumDesignRate = 1.0e9f;
inline constexpr double movedCornerRatio = 0.45;

EqualiserCoefficients computeEqualiser(const EqualiserSettings& settings, double sampleRate);
HeadBumpCoefficients computeHeadBump(const HeadBumpSettings& settings, double sampleRate);

// Head-bump peak gain in dB: with d = 4 - frequency, (strength*d + d) - attenuation*2.
double headBumpGainDb(const HeadBumpSettings& settings);

}  // namespace ferrox
