// The meters used from three threads at once, as a host does: the audio thread feeds them, the
// user-interface thread redraws them, a parameter thread changes the reference, the sample rate and
// the hold display. Run under TSan this shows that every shared value is an atomic word; under ASan
// that the hold bitmaps exchanged across threads are neither leaked nor freed while drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

#include "controls/ferrox_peak_led.h"
#include "controls/ferrox_vu.h"
#include "dsp/meter/meter_feed.h"
#include "dsp/meter/meter_step.h"
#include "platform/gui/cframe.h"
#include "tests/controls/control_test_support.h"
#include "tests/lib/meter_input.h"

namespace ferrox {
namespace {

using namespace VSTGUI;

TEST(MeterThreads, FeedDrawAndSettingsAtOnce) {
    const FerroxVU::ScaleFrames frames{4, 21, 32, 42, 56, 65, 74, 84, 97, 109, 123, 129};
    CBitmap* needle = test::makeNumberedStrip(4, 2, 130, 0, 0);
    CBitmap* hold = test::makeNumberedStrip(4, 2, 130, 1, 8);
    CBitmap* ledStrip = new CBitmap(2, 4);
    {
        test::EventLog log;
        guitest::LoggingEditor editor(log);
        CFrame frame(CRect(0, 0, 8, 4), nullptr, &editor);
        auto* vu = new FerroxVU(CRect(0, 0, 4, 2), 44100.0, needle, frames);
        auto* led = new FerroxPeakLed(CRect(4, 0, 6, 2), ledStrip);
        frame.addView(vu);
        frame.addView(led);

        // What the audio thread sees of the editor: the narrow meter interface and the LED's peak.
        MeterFeed feed;
        feed.vuMeter = vu;
        feed.peakLevel = &led->peakLevel;

        // The feed runs until the user-interface thread has redrawn during it a few times.
        std::atomic<bool> stop{false};
        std::atomic<int> redraws{0};
        std::thread audio([&] {
            // Levels up to 1.98 (over full scale), in runs of 1 to 32 frames, alternately handed over
            // frame by frame and a run at a time.
            double taps[2 * meterBatchFrames];
            for (int n = 0; n < 200000 || redraws.load() < 20;) {
                const int run = 1 + n % meterBatchFrames;
                for (int i = 0; i < run; ++i, ++n) taps[2 * i] = taps[2 * i + 1] = (n % 100) * 0.02;
                if (run % 2 == 0) {
                    meterSteps(feed, taps, run);
                } else {
                    for (int i = 0; i < run; ++i) meterSteps(feed, taps + 2 * i, 1);
                }
            }
            stop.store(true);
        });
        std::thread parameters([&] {
            for (int n = 0; !stop.load(); ++n) {
                vu->setReferenceDb(n % 2 == 0 ? -12.0 : -20.0);
                vu->setHoldBitmap(n % 3 == 0 ? nullptr : hold);
                if (n % 50 == 0) vu->setVuSampleRate(n % 100 == 0 ? 48000.0 : 44100.0);
            }
        });
        while (!stop.load()) {
            frame.idle();
            redraws.fetch_add(1);
        }
        audio.join();
        parameters.join();

        // Settled afterwards: a steady over pins the needle and lights the LED. A sample-rate change
        // that cleared the history in the middle of a step must not have left the filter swinging.
        vu->setReferenceDb(-18.0);
        for (int n = 0; n < 44100 * 3; ++n) ferrox_test::addLevel(*vu, 1.5);
        led->peakLevel.store(1.5);
        frame.idle();
        EXPECT_NEAR(vu->getMeterLevel(), 1.5, 1e-6);
        EXPECT_EQ(vu->needleFrame(), 129u);
        EXPECT_TRUE(led->isLit());
    }
    // The frame released the meters, and they every bitmap they held.
    EXPECT_EQ(needle->getNbReference(), 1);
    EXPECT_EQ(hold->getNbReference(), 1);
    EXPECT_EQ(ledStrip->getNbReference(), 1);
    needle->forget();
    hold->forget();
    ledStrip->forget();
}

// The ballistics filter is nearly a double integrator: a clear that lands between the words of a
// step (some history words cleared, some not) makes it swing thousands of times wider than its input
// for seconds. The audio thread feeds a steady full-scale level while another thread changes the
// sample rate; from a cleared or a settled filter the output never leaves 0..1.0125 (the overshoot).
TEST(MeterThreads, SampleRateChangesDuringTheFeedLeaveNoSwing) {
    using ForgetVu = std::unique_ptr<FerroxVU, test::ForgetView>;
    const FerroxVU::ScaleFrames frames{4, 21, 32, 42, 56, 65, 74, 84, 97, 109, 123, 129};
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        ForgetVu vu(new FerroxVU(CRect(0, 0, 4, 2), 44100.0, nullptr, frames));
        std::atomic<bool> stop{false};
        double widest = 0.0;
        std::thread audio([&] {
            const double run[8] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
            for (int n = 0; !stop.load(std::memory_order_relaxed); ++n) {
                if (n % 2 == 0) {
                    ferrox_test::addLevel(*vu, 1.0);
                } else {
                    vu->addSamples(run, 8);
                }
                widest = std::max(widest, std::fabs(vu->getMeterLevel()));
            }
        });
        std::thread parameters([&] {
            for (int n = 0; n < 500; ++n) vu->setVuSampleRate(n % 2 == 0 ? 48000.0 : 44100.0);
        });
        parameters.join();
        stop.store(true);
        audio.join();
        EXPECT_LT(widest, 1.02);

        for (int n = 0; n < 44100 * 3; ++n) ferrox_test::addLevel(*vu, 1.5);
        EXPECT_NEAR(vu->getMeterLevel(), 1.5, 1e-6);
    }
}

}  // namespace
}  // namespace ferrox
