// A second, deliberately plain implementation of the whole tape chain for the tests: its own design
// formulas, its own generator and difference equations written out per channel, coefficients written
// directly (no hand-off). Only the error function (ferrox::saturate, or the one given) and exp, sin,
// cos, tan, sinh (dsp/math) are shared, since they are tested on their own. It works for ordinary
// sample rates only. The benchmarks time it as the straightforward chain.
// A design for a rate other than the one a group was last designed for clears that group's memories.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "dsp/chain/saturation.h"
#include "dsp/math/deterministic_math.h"

namespace reference {

// A first-order allpass with coefficient c and memory s, plus half the gain change in h. With h =
// 0 the input comes out unchanged, whatever finite value s holds.
struct Shelf {
    double h = 0, c = 0, s = 0;
};
struct HighPass {
    double b0 = 1, b1 = 0, a1 = 0, x1 = 0, y1 = 0;
};
struct Peak {
    double a1 = 0, a2 = 0, b0 = 1, b1 = 0, b2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

struct Settings {
    float input = 0.5f, output = 0.5f, hissDb = 0.5f, hissOn = 1.0f;
    float curve = 0.5f, recLo = 0.5f, recHi = 0.5f, repLo = 0.5f, repHi = 0.5f, anarchy = 0.0f;
    float hbFreq = 0.0f, hbStrength = 0.0f, hbAttenuation = 1.0f, hbOn = 1.0f;
};

// The gains and the hiss switch of one block.
struct BlockGains {
    // The subtraction is done in float and widened afterwards; in double it could change last bits
    // that the tests compare exactly. An input of 0.5 gives 24 - 24 = 0 and so gain 1; hissDb at
    // 0.5 gives 30 - 96 = -66 dB.
    explicit BlockGains(const Settings& p) {
        float m = p.input * 48.0f;
        input = ferrox::exp(static_cast<double>(m - 24.0f) * 0.11512925464970228);
        m = p.output * 48.0f;
        output = ferrox::exp(static_cast<double>(m - 24.0f) * 0.11512925464970228);
        m = p.hissDb * 60.0f;
        hissAmplitude = ferrox::exp(static_cast<double>(m - 96.0f) * 0.11512925464970228);
        hissOn = p.hissOn > 0.5f;
    }
    double input, output, hissAmplitude;
    bool hissOn;
};

// Until its first design a section passes its input through. The design methods write the
// coefficients at once, so they act from the next frame.
template <double (*Saturate)(double)>
class BasicChain {
  public:
    explicit BasicChain(std::uint32_t seed) : hiss_(seed) {}

    void designEqualiser(const Settings& p, double fs) {
        float m = p.recLo * 20.0f;
        double recLo = static_cast<double>(m - 10.0f);
        m = p.recHi * 28.0f;
        const double recHi = static_cast<double>(m - 14.0f);
        m = p.repLo * 20.0f;
        double repLo = static_cast<double>(m - 10.0f);
        m = p.repHi * 28.0f;
        const double repHi = static_cast<double>(m - 14.0f);
        const double c = static_cast<double>(p.curve);
        double corner = 3180.0;
        // Written as a negated test, so a NaN curve falls in here and takes 4550, as 0.5 does; 0.9
        // takes 9100. The low shelves go flat here unless anarchy is at least 0.5.
        if (!(c < 0.3333333432674408)) {
            if (!(p.anarchy >= 0.5f)) recLo = repLo = 0.0;
            corner = c > 0.6666666269302368 ? 9100.0 : 4550.0;
        }
        // Zero means no design yet, so the first one keeps what the pass-through sections have
        // stored.
        if (equaliserRate_ != 0.0 && fs != equaliserRate_) {
            for (Shelf* group : {recLow_, recHigh_, repLow_, repHigh_}) group[0].s = group[1].s = 0.0;
        }
        equaliserRate_ = fs;
        for (int ch = 0; ch < 2; ++ch) {
            shelf(recLow_[ch], recLo, 50.0, fs, true);
            shelf(recHigh_[ch], recHi, corner, fs, false);
            shelf(repLow_[ch], repLo, 50.0, fs, true);
            shelf(repHigh_[ch], repHi, corner, fs, false);
        }
    }

    void designHeadBump(const Settings& p, double fs) {
        const double f = static_cast<double>(p.hbFreq);
        const double s = static_cast<double>(p.hbStrength);
        const double d = 4.0 - f;
        const float t = p.hbAttenuation * 2.0f;
        // With f = 0.3, s = 0.8 and attenuation 0.1, d is 3.7 and the peak gain is 2.96 + 3.7 -
        // 0.2 = 6.46 dB.
        const double gain = (s * d + d) - static_cast<double>(t);
        const bool on = p.hbOn > 0.5f;
        const bool otherRate = headBumpRate_ != 0.0 && fs != headBumpRate_;
        headBumpRate_ = fs;
        for (int ch = 0; ch < 2; ++ch) {
            if (on && (!bumpActive_ || otherRate)) {  // switched on again or a new rate: cleared memories
                hp_[ch].x1 = hp_[ch].y1 = 0.0;
                pk_[ch].x1 = pk_[ch].x2 = pk_[ch].y1 = pk_[ch].y2 = 0.0;
            }
            if (on) {
                const double k = 1.0 / ferrox::tan(((f * 10.0 + 10.0) * 3.141592653589793) / fs);
                hp_[ch].b0 = k / (k + 1.0);
                hp_[ch].b1 = -(k / (k + 1.0));
                hp_[ch].a1 = (1.0 - k) / (k + 1.0);
                // The square root of the peak's linear gain: at the centre frequency the response
                // is (alpha * a) / (alpha / a) = a * a.
                const double a = ferrox::exp(gain * 0.05756462732485114);
                const double w0 = ((f * 40.0 + 65.0) * 6.283185307179586) / fs;
                const double sn = ferrox::sin(w0);
                const double cs = ferrox::cos(w0);
                const double alpha = ferrox::sinh(((3.0 * 0.34657359027997264) * w0) / sn) * sn;
                const double a0 = alpha / a + 1.0;
                pk_[ch].b0 = (alpha * a + 1.0) / a0;
                pk_[ch].b1 = pk_[ch].a1 = (cs * -2.0) / a0;
                pk_[ch].b2 = (1.0 - alpha * a) / a0;
                pk_[ch].a2 = (1.0 - alpha / a) / a0;
            } else {
                hp_[ch] = HighPass{};
                pk_[ch] = Peak{};
            }
        }
        // Stored after the loop, since the second channel must still see the former switch state.
        bumpActive_ = on;
    }

