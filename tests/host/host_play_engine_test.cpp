// play's engine between the read-ahead ring and the device: whatever the device's period, the effect
// runs on whole blocks of the chosen size, in order and without a gap; paused, the device gets
// silence and nothing is taken; bypassed, the dry input; a ring that runs dry is an xrun, not a crash.
#include <gtest/gtest.h>

#include <vector>

#include "host/frame_ring.h"
#include "host/play_engine.h"
#include "host/plugin.h"

namespace ferrox {
namespace {

constexpr int kBlock = 100;

class PlayEngineTest : public ::testing::Test {
  protected:
    PlayEngineTest() : plugin(FAKE_GAIN_PLUGIN), ring(2 * 4000) {
        plugin.dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
        plugin.dispatch(effSetBlockSize, 0, kBlock);
        plugin.setParameter(0, 0.25f);  // the fake's gain: factor 0.5
        plugin.dispatch(effMainsChanged, 0, 1);
        for (int i = 0; i < 2 * 3000; ++i) input.push_back(static_cast<float>(i % 997) / 1024.0f - 0.4f);
        ring.push(input.data(), input.size());
    }
    Plugin plugin;
    FrameRing ring;
    std::vector<float> input;
};

TEST_F(PlayEngineTest, PeriodsOfAnySizeGetTheBlocksInOrder) {
    PlayEngine engine(plugin, ring, 2, kBlock);
    std::vector<float> played;
    for (std::size_t period : {37u, 256u, 1u, 300u, 100u, 1306u}) {
        std::vector<float> out(2 * period, -9.0f);
        engine.fill(out.data(), period);
        played.insert(played.end(), out.begin(), out.end());
    }
    ASSERT_EQ(played.size(), 2u * 2000u);
    for (std::size_t i = 0; i < played.size(); ++i) ASSERT_EQ(played[i], 0.5f * input[i]) << i;
    EXPECT_EQ(engine.position(), 2000u);  // 20 whole blocks
    EXPECT_EQ(engine.xruns(), 0u);
    EXPECT_EQ(engine.takeOutputPeak(), 0.5f * (996.0f / 1024.0f - 0.4f));
    EXPECT_EQ(engine.takeOutputPeak(), 0.0f);  // taken
}

TEST_F(PlayEngineTest, PauseBypassAndARingRunDry) {
    PlayEngine engine(plugin, ring, 2, kBlock);
    std::vector<float> out(2 * 150);
    engine.fill(out.data(), 150);  // a block and a half: half a block is left pending

    engine.setPaused(true);
    std::vector<float> silent(2 * 500, 1.0f);
    engine.fill(silent.data(), 500);
    for (float x : silent) ASSERT_EQ(x, 0.0f);
    EXPECT_EQ(engine.position(), 200u);
    engine.setPaused(false);

    // The pending half block is still the effect's; the next whole block is dry.
    engine.setBypassed(true);
    engine.fill(out.data(), 150);
    for (std::size_t i = 0; i < 100; ++i) ASSERT_EQ(out[i], 0.5f * input[300 + i]) << i;
    for (std::size_t i = 100; i < 300; ++i) ASSERT_EQ(out[i], input[300 + i]) << i;
    engine.setBypassed(false);

    std::vector<float> rest(2 * 3000, 1.0f);
    engine.fill(rest.data(), 3000);  // 2700 frames are left in the ring: 27 blocks, then nothing
    for (std::size_t i = 0; i < 2 * 2700; ++i) ASSERT_EQ(rest[i], 0.5f * input[600 + i]) << i;
    for (std::size_t i = 2 * 2700; i < rest.size(); ++i) ASSERT_EQ(rest[i], 0.0f) << i;
    EXPECT_EQ(engine.xruns(), 1u);
}

TEST(PlayEngineMono, AMonoFileReachesBothSpeakers) {
    Plugin plugin(FAKE_GAIN_PLUGIN);
    plugin.dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    plugin.dispatch(effMainsChanged, 0, 1);
    FrameRing ring(1000);
    std::vector<float> mono;
    for (int i = 0; i < 64; ++i) mono.push_back(static_cast<float>(i) / 64.0f);
    ring.push(mono.data(), mono.size());
    PlayEngine engine(plugin, ring, 1, 32);
    std::vector<float> out(2 * 64);
    engine.fill(out.data(), 64);
    for (std::size_t i = 0; i < 64; ++i) {
        EXPECT_EQ(out[2 * i], mono[i]);
        EXPECT_EQ(out[2 * i + 1], mono[i]);
    }
}

}  // namespace
}  // namespace ferrox
