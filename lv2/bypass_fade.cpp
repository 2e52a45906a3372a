/*
 * Keeps a position between 0 and length_ that mix moves one step per frame towards target_.
 * Because the position outlives each call, a fade can span several blocks, and a switch made
 * halfway turns back from where it stands.
 */
#include "lv2/bypass_fade.h"

#include <cmath>

namespace ferrox::lv2 {

void BypassFade::setSampleRate(double sampleRate) {
    const double frames = std::round(kSeconds * sampleRate);
    // At 48000 Hz this gives 720 frames. A rate that is not a number fails both comparisons and
    // gives 1, so length_ is never zero as a divisor.
    const std::uint32_t length = frames >= 1.0 && frames < 1.0e9 ? static_cast<std::uint32_t>(frames) : 1u;
    // Keep where the fade stands, in proportion.
    position_ = static_cast<std::uint32_t>(static_cast<std::uint64_t>(position_) * length / length_);
    // The target is always one of the two ends, so it moves to the new end instead of being
    // scaled.
    target_ = target_ == 0 ? 0 : length;
    length_ = length;
}

void BypassFade::setEnabled(bool enabled) {
    target_ = enabled ? length_ : 0;
    if (!known_) position_ = target_;
    known_ = true;
}

void BypassFade::mix(const float* const dry[2], float* const wet[2], std::uint32_t frames) {
    const double length = static_cast<double>(length_);
    for (std::uint32_t i = 0; i < frames; ++i) {
        if (position_ < target_) {
            ++position_;
        } else if (position_ > target_) {
            --position_;
        }
        // Skipping the arithmetic leaves the effect's samples bit for bit, which d + (w - d) might
        // round.
        if (position_ == length_) continue;  // the effect as it is
        if (position_ == 0) {                // the input as it is
            wet[0][i] = dry[0][i];
            wet[1][i] = dry[1][i];
            continue;
        }
        const double g = static_cast<double>(position_) / length;
        for (int c = 0; c < 2; ++c) {
            const double d = static_cast<double>(dry[c][i]);
            const double w = static_cast<double>(wet[c][i]);
            wet[c][i] = static_cast<float>(d + g * (w - d));
        }
    }
}

}  // namespace ferrox::lv2
