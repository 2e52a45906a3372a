// The screen scales the toolkit draws at. Views keep their layout in panel units (the 1x pixels); a
// frame at scale s has round(s x size) pixels, draws each image from art made for s, and turns the
// window's pixels back into panel units for its input.
#pragma once

#include <cmath>

#include "platform/gui/cgeometry.h"

namespace VSTGUI {

constexpr int kScaleCount = 5;
constexpr double kScales[kScaleCount] = {1.0, 1.25, 1.5, 1.75, 2.0};

// The index in kScales of the scale nearest to factor (the smaller one of two as near), the largest
// for any factor above it; 0 for a factor that is not a finite positive number.
inline int nearestScaleIndex(double factor) {
    if (!(factor > 0.0) || !std::isfinite(factor)) return 0;
    // Tested first: for a huge factor every distance rounds to the factor itself and the loop keeps 0.
    if (factor >= kScales[kScaleCount - 1]) return kScaleCount - 1;
    int best = 0;
    for (int i = 1; i < kScaleCount; ++i) {
        if (std::fabs(kScales[i] - factor) < std::fabs(kScales[best] - factor)) best = i;
    }
    return best;
}

// A position or length in panel units as pixels at scale s: the nearest whole pixel, halves rounded
// down. The skin generator rounds its strips and placements the same way.
inline CCoord toPixels(CCoord units, double scale) {
    return static_cast<CCoord>(std::ceil(static_cast<double>(units) * scale - 0.5));
}

// The panel unit a window pixel shows: the one that holds the pixel's centre. A pixel inside the drawn
// rectangle of a view (toPixels of its edges) maps to a point inside the view, and toPixels(x) maps
// back to x, so a gesture of n panel units gives the same values at every scale.
inline CCoord toUnits(CCoord pixel, double scale) {
    return static_cast<CCoord>(std::floor((static_cast<double>(pixel) + 0.5) / scale));
}

inline CRect toPixels(const CRect& r, double scale) {
    return CRect(toPixels(r.left, scale), toPixels(r.top, scale), toPixels(r.right, scale),
                 toPixels(r.bottom, scale));
}

}  // namespace VSTGUI
