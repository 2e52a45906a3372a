// Settings that no other thread writes, read by coefficient control as a store would be: for the
// tests and benchmarks that redesign from values of their own.
#pragma once

#include "dsp/tape_settings.h"

namespace ferrox::test {

struct FixedSettings final : SettingsReader {
    EqualiserSettings equaliserSettings;
    HeadBumpSettings headBumpSettings;
    float rate = 44100.0f;

    EqualiserSettings equaliser() const override { return equaliserSettings; }
    HeadBumpSettings headBump() const override { return headBumpSettings; }
    float sampleRate() const override { return rate; }
};

inline FixedSettings equaliser(const EqualiserSettings& settings, float sampleRate) {
    FixedSettings f;
    f.equaliserSettings = settings;
    f.rate = sampleRate;
    return f;
}

inline FixedSettings headBump(const HeadBumpSettings& settings, float sampleRate) {
    FixedSettings f;
    f.headBumpSettings = settings;
    f.rate = sampleRate;
    return f;
}

}  // namespace ferrox::test
