// A stereo test signal that every build computes to the same bits: only integer arithmetic and the
// four basic floating-point operations, no library function whose last bit may vary between C
// libraries.
#pragma once

#include <cstdint>
#include <vector>

namespace ferrox::probe {

struct StereoSignal {
    std::vector<double> left;
    std::vector<double> right;
};

constexpr std::int64_t kTestSampleRate = 48000;

// Tones and a sweep under an amplitude ramp from -40 dBFS to about +12 dBFS, a stretch of digital
// silence in the middle, and low-level noise: quiet parts stay in the linear range, loud ones saturate.
StereoSignal makeTestSignal(std::int64_t frames);

// sin(2·pi·turns) by a polynomial, for turns in [0, 1).
double sineOfTurns(double turns);

}  // namespace ferrox::probe
