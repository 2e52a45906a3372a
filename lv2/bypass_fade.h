// The crossfade behind the lv2:enabled port: when a host switches the plug-in off, its output moves
// from the effect to the input in a straight line over 15 ms, and back when it switches it on again,
// so neither switch makes a step. The effect keeps running meanwhile (its filters, hiss and meters go
// on as if it were heard), so switching it on again brings back a sound that never stopped.
// Audio thread only; nothing allocates.
#pragma once

#include <cstdint>

namespace ferrox::lv2 {

class BypassFade {
  public:
    static constexpr double kSeconds = 0.015;

    // The fade's length in frames for a rate: 15 ms, rounded, at least one frame.
    void setSampleRate(double sampleRate);
    // The state the host's port asks for. The first call after forget() starts there, without a fade.
    void setEnabled(bool enabled);
    // The next setEnabled starts at its state (a fresh instance, or after activate).
    void forget() { known_ = false; }

    // The effect alone, to the bit: the fade rests at the effect.
    bool effectOnly() const { return position_ == length_ && target_ == length_; }
    std::uint32_t length() const { return length_; }

    // Frames of the input (`dry`, both channels) and of the effect (`wet`, overwritten with the mix):
    // each frame the fade takes one step towards its target, then mixes dry + g (wet - dry), with
    // g = position / length.
    void mix(const float* const dry[2], float* const wet[2], std::uint32_t frames);

  private:
    std::uint32_t length_ = 720;
    std::uint32_t position_ = 720;  // 0 the input alone, length_ the effect alone
    std::uint32_t target_ = 720;
    bool known_ = false;
};

}  // namespace ferrox::lv2