    // One frame; returns the two output values.
    void frame(const Settings& p, double inL, double inR, double& outL, double& outR) {
        frame(BlockGains(p), inL, inR, outL, outR);
    }
    void frame(const BlockGains& g, double inL, double inR, double& outL, double& outR) {
        double x[2] = {inL * g.input, inR * g.input};
        for (int ch = 0; ch < 2; ++ch) x[ch] = lowShelf(recLow_[ch], x[ch]);
        for (int ch = 0; ch < 2; ++ch) x[ch] = highShelf(recHigh_[ch], x[ch]);
        if (g.hissOn) {
            // Left draws before right from the one generator; the other order would swap the
            // channels' noise. Added before the saturation, the hiss is shaped like the signal.
            for (int ch = 0; ch < 2; ++ch) x[ch] = x[ch] + static_cast<double>(draw()) * g.hissAmplitude;
        }
        for (int ch = 0; ch < 2; ++ch) {
            double y = Saturate(x[ch]);
            HighPass& h = hp_[ch];
            // The brackets fix the order of rounding, which matters because the results are
            // compared exactly.
            const double yh = (h.b0 * y + h.b1 * h.x1) - h.a1 * h.y1;
            h.x1 = y;
            h.y1 = yh;
            Peak& q = pk_[ch];
            const double yp = ((q.b0 * yh + q.b1 * q.x1) + q.b2 * q.x2) - q.a1 * q.y1 - q.a2 * q.y2;
            q.x2 = q.x1;
            q.x1 = yh;
            q.y2 = q.y1;
            q.y1 = yp;
            y = lowShelf(repLow_[ch], yp);
            y = highShelf(repHigh_[ch], y);
            x[ch] = y * g.output;
        }
        outL = x[0];
        outR = x[1];
    }

    // A block of a host's two channels, the gains derived once.
    template <typename Sample>
    void process(const Settings& p, Sample* const* inputs, Sample* const* outputs, int frames) {
        const BlockGains g(p);
        for (int i = 0; i < frames; ++i) {
            double l, r;
            // Both inputs are read before either output is written, so a block may be processed in
            // place.
            frame(g, static_cast<double>(inputs[0][i]), static_cast<double>(inputs[1][i]), l, r);
            outputs[0][i] = static_cast<Sample>(l);
            outputs[1][i] = static_cast<Sample>(r);
        }
    }

    std::uint32_t hissState() const { return hiss_; }

  private:
    // A cut moves the corner by the gain v, in opposite ways for the two shelf kinds; at g = 0, v
    // is 1 and the formulas agree. A gain of +6 dB gives v = 1.995 and h = 0.498. The memory s is
    // left alone, so a redesign at the same rate continues smoothly from it.
    static void shelf(Shelf& s, double g, double f, double fs, bool low) {
        const double t = ferrox::tan((f * 3.141592653589793) / fs);
        const double v = ferrox::exp(g * 0.11512925464970228);
        if (g >= 0.0) {
            s.c = (t - 1.0) / (t + 1.0);
        } else if (low) {
            s.c = (t - v) / (v + t);
        } else {
            s.c = (v * t - 1.0) / (v * t + 1.0);
        }
        s.h = (v - 1.0) * 0.5;
    }
    // At zero frequency the allpass returns x, so the output is x * (2h + 1) = v * x; at half the
    // sample rate it returns -x and x passes unchanged.
    static double lowShelf(Shelf& s, double x) {
        const double v = x - s.c * s.s;
        const double a = s.c * v + s.s;
        s.s = v;
        return (a + x) * s.h + x;
    }
    // Subtracting the allpass swaps the two ends: low frequencies pass and high ones get the gain
    // v.
    static double highShelf(Shelf& s, double x) {
        const double v = x - s.c * s.s;
        const double a = s.c * v + s.s;
        s.s = v;
        return (x - a) * s.h + x;
    }
    float draw() {
        // Unsigned wrap-around is the modulo the generator relies on. The top 23 bits become the
        // mantissa of a float in [2, 4), which is then mapped to [-0.5, 0.5). From state 0 the
        // next state is 907633515 and the draw about -0.289.
        hiss_ = hiss_ * 196314165u + 907633515u;
        const std::uint32_t bits = (hiss_ >> 9) | 0x40000000u;
        float f;
        std::memcpy(&f, &bits, 4);
        return (f - 3.0f) * 0.5f;
    }

    Shelf recLow_[2], recHigh_[2], repLow_[2], repHigh_[2];
    HighPass hp_[2];
    Peak pk_[2];
    std::uint32_t hiss_;
    // Starts true, so a first design with the head bump on keeps the memories.
    bool bumpActive_ = true;
    double equaliserRate_ = 0.0, headBumpRate_ = 0.0;  // 0 before the first design
};

using Chain = BasicChain<ferrox::saturate>;

}  // namespace reference
