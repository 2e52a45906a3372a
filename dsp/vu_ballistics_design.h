// The VU meter's ballistics: the bilinear transform, without prewarping, of the analogue low-pass
// W / (s^2 + (D/2) s + W) (omega0^2 = W, 4 zeta omega0 = D, about 2 Hz, well damped with 1.25 %
// overshoot, unity gain at DC). The editor's meter and the LV2 edition's meter output share it.
#pragma once

#include "dsp/meter_feed.h"

namespace ferrox {

struct VuBallisticsDesign {
    double b0, b1, b2, a1, a2;
};

// Hex literals pin the exact bits.
inline constexpr double vuOmegaSquared = 0x1.6D2493FEA50C2p+7;       // 182.57144161000002
inline constexpr double vuTwiceOmegaSquared = 0x1.6D2493FEA50C2p+8;  // 365.14288322000004
inline constexpr double vuDamping = 0x1.5F655823D8775p+5;            // 43.92448452

inline VuBallisticsDesign designVuBallistics(double sampleRate) {
    const double t = 1.0 / sampleRate;
    const double a = vuDamping * t;
    const double b = vuOmegaSquared * (t * t);
    const double q = (a + 4.0) + b;
    return {b / q, (b * 2.0) / q, b / q, ((t * t) * vuTwiceOmegaSquared - 8.0) / q, ((4.0 - a) + b) / q};
}

inline void applyDesign(VuBallistics& filter, const VuBallisticsDesign& design) {
    filter.b0 = design.b0;
    filter.b1 = design.b1;
    filter.b2 = design.b2;
    filter.a1 = design.a1;
    filter.a2 = design.a2;
}

}  // namespace ferrox
