// The dB-to-linear factor, 64-bit, from our own exp (the same bits on every build). Parameters reach dB
// through the parameter table's mappings, in single precision and only then widened.
#pragma once

#include "dsp/math/deterministic_math.h"

namespace ferrox {

inline constexpr double dbToLinearFactor = 0.11512925464970228;  // ln(10)/20

inline double dbToLinear(double db) { return ferrox::exp(db * dbToLinearFactor); }

}  // namespace ferrox
