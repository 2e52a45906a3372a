// The tape's soft saturation. Every caller goes through here so the error function can be swapped
// in one place. Our own erf gives the same bits on every CPU and platform, which the C library's
// does not.
#pragma once

#include "dsp/math/erf.h"

namespace ferrox {

inline double saturate(double x) { return ferrox::erf(x); }

}  // namespace ferrox
