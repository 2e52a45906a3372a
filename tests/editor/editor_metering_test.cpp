// The effect's meter feed into the open editor: which taps reach the meter and the LED, mono
// metering, the LED's peak, and the forwarding of "VU Ref", "VU Hold" and the sample rate, which
// reach the meter only while the window is open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "controls/ferrox_peak_led.h"
#include "controls/ferrox_vu.h"
#include "tests/editor/editor_test_support.h"
#include "tests/lib/meter_input.h"

using namespace VSTGUI;

namespace {

constexpr VstInt32 kInput = 0, kVuRef = 10, kVuHold = 11, kVuPath = 12, kHissOn = 14;

// Turns a level in dB into a linear amplitude: the factor is ln(10)/20, so exp() yields 10^(dB/20)
// once 0.8333 dB has been taken off. A reference of -12 dB gives 10^(-12.8333/20), about 0.228.
// The tests compare the result with the meter's threshold 7.
double zeroVuThreshold(double referenceDb) {
    return std::exp((referenceDb - 0.8333333333333334) * 0.11512925464970228);
}

class MeterFeedTest : public ::testing::Test {
  protected:
    // A failed open is fatal here, so gtest skips the test body but still runs TearDown().
    void SetUp() override {
        deck.effect->setParameter(kHissOn, 0.f);
        deck.effect->setParameter(kInput, 1.f);  // +24 dB: the output taps differ from the input taps
        ASSERT_TRUE(gui.open(nullptr));
    }
    void TearDown() override { gui.close(); }

    // Processes `frames` frames of constant left and right samples; keeps the outputs.
    void process(double left, double right, int frames = 256) {
        std::vector<double> inL(frames, left), inR(frames, right);
        // Resizing to this call's frame count leaves outL and outR holding the last block alone.
        outL.assign(frames, 0.0);
        outR.assign(frames, 0.0);
        double* inputs[] = {inL.data(), inR.data()};
        double* outputs[] = {outL.data(), outR.data()};
        deck.effect->processDoubleReplacing(inputs, outputs, frames);
    }
    double peak() const { return gui.getPeakLed()->peakLevel.load(); }
    // Processing can raise the peak but not lower it, so a test that wants the peak of one block
    // stores 0.0 first.
    void setPeak(double level) { gui.getPeakLed()->peakLevel.store(level); }
    void setArrangement(int channels) {
        VstSpeakerArrangement in{}, out{};
        in.numChannels = channels;
        out.numChannels = channels;
        deck.effect->setSpeakerArrangement(&in, &out);
    }

