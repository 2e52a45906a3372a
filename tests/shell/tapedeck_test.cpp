// FerroxTapedeck of the edition this file is built for (FERROX_WITH_EDITOR): the hook dispatch onto the
// two filter groups, the sample-rate hook, and the hiss seed taken from the tick count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dsp/hiss_seed.h"
#include "parameters/preset_chunk.h"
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

// Runs a block from inside the store's hook for one index, as an audio thread may while a host
// restores a chunk on another thread.
class BlockAmidTheRestore : public FerroxTapedeck {
  public:
    using FerroxTapedeck::FerroxTapedeck;
    std::function<void()> block;
    VstInt32 blockAfter = -1;

  protected:
    void parameterChanged(VstInt32 index, float value) override {
        FerroxTapedeck::parameterChanged(index, value);
        if (index == blockAfter) block();
    }
};

// Wherever such a block falls among the stored values, its filters run the state from before the
// chunk, and the output after it is bit for bit that of the same chunk restored between blocks: every
// section the chunk changes starts from cleared memories.
TEST(FerroxTapedeck, ABlockAmidARestoredChunkHearsTheStateBeforeIt) {
    const ferrox::Edition& traits = ferrox::thisEdition().traits;
    const auto chunkOf = [&](const ferrox::Preset& preset) {
        std::vector<unsigned char> chunk = ferrox::presetChunk(traits, preset);
        std::fill_n(chunk.begin() + 4 * kHissOn, 4, 0);  // hiss off: 0.0f
        return chunk;
    };
    constexpr VstInt32 kBlock = 256;
    constexpr int kBefore = 4, kAfter = 6;
    std::vector<float> signal(static_cast<std::size_t>(kBlock * (kBefore + 1 + kAfter)));
    for (std::size_t i = 0; i < signal.size(); ++i) {
        signal[i] = static_cast<float>(0.7 * std::sin(0.031 * static_cast<double>(i)) +
                                       0.2 * std::sin(0.0023 * static_cast<double>(i)));
    }
    const auto render = [&](const ferrox::Preset& from, const ferrox::Preset& to, VstInt32 blockAfter) {
        BlockAmidTheRestore effect(silentHost);
        std::vector<float> left = signal, right = signal;
        std::size_t at = 0;
        effect.block = [&] {
            float* channels[] = {left.data() + at, right.data() + at};
            effect.processReplacing(channels, channels, kBlock);
            at += kBlock;
        };
        effect.setSampleRate(48000.0f);
        std::vector<unsigned char> chunk = chunkOf(from);
        effect.setChunk(chunk.data(), static_cast<VstInt32>(chunk.size()), true);
        for (int b = 0; b < kBefore; ++b) effect.block();
        if (blockAfter < 0) effect.block();
        chunk = chunkOf(to);
        effect.blockAfter = blockAfter;
        effect.setChunk(chunk.data(), static_cast<VstInt32>(chunk.size()), true);
        effect.blockAfter = -1;
        while (at < signal.size()) effect.block();
        // What follows the block amid the values (the gains it read depend on where it fell).
        const auto tail = static_cast<std::ptrdiff_t>(kBlock * (kBefore + 1));
        std::vector<float> after(left.begin() + tail, left.end());
        after.insert(after.end(), right.begin() + tail, right.end());
        return after;
    };
    const std::pair<int, int> switches[] = {{2, 3}, {10, 4}};  // by the preset table's order
    for (const auto& [from, to] : switches) {
        const ferrox::Preset& a = ferrox::kPresetTable[static_cast<std::size_t>(from)];
        const ferrox::Preset& b = ferrox::kPresetTable[static_cast<std::size_t>(to)];
        SCOPED_TRACE(std::string(a.name) + " to " + b.name);
        const std::vector<float> between = render(a, b, -1);
        for (VstInt32 index = 0; index < kCount; ++index) {
            const std::vector<float> amid = render(a, b, index);
            std::size_t differing = 0;
            for (std::size_t i = 0; i < amid.size(); ++i) differing += amid[i] != between[i];
            EXPECT_EQ(differing, 0u) << "a block after the value of index " << index;
        }
    }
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
