// The VU meter of the edition with editor, opened headless, at sample rates no host should send and
// after non-finite input: it runs at the processor's usable rate and recovers by itself.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "controls/ferrox_vu.h"
#include "editor/editor_layout.h"
#include "editor/ferrox_tapedeck_gui.h"
#include "shell/aeffguieditor.h"
#include "shell/ferrox_tapedeck.h"
#include "tests/lib/meter_input.h"

namespace {

constexpr VstInt32 kVuPath = 12, kHissOn = 14;
constexpr double kTwoPi = 6.283185307179586;
constexpr int kBlock = 512;
constexpr std::uint32_t kZeroVuFrame = 84;

VstIntPtr VSTCALLBACK silentHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

class MeterEdges : public ::testing::Test {
  protected:
    void SetUp() override {
        effect.setParameter(kHissOn, 0.0f);
        effect.setParameter(kVuPath, 0.0f);  // the raw input: the meter's level is the input's
        effect.setSampleRate(48000.0f);
        ASSERT_NE(gui, nullptr);
        ASSERT_TRUE(gui->open(nullptr));
    }
    void TearDown() override { gui->close(); }

    ferrox::FerroxVU& vu() const { return *gui->getVuMeter(); }

    // `blocks` blocks of a 1 kHz sine at 48 kHz on both channels, peak at the default reference
    // (-18 dBFS, which reads 0 VU); the same levels go into `reference` when given. A frame `bad`
    // replaces the sample at `badAt` (counted from this call's start) when badAt >= 0.
    void feed(int blocks, ferrox::FerroxVU* reference = nullptr, long badAt = -1,
              double bad = std::numeric_limits<double>::quiet_NaN(), int blockFrames = kBlock) {
        std::vector<double> left(static_cast<std::size_t>(blockFrames)), right(left.size());
        const double amplitude = std::exp(-18.0 * 0.11512925464970228);
        for (int b = 0; b < blocks; ++b) {
            for (int i = 0; i < blockFrames; ++i) {
                const double x =
                    amplitude * std::sin(kTwoPi * 1000.0 * static_cast<double>(frame_++) / 48000.0);
                left[static_cast<std::size_t>(i)] = right[static_cast<std::size_t>(i)] = x;
                if (static_cast<long>(b) * blockFrames + i == badAt) left[static_cast<std::size_t>(i)] = bad;
                if (reference != nullptr) ferrox_test::addLevel(*reference, std::fabs(x));
            }
            double* channels[] = {left.data(), right.data()};
            effect.processDoubleReplacing(channels, channels, blockFrames);
        }
    }
    static ferrox::FerroxVU referenceMeter(double rate) {
        return ferrox::FerroxVU(VSTGUI::CRect(0, 0, 190, 90), rate, nullptr, ferrox::layout::kVuScaleFrames);
    }

    FerroxTapedeck effect{silentHost};
    ferrox::FerroxTapedeckGUI* gui =
        &dynamic_cast<ferrox::FerroxTapedeckGUI&>(dynamic_cast<AEffGUIEditor&>(*effect.getEditor()).editor());
    long frame_ = 0;
};

const float kUnusable[] = {0.0f, -48000.0f, std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};

// Set with the editor open, an unusable rate retunes the meter to the usable one: it follows a
// meter made for 48 kHz to the bit, and so does the meter of the next open.
TEST_F(MeterEdges, UnusableRatesKeepTheMeterAtTheUsableRate) {
    for (float rate : kUnusable) {
        SCOPED_TRACE(rate);
        feed(10);
        effect.setSampleRate(rate);
        ferrox::FerroxVU reference = referenceMeter(48000.0);
        feed(94, &reference);  // about one second
        EXPECT_EQ(vu().getMeterLevel(), reference.getMeterLevel());
        EXPECT_EQ(vu().needleFrame(), kZeroVuFrame);

        gui->close();
        ASSERT_TRUE(gui->open(nullptr));
        ferrox::FerroxVU reopened = referenceMeter(48000.0);
        feed(94, &reopened);
        EXPECT_EQ(vu().getMeterLevel(), reopened.getMeterLevel());
        EXPECT_EQ(vu().needleFrame(), kZeroVuFrame);
        effect.setSampleRate(48000.0f);
    }
}

// Set while the editor is closed, an unusable rate leaves the next open at the usable rate.
TEST_F(MeterEdges, UnusableRateWhileClosedOpensAtTheUsableRate) {
    for (float rate : kUnusable) {
        SCOPED_TRACE(rate);
        gui->close();
        effect.setSampleRate(96000.0f);
        effect.setSampleRate(rate);
        ASSERT_TRUE(gui->open(nullptr));
        ferrox::FerroxVU reference = referenceMeter(96000.0);
        feed(20, &reference);
        EXPECT_EQ(vu().getMeterLevel(), reference.getMeterLevel());
    }
}

// One non-finite sample, on either meter path and in blocks of several sizes: the meter's history is
// finite again once its block ends, and the needle reads 0 VU again after a second of the sine.
TEST_F(MeterEdges, NonFiniteInputLeavesTheMeterWithinItsBlock) {
    const double inf = std::numeric_limits<double>::infinity();
    for (float path : {0.0f, 1.0f}) {
        effect.setParameter(kVuPath, path);
        for (double bad : {std::numeric_limits<double>::quiet_NaN(), inf, -inf}) {
            for (int blockFrames : {64, 512, 4096}) {
                SCOPED_TRACE(testing::Message()
                             << "path " << path << ", " << bad << ", block " << blockFrames);
                feed(1, nullptr, blockFrames / 2, bad, blockFrames);
                EXPECT_TRUE(std::isfinite(vu().getMeterLevel()));
                feed(94);
                EXPECT_TRUE(std::isfinite(vu().getMeterLevel()));
                if (path == 0.0f) {
                    EXPECT_EQ(vu().needleFrame(), kZeroVuFrame);
                } else {
                    EXPECT_GT(vu().needleFrame(), 0u);
                    EXPECT_LT(vu().needleFrame(), 129u);
                }
            }
        }
    }
}

}  // namespace
