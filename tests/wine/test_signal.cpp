#include "tests/wine/test_signal.h"

namespace ferrox::probe {

double sineOfTurns(double turns) {
    // Fold into [-0.25, 0.25] turns, where the odd Taylor series of degree 15 is good to about 1e-10.
    double t = turns;
    if (t >= 0.5) t -= 1.0;
    if (t > 0.25) t = 0.5 - t;
    if (t < -0.25) t = -0.5 - t;
    const double x = t * 6.283185307179586;
    const double x2 = x * x;
    double sum = 0.0;
    double term = x;
    for (int k = 1; k <= 15; k += 2) {
        sum = sum + term;
        term = -term * x2 / static_cast<double>((k + 1) * (k + 2));
    }
    return sum;
}

namespace {

// Phase of a tone of integer frequency at frame n, exact in integers.
double tonePhase(std::int64_t n, std::int64_t hz) {
    return static_cast<double>((n * hz) % kTestSampleRate) / static_cast<double>(kTestSampleRate);
}

// A linear sweep from 20 Hz rising 4000 Hz per second: phase 20·t + 2000·t², kept exact in integers.
double sweepPhase(std::int64_t n) {
    const std::int64_t rate = kTestSampleRate;
    const std::int64_t period = rate * rate;  // phase in units of 1/rate² turns
    const std::int64_t units = (20 * rate * n + 2000 * n * n) % period;
    return static_cast<double>(units) / static_cast<double>(period);
}

}  // namespace

StereoSignal makeTestSignal(std::int64_t frames) {
    StereoSignal signal;
    signal.left.resize(static_cast<std::size_t>(frames));
    signal.right.resize(static_cast<std::size_t>(frames));
    std::uint32_t noise = 12345u;
    const std::int64_t silenceBegin = frames * 9 / 20;
    const std::int64_t silenceEnd = frames / 2;
    for (std::int64_t n = 0; n < frames; ++n) {
        noise = noise * 1664525u + 1013904223u;
        const double white = static_cast<double>(noise >> 8) / 16777216.0 - 0.5;
        const double ramp = static_cast<double>(n) / static_cast<double>(frames);
        const double amplitude = 0.01 + ramp * 3.99;
        double left = 0.5 * sineOfTurns(tonePhase(n, 110)) + 0.3 * sineOfTurns(tonePhase(n, 1000)) +
                      0.2 * sineOfTurns(tonePhase(n, 7000));
        double right = 0.8 * sineOfTurns(sweepPhase(n)) + 0.2 * sineOfTurns(tonePhase(n, 55));
        left = amplitude * left + 0.002 * white;
        right = amplitude * right - 0.002 * white;
        if (n >= silenceBegin && n < silenceEnd) left = right = 0.0;
        const auto i = static_cast<std::size_t>(n);
        signal.left[i] = left;
        signal.right[i] = right;
    }
    return signal;
}

}  // namespace ferrox::probe
