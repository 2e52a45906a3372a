// The VU meter's ballistics filter: the bilinear transform, without prewarping, of the analogue
// low-pass W / (s^2 + (D/2) s + W) (omega0^2 = W, 4 zeta omega0 = D, about 2 Hz, well damped with
// 1.25 % overshoot, unity gain at DC), run on one level per frame. Whoever shows a VU meter runs it.
#pragma once

namespace ferrox {

struct VuBallisticsDesign {
    double b0 = 0.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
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
    VuBallisticsDesign d;
    d.b0 = b / q;
    d.b2 = b / q;
    d.b1 = (b * 2.0) / q;
    d.a1 = ((t * t) * vuTwiceOmegaSquared - 8.0) / q;
    d.a2 = ((4.0 - a) + b) / q;
    return d;
}

// The filter with the history of its last two inputs and outputs, newest first.
struct VuBallistics {
    VuBallisticsDesign design;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

    // y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2, summed left to right.
    void step(double x) {
        const VuBallisticsDesign& d = design;
        const double y = d.b0 * x + d.b1 * x1 + d.b2 * x2 - d.a1 * y1 - d.a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
    }
    void clearHistory() { x1 = x2 = y1 = y2 = 0.0; }
    // A non-finite level stays in the history for good; the meter starts again instead.
    void clearNonFiniteHistory() {
        if (!(x1 * 0.0 + x2 * 0.0 + y1 * 0.0 + y2 * 0.0 == 0.0)) clearHistory();
    }
};

}  // namespace ferrox
