// The whole tape machine through the effect object of the edition this file is built for: every
// setting given to setParameter by its index, sample-rate changes and the head bump switched off and
// on between blocks, blocks alternating between the two sample formats. Each output sample must equal,
// to the bit, the plain reference chain of tests/dsp/reference_chain.h designed from the same values,
// so a parameter that the effect reads from the wrong index, or a group it fails to redesign, shows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <tuple>
#include <utility>
#include <vector>

#include "shell/ferrox_tapedeck.h"
#include "tests/dsp/reference_chain.h"

namespace {

VstIntPtr VSTCALLBACK silentHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

using Settings = reference::Settings;

// Where each value of the reference chain lives in this edition's parameter table.
struct Slot {
    float Settings::*field;
    VstInt32 index;
};
#if FERROX_WITH_EDITOR
const Slot kSlots[] = {
    {&Settings::input, 0},  {&Settings::output, 1},         {&Settings::curve, 2},
    {&Settings::recLo, 3},  {&Settings::recHi, 4},          {&Settings::repLo, 5},
    {&Settings::repHi, 6},  {&Settings::hbFreq, 7},         {&Settings::hbStrength, 8},
    {&Settings::hissDb, 9}, {&Settings::hbAttenuation, 13}, {&Settings::hissOn, 14},
    {&Settings::hbOn, 15},  {&Settings::anarchy, 16},
};
// The meter's parameters do not touch the sound; values unlike any other, so that reading one of them
// in place of a sound parameter changes the output.
const std::vector<std::pair<VstInt32, float>> kMeterValues = {{10, 0.05f}, {11, 0.9f}, {12, 0.0f}};
#else
const Slot kSlots[] = {
    {&Settings::input, 0},  {&Settings::output, 1},         {&Settings::curve, 2},
    {&Settings::recLo, 3},  {&Settings::recHi, 4},          {&Settings::repLo, 5},
    {&Settings::repHi, 6},  {&Settings::hbFreq, 7},         {&Settings::hbStrength, 8},
    {&Settings::hissDb, 9}, {&Settings::hbAttenuation, 10}, {&Settings::hissOn, 11},
    {&Settings::hbOn, 12},  {&Settings::anarchy, 13},
};
const std::vector<std::pair<VstInt32, float>> kMeterValues = {};
#endif

// NAB with every value distinct; then IEC with "Anarchy", head bump off; then AES, hiss off.
Settings firstSetting() {
    Settings s;
    s.input = 0.6f;
    s.output = 0.4f;
    s.curve = 0.2f;
    s.recLo = 0.8f;
    s.recHi = 0.3f;
    s.repLo = 0.35f;
    s.repHi = 0.7f;
    s.hbFreq = 0.45f;
    s.hbStrength = 0.65f;
    s.hissDb = 0.85f;
    s.hbAttenuation = 0.15f;
    s.hissOn = 1.0f;
    s.hbOn = 1.0f;
    s.anarchy = 0.0f;
    return s;
}
Settings secondSetting() {
    Settings s = firstSetting();
    s.curve = 0.5f;
    s.anarchy = 1.0f;
    s.hbOn = 0.0f;
    s.input = 0.75f;
    s.recLo = 0.1f;
    return s;
}
Settings thirdSetting() {
    Settings s = firstSetting();
    s.curve = 0.9f;
    s.hissOn = 0.0f;
    s.hbFreq = 0.95f;
    s.hbAttenuation = 0.55f;
    s.output = 0.55f;
    return s;
}

struct Step {
    int atBlock;
    float sampleRate;
    Settings settings;
};

TEST(FerroxTapedeckChain, EffectSoundsLikeTheReferenceChain) {
    constexpr int kBlockFrames = 500;
    constexpr int kBlocks = 100;
    const Step steps[] = {
        {0, 48000.0f, firstSetting()},
        {30, 48000.0f, secondSetting()},
        {50, 44100.0f, thirdSetting()},
        {70, 96000.0f, firstSetting()},
    };

    FerroxTapedeck effect(silentHost);
    reference::Chain chain(effect.hissState());
    for (const auto& [index, value] : kMeterValues) effect.setParameter(index, value);

    // Values exact in single precision, so both sample formats start from the same input.
    std::uint32_t noise = 99;
    auto nextInput = [&noise](int frame) {
        noise = noise * 1664525u + 1013904223u;
        const double t = static_cast<double>(frame) / 48000.0;
        const double left = 0.7 * std::sin(2.0 * 3.141592653589793 * (40.0 + 4000.0 * t) * t);
        const double right =
            static_cast<double>(noise >> 8) / 16777216.0 - 0.5 + (frame % 4001 == 0 ? 3.0 : 0.0);
        return std::pair<double, double>{static_cast<float>(left), static_cast<float>(right)};
    };

    Settings current;
    std::size_t next = 0;
    int mismatches = 0;
    for (int block = 0; block < kBlocks; ++block) {
        if (next < std::size(steps) && steps[next].atBlock == block) {
            const Step& step = steps[next++];
            current = step.settings;
            effect.setSampleRate(step.sampleRate);
            for (const Slot& slot : kSlots) effect.setParameter(slot.index, current.*slot.field);
            chain.designHeadBump(current, static_cast<double>(step.sampleRate));
            chain.designEqualiser(current, static_cast<double>(step.sampleRate));
        }
        std::vector<double> left(kBlockFrames), right(kBlockFrames), expectedL(kBlockFrames),
            expectedR(kBlockFrames);
        for (int i = 0; i < kBlockFrames; ++i) {
            std::tie(left[i], right[i]) = nextInput(block * kBlockFrames + i);
            chain.frame(current, left[i], right[i], expectedL[i], expectedR[i]);
        }
        if (block % 2 == 0) {
            double* channels[] = {left.data(), right.data()};
            effect.processDoubleReplacing(channels, channels, kBlockFrames);
            for (int i = 0; i < kBlockFrames; ++i) {
                mismatches += std::memcmp(&left[i], &expectedL[i], sizeof(double)) != 0;
                mismatches += std::memcmp(&right[i], &expectedR[i], sizeof(double)) != 0;
            }
        } else {
            std::vector<float> leftF(left.begin(), left.end()), rightF(right.begin(), right.end());
            float* channels[] = {leftF.data(), rightF.data()};
            effect.processReplacing(channels, channels, kBlockFrames);
            for (int i = 0; i < kBlockFrames; ++i) {
                mismatches += leftF[i] != static_cast<float>(expectedL[i]);
                mismatches += rightF[i] != static_cast<float>(expectedR[i]);
            }
        }
        ASSERT_EQ(mismatches, 0) << "first differing block: " << block;
    }
    EXPECT_EQ(effect.hissState(), chain.hissState());
}

}  // namespace
