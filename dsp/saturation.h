// The tape's soft saturation. Every caller goes through here so the error function can be swapped
// in one place.
#pragma once

#include <cmath>

namespace ferrox {

inline double saturate(double x) { return std::erf(x); }

}  // namespace ferrox