    // Members are built in this order and destroyed in reverse: the tick source is fixed before
    // the effect exists and released after it is gone, and gui refers into deck, so deck has to
    // come first.
    editortest::FixedTicks ticks;
    editortest::Deck deck;
    ferrox::FerroxTapedeckGUI& gui = *deck.gui;
    std::vector<double> outL, outR;
};

TEST_F(MeterFeedTest, VuPathSelectsInputOrOutputTaps) {
    deck.effect->setParameter(kVuPath, 0.5f);  // 0.5 and below: the raw input
    process(0.5, -0.25);
    // The level is the mean of the absolute values: (0.5 + 0.25) / 2 = 0.375, which a double holds
    // exactly.
    EXPECT_EQ(peak(), 0.375);
    EXPECT_GT(gui.getVuMeter()->getMeterLevel(), 0.0);

    deck.effect->setParameter(kVuPath, 1.f);
    setPeak(0.0);
    process(0.5, -0.25);
    // Works out the expected peak from the samples the host got back: the largest mean of |L| and
    // |R| over the block's frames.
    double loudest = 0.0;
    for (std::size_t i = 0; i < outL.size(); ++i)
        loudest = std::max(loudest, (std::fabs(outR[i]) + std::fabs(outL[i])) * 0.5);
    // Without this, an equal peak could not tell the output taps from the input taps, which give
    // 0.375 for the same samples.
    EXPECT_GT(loudest, 0.375);
    EXPECT_EQ(peak(), loudest);
}

TEST_F(MeterFeedTest, MonoMeteringIgnoresTheRightChannel) {
    deck.effect->setParameter(kVuPath, 0.f);
    setArrangement(1);
    process(-0.25, 0.9);
    // The mean of both channels would be 0.575; mono takes |-0.25| alone.
    EXPECT_EQ(peak(), 0.25);
    setArrangement(2);
    setPeak(0.0);
    process(-0.25, 0.9);
    EXPECT_EQ(peak(), 0.575);
}

TEST_F(MeterFeedTest, PeakLevelIsRaisedOnlyByALargerLevel) {
    deck.effect->setParameter(kVuPath, 0.f);
    setPeak(0.6);
    process(0.5, 0.5);
    EXPECT_EQ(peak(), 0.6);
    process(0.7, 0.7);
    EXPECT_EQ(peak(), 0.7);
    // NaN is larger than nothing, so it must not be stored: no later level would compare larger
    // than it, and the peak would stay stuck.
    process(std::numeric_limits<double>::quiet_NaN(), 0.0);
    EXPECT_EQ(peak(), 0.7);
}

// Run under ASan: a feed that outlived the window would reach freed controls here.
TEST_F(MeterFeedTest, NothingIsFedOrForwardedWhileClosed) {
    gui.close();
    EXPECT_FALSE(gui.meterFeed().controlsReady.load());
    EXPECT_EQ(gui.meterFeed().vuMeter, nullptr);
    EXPECT_EQ(gui.meterFeed().peakLevel, nullptr);
    // Loud enough to leave a level and a peak behind if the feed were still connected; both are
    // checked for 0.0 after the next open.
    process(1.5, -1.5);
    // The effect keeps these values while the window is closed, and the next open hands them to
    // the new meter: reference 0 as -12 dB, hold 1 as a hold bitmap.
    deck.effect->setParameter(kVuRef, 0.f);
    deck.effect->setParameter(kVuHold, 1.f);
    deck.effect->setSampleRate(96000.f);
    process(1.5, -1.5);

    ASSERT_TRUE(gui.open(nullptr));
    EXPECT_EQ(gui.getVuMeter()->getMeterLevel(), 0.0);
    EXPECT_EQ(peak(), 0.0);
    EXPECT_DOUBLE_EQ(gui.getVuMeter()->getThreshold(7), zeroVuThreshold(-12.0));
    ASSERT_NE(gui.getVuMeter()->getHoldBitmap(), nullptr);
    // The meter took the current rate at open: it follows a meter made for 96 kHz.
    ferrox::FerroxVU reference(CRect(0, 0, 190, 90), 96000.0, nullptr, ferrox::layout::kVuScaleFrames);
    deck.effect->setParameter(kVuPath, 0.f);
    process(0.5, 0.5, 64);
    // The same 64 levels go into both meters, so they agree exactly if they run at the same rate.
    // 64 samples are few enough for the rate to show, as the next test confirms against 44.1 kHz.
    for (int i = 0; i < 64; ++i) ferrox_test::addLevel(reference, 0.5);
    EXPECT_EQ(gui.getVuMeter()->getMeterLevel(), reference.getMeterLevel());
}

TEST_F(MeterFeedTest, SampleRateChangeRetunesTheOpenMeter) {
    deck.effect->setParameter(kVuPath, 0.f);
    // Gives the meter a level first, so that the 0.0 after the rate change proves a reset.
    process(0.5, 0.5, 64);
    deck.effect->setSampleRate(96000.f);
    EXPECT_EQ(gui.getVuMeter()->getMeterLevel(), 0.0) << "the history is cleared";
    process(0.5, 0.5, 64);
    ferrox::FerroxVU at96k(CRect(0, 0, 190, 90), 96000.0, nullptr, ferrox::layout::kVuScaleFrames);
    ferrox::FerroxVU at44k(CRect(0, 0, 190, 90), 44100.0, nullptr, ferrox::layout::kVuScaleFrames);
    for (int i = 0; i < 64; ++i) {
        ferrox_test::addLevel(at96k, 0.5);
        ferrox_test::addLevel(at44k, 0.5);
    }
    EXPECT_EQ(gui.getVuMeter()->getMeterLevel(), at96k.getMeterLevel());
    // Shows that the equality above depends on the rate: the same input at 44.1 kHz ends at
    // another level.
    EXPECT_NE(gui.getVuMeter()->getMeterLevel(), at44k.getMeterLevel());
}

TEST_F(MeterFeedTest, VuRefReachesTheOpenMeterByItsMapping) {
    struct Case {
        float value;
        double referenceDb;
    };
    // The steps lie at 0.25, 0.5 and 0.75, and a value on a step belongs to the range above it:
    // 0.2499 is -12 dB, 0.25 already -14 dB. Values outside 0 to 1 take the nearer end, so -1
    // gives -12 dB and 2 gives -20 dB.
    for (const Case& c : {Case{0.2499f, -12.0}, Case{0.25f, -14.0}, Case{0.4999f, -14.0}, Case{0.5f, -18.0},
                          Case{0.625f, -18.0}, Case{0.75f, -20.0}, Case{-1.f, -12.0}, Case{2.f, -20.0}}) {
        deck.effect->setParameter(kVuRef, c.value);
        EXPECT_DOUBLE_EQ(gui.getVuMeter()->getThreshold(7), zeroVuThreshold(c.referenceDb)) << c.value;
        EXPECT_EQ(ferrox::FerroxTapedeckGUI::vuReferenceDb(c.value), c.referenceDb) << c.value;
    }
    // Called directly, the mapping sends NaN to its last range; the lines below show that
    // setParameter() keeps a NaN from getting that far.
    EXPECT_EQ(ferrox::FerroxTapedeckGUI::vuReferenceDb(std::numeric_limits<float>::quiet_NaN()), -20.0);
    deck.effect->setParameter(kVuRef, 0.3f);
    deck.effect->setParameter(kVuRef, std::numeric_limits<float>::quiet_NaN());  // never stored
    EXPECT_EQ(deck.effect->getParameter(kVuRef), 0.3f);
    EXPECT_DOUBLE_EQ(gui.getVuMeter()->getThreshold(7), zeroVuThreshold(-14.0));
}

TEST_F(MeterFeedTest, VuHoldShowsTheHoldNeedleAtOnce) {
    // From the second value on, each one flips the state its predecessor left, so a change that
    // was not forwarded cannot pass unnoticed. 0.5 itself still means no hold.
    for (float value : {1.f, 0.5f, 0.51f, 0.f}) {
        deck.effect->setParameter(kVuHold, value);
        CBitmap* hold = gui.getVuMeter()->getHoldBitmap();
        ASSERT_EQ(hold != nullptr, value > 0.5f) << value;
        if (hold != nullptr) {
            EXPECT_EQ(hold->getResourceId(), 106);
        }
        gui.idle();  // the meter takes the change over at its draw
    }
}

}  // namespace
