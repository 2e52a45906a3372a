// Parameter-to-dB mappings run in single precision (each operation rounded to 32 bits) and are only
// then widened; the dB-to-linear factor is 64-bit, from our own exp (the same bits on every build).
#pragma once

#include "dsp/math/deterministic_math.h"

namespace ferrox {

inline constexpr double dbToLinearFactor = 0.11512925464970228;  // ln(10)/20

// value * span - offset, the product and the difference each rounded to single precision.
inline double mapToDb(float value, float span, float offset) {
    const float product = value * span;
    const float db = product - offset;
    return static_cast<double>(db);
}

inline double dbToLinear(double db) { return ferrox::exp(db * dbToLinearFactor); }

}  // namespace ferrox
