// The three filter sections of the tape chain: coefficients written by the designs, state written by the
// audio loop. Every update forms its products and sums in exactly the order shown, so results are
// reproducible to the bit on every build (no contraction into fused multiply-adds).
#pragma once

namespace ferrox {

// First-order high-pass, direct form: y = (b0*x + b1*x1) - a1*y1.
struct OnePoleHighPass {
    double b0 = 1.0;
    double b1 = 0.0;
    double a1 = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;

    double process(double x) {
        const double y = (b0 * x + b1 * x1) - a1 * y1;
        x1 = x;
        y1 = y;
        return y;
    }
    void clearState() { x1 = y1 = 0.0; }
};

// Biquad normalised to a0 = 1, direct form I.
struct PeakingBiquad {
    double a1 = 0.0;
    double a2 = 0.0;
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double x1 = 0.0;
    double x2 = 0.0;
    double y1 = 0.0;
    double y2 = 0.0;

    double process(double x) {
        const double y = ((b0 * x + b1 * x1) + b2 * x2) - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
    void clearState() { x1 = x2 = y1 = y2 = 0.0; }
};

// First-order shelf built around the allpass A(z) = (c + z^-1) / (1 + c z^-1):
// low shelf 1 + h(1 + A), high shelf 1 + h(1 - A). With h = 0 the section passes its input.
struct ShelfSection {
    double halfGain = 0.0;  // h = (V - 1) / 2
    double apCoeff = 0.0;   // c
    double apState = 0.0;   // s

    double processLowShelf(double x) {
        const double a = allpass(x);
        return (a + x) * halfGain + x;
    }
    double processHighShelf(double x) {
        const double a = allpass(x);
        return (x - a) * halfGain + x;
    }
    void clearState() { apState = 0.0; }

  private:
    double allpass(double x) {
        const double v = x - apCoeff * apState;
        const double a = apCoeff * v + apState;
        apState = v;
        return a;
    }
};

}  // namespace ferrox
