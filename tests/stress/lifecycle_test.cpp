// Instantiate and destroy each edition many times, as a host does while scanning, loading projects and
// undoing: every instance works and everything it made is released (LeakSanitizer checks the latter
// in the sanitizer build; the allocation-counting suite checks it in the plain build).
#include <gtest/gtest.h>

#include <memory>

#include "tests/stress/effect_host.h"

namespace stress {
namespace {

constexpr int kCycles = 100;

// One short life: settings, audio, a chunk saved and restored, then closed by the host.
void liveOnce(const Edition& edition, Random& random) {
    Effect effect(edition);
    ASSERT_TRUE(effect.valid());
    effect.reconfigure(48000.0f, 256);
    for (VstInt32 i = 0; i < edition.paramCount; ++i) effect.set(i, static_cast<float>(random.unit()));
    StereoBuffer<float> floats(256);
    StereoBuffer<double> doubles(256);
    ASSERT_EQ(nonFiniteProgrammeOutput(effect, floats, doubles, random, 1, 256, 0.5), 0u);
    const std::vector<unsigned char> saved = effect.chunk();
    ASSERT_EQ(saved.size(), 4u * static_cast<std::size_t>(edition.paramCount));
    effect.restore(saved.data(), saved.size());
    (void)effect.chunk();  // a second save releases the first buffer
}

class Lifecycle : public ::testing::TestWithParam<Edition> {};

TEST_P(Lifecycle, HundredInstancesComeAndGo) {
    Random random(3);
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        ASSERT_NO_FATAL_FAILURE(liveOnce(GetParam(), random)) << "cycle " << cycle;
    }
}

// Closing an effect that was never opened, or never processed, is as harmless as the full life.
TEST_P(Lifecycle, InstancesClosedWithoutUseAndSideBySide) {
    const Edition& edition = GetParam();
    Entry entry = entryOf(edition);
    ASSERT_NE(entry, nullptr);
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        AEffect* bare = entry(hostCallback);
        ASSERT_NE(bare, nullptr);
        bare->dispatcher(bare, effClose, 0, 0, nullptr, 0.0f);
    }
    std::vector<std::unique_ptr<Effect>> many;
    for (int i = 0; i < 16; ++i) many.push_back(std::make_unique<Effect>(edition));
    for (const auto& effect : many) ASSERT_TRUE(effect->valid());
}

// The library itself loaded and unloaded again and again, an effect made each time.
TEST_P(Lifecycle, LibraryLoadedAndUnloaded) {
    const Edition& edition = GetParam();
    for (int cycle = 0; cycle < 10; ++cycle) {
        ferrox::PluginLibrary library(edition.path);
        ASSERT_TRUE(library.isOpen()) << library.error();
        const Entry entry = library.entry("VSTPluginMain");
        ASSERT_NE(entry, nullptr);
        AEffect* effect = entry(hostCallback);
        ASSERT_NE(effect, nullptr);
        effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
        effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
        EXPECT_TRUE(library.close());
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, Lifecycle, ::testing::ValuesIn(kEditions), editionName);

}  // namespace
}  // namespace stress
