// Every dispatcher opcode a host could send, known or not, with a null pointer and hostile index and
// value arguments: nothing crashes, the state chunk stays as it was, and audio still comes out finite.
#include <gtest/gtest.h>

#include <climits>

#include "tests/stress/effect_host.h"

namespace stress {
namespace {

class DispatcherSweep : public ::testing::TestWithParam<Edition> {};

TEST_P(DispatcherSweep, AnyOpcodeWithNullPointerLeavesTheStateAlone) {
    const Edition& edition = GetParam();
    Effect effect(edition);
    ASSERT_TRUE(effect.valid());
    effect.reconfigure(44100.0f, 256);
    for (VstInt32 i = 0; i < edition.paramCount; ++i) effect.set(i, 0.04f * static_cast<float>(i + 1));
    const std::vector<unsigned char> before = effect.chunk();

    const VstInt32 indices[] = {0, 1, -1, edition.paramCount, INT_MAX, INT_MIN};
    const VstIntPtr values[] = {0, 1, -1, 68, 1 << 30};
    for (VstInt32 opcode = -8; opcode < 160; ++opcode) {
        if (opcode == effClose) continue;
        for (VstInt32 index : indices) {
            for (VstIntPtr value : values) {
                effect.dispatch(opcode, index, value, nullptr, 0.0f);
            }
        }
    }
    // Sample rate and block size were among the requests: set them back, as a host would on resume.
    effect.reconfigure(44100.0f, 256);
    EXPECT_EQ(effect.chunk(), before);

    StereoBuffer<float> floats(256);
    StereoBuffer<double> doubles(256);
    Random random(6);
    EXPECT_EQ(nonFiniteProgrammeOutput(effect, floats, doubles, random, 1, 256, 1.0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Editions, DispatcherSweep, ::testing::ValuesIn(kEditions), editionName);

}  // namespace
}  // namespace stress
