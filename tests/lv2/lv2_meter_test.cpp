// The edition with editor's meter outputs against the VST edition's editor fed by the same audio:
// after every run the VU port holds the needle filter's output that the VST editor's meter holds
// (to float precision, and the needle on the same frame), and the peak port shows every block's peak
// that the VST editor's LED would see, held for at least one 40 ms window and gone after two.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>

#include "controls/ferrox_peak_led.h"
#include "controls/ferrox_vu.h"
#include "lv2/control_ports.h"
#include "tests/editor/editor_test_support.h"
#include "tests/lv2/lilv_host.h"

namespace {

constexpr double kRate = 48000.0;
constexpr std::uint32_t kBlock = 480;       // 10 ms
constexpr std::uint32_t kWindowBlocks = 4;  // the 40 ms peak window
constexpr std::uint32_t kBlocks = 300;

// A tone whose level steps up and down, with a loud over in the middle and silence at the end.
float programme(std::uint32_t frame, int channel) {
    const double t = static_cast<double>(frame) / kRate;
    double level = 0.05 + 0.3 * std::fmod(t * 1.7, 1.0);
    if (frame >= 120 * kBlock && frame < 121 * kBlock) level = 1.8;
    if (frame >= 200 * kBlock) level = 0.0;
    return static_cast<float>(level * std::sin(t * (channel == 0 ? 2764.6 : 1911.3)));
}

void compareMeters(float vuPath) {
    editortest::Deck deck;
    deck.effect->setSampleRate(static_cast<float>(kRate));
    deck.effect->setParameter(12, vuPath);
    deck.effect->setParameter(14, 0.0f);  // hiss off: the two generators start from different clocks
    ASSERT_TRUE(deck.gui->open(nullptr));
    ferrox::FerroxVU* vu = deck.gui->getVuMeter();
    ferrox::FerroxPeakLed* led = deck.gui->getPeakLed();

    lv2test::Instance lv2(ferrox::lv2::portsOf(ferrox::kEditionWithEditor).uri, kRate);
    ASSERT_TRUE(lv2.valid());
    lv2.value("vu_path") = vuPath;
    lv2.value("hiss_on") = 0.0f;

    std::vector<float> inL(kBlock), inR(kBlock), outL(kBlock), outR(kBlock), vstL(kBlock), vstR(kBlock);
    std::deque<double> recentPeaks;  // the VST LED's peak of each of the last blocks, newest last
    for (std::uint32_t b = 0; b < kBlocks; ++b) {
        for (std::uint32_t i = 0; i < kBlock; ++i) {
            inL[i] = programme(b * kBlock + i, 0);
            inR[i] = programme(b * kBlock + i, 1);
        }
        led->peakLevel.store(0.0);  // what the LED's redraw does between blocks
        float* in[2] = {inL.data(), inR.data()};
        float* out[2] = {vstL.data(), vstR.data()};
        deck.effect->processReplacing(in, out, static_cast<VstInt32>(kBlock));
        lv2.run(inL.data(), inR.data(), outL.data(), outR.data(), kBlock);

        const double level = vu->getMeterLevel();
        const float port = lv2.value("vu_level");
        ASSERT_EQ(port, static_cast<float>(level)) << "block " << b;
        EXPECT_EQ(vu->frameForScaledLevel(static_cast<double>(port) * ferrox::FerroxVU::kNeedleScale),
                  vu->needleFrame())
            << "block " << b;

        recentPeaks.push_back(led->peakLevel.load());
        if (recentPeaks.size() > 2 * kWindowBlocks) recentPeaks.pop_front();
        const float peak = lv2.value("peak_level");
        EXPECT_GE(peak, static_cast<float>(recentPeaks.back())) << "block " << b;
        const std::size_t held = std::min<std::size_t>(recentPeaks.size(), kWindowBlocks);
        EXPECT_GE(peak, static_cast<float>(*std::max_element(recentPeaks.end() - static_cast<long>(held),
                                                             recentPeaks.end())))
            << "block " << b;
        EXPECT_LE(peak, static_cast<float>(*std::max_element(recentPeaks.begin(), recentPeaks.end())))
            << "block " << b;
    }
    // Long after the silence began only the filters' decaying tails are left.
    EXPECT_LT(lv2.value("peak_level"), 1e-6f);
}

TEST(MeterOutputs, FollowTheVstEditorsMetersOnTheOutput) { compareMeters(1.0f); }
TEST(MeterOutputs, FollowTheVstEditorsMetersOnTheInput) { compareMeters(0.0f); }

}  // namespace
