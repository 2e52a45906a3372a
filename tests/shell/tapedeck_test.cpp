// FerroxTapedeck of the edition this file is built for (FERROX_WITH_EDITOR): the hook dispatch onto the
// two filter groups, the sample-rate hook, and the hiss seed taken from the tick count.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "dsp/hiss_seed.h"
#include "platform/os/tick_count.h"
#include "shell/ferrox_tapedeck.h"

namespace {

VstIntPtr VSTCALLBACK silentHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

#if FERROX_WITH_EDITOR
constexpr VstInt32 kCount = ferrox::parameterCount(ferrox::kEditionWithEditor);
constexpr VstInt32 kHissOn = 14;
const std::set<VstInt32> kEqualiserIndices = {2, 3, 4, 5, 6, 16};
const std::set<VstInt32> kHeadBumpIndices = {7, 8, 13, 15};
#else
constexpr VstInt32 kCount = ferrox::parameterCount(ferrox::kPlainEdition);
constexpr VstInt32 kHissOn = 11;
const std::set<VstInt32> kEqualiserIndices = {2, 3, 4, 5, 6, 13};
const std::set<VstInt32> kHeadBumpIndices = {7, 8, 10, 12};
#endif

// Runs one frame so that the processor takes up what coefficient control published.
void runOneFrame(FerroxTapedeck& effect) {
    float left = 0.0f, right = 0.0f;
    float* channels[] = {&left, &right};
    effect.processReplacing(channels, channels, 1);
}

// A designed equaliser has a non-zero allpass coefficient; a designed head bump a non-zero b1.
bool equaliserDesigned(const FerroxTapedeck& effect) {
    return effect.tapeProcessor().sections().recordHigh[0].apCoeff != 0.0;
}
bool headBumpDesigned(const FerroxTapedeck& effect) {
    return effect.tapeProcessor().sections().bumpHighPass[0].b1 != 0.0;
}

TEST(FerroxTapedeck, EachParameterRedesignsOnlyItsOwnGroup) {
    ASSERT_EQ(FerroxTapedeck(silentHost).getAeffect()->numParams, kCount);
    for (VstInt32 index = 0; index < kCount; ++index) {
        FerroxTapedeck effect(silentHost);
        effect.setParameter(index, 0.75f);
        runOneFrame(effect);
        EXPECT_EQ(equaliserDesigned(effect), kEqualiserIndices.count(index) == 1) << "index " << index;
        EXPECT_EQ(headBumpDesigned(effect), kHeadBumpIndices.count(index) == 1) << "index " << index;
    }
}

TEST(FerroxTapedeck, FiltersStayTransparentUntilAHookRuns) {
    FerroxTapedeck effect(silentHost);
    runOneFrame(effect);
    EXPECT_FALSE(equaliserDesigned(effect));
    EXPECT_FALSE(headBumpDesigned(effect));

    effect.setSampleRate(48000.0f);
    runOneFrame(effect);
    EXPECT_TRUE(equaliserDesigned(effect));
    EXPECT_TRUE(headBumpDesigned(effect));
}

TEST(FerroxTapedeck, RestoredChunkRedesignsBothGroups) {
    FerroxTapedeck source(silentHost);
    void* data = nullptr;
    const VstInt32 size = source.getChunk(&data, false);
    FerroxTapedeck effect(silentHost);
    effect.setChunk(data, size, false);
    runOneFrame(effect);
    EXPECT_TRUE(equaliserDesigned(effect));
    EXPECT_TRUE(headBumpDesigned(effect));
}

std::uint32_t tickSource() { return 12345u; }
std::uint32_t otherTickSource() { return 777u; }

// The first effect of a process starts at the tick count; later ones at that count's sequence
// advanced by their number's spacing, so effects created within one tick hiss independently.
TEST(FerroxTapedeck, HissIsSeededFromTheTickCountAndEffectsShareNothing) {
    const std::uint32_t number = ferrox::hissInstancesSeeded();
    ferrox::os::setTickCountSourceForTesting(tickSource);
    FerroxTapedeck first(silentHost);
    ferrox::os::setTickCountSourceForTesting(otherTickSource);
    FerroxTapedeck second(silentHost);
    ferrox::os::setTickCountSourceForTesting(nullptr);
    const std::uint32_t firstSeed = ferrox::hissSeed(12345u, number);
    const std::uint32_t secondSeed = ferrox::hissSeed(777u, number + 1);
    EXPECT_EQ(first.hissState(), firstSeed);
    EXPECT_EQ(second.hissState(), secondSeed);
    EXPECT_EQ(ferrox::hissSeed(12345u, 0), 12345u);

    // The hiss is on by default: one frame advances the first generator and leaves the second alone.
    runOneFrame(first);
    EXPECT_NE(first.hissState(), firstSeed);
    EXPECT_EQ(second.hissState(), secondSeed);

    first.setParameter(0, 0.1f);
    EXPECT_EQ(second.getParameter(0), 0.5f);

    // With the hiss off the state stands still.
    second.setParameter(kHissOn, 0.0f);
    runOneFrame(second);
    EXPECT_EQ(second.hissState(), secondSeed);
}

}  // namespace
