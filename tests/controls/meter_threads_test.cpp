// The meters used from three threads at once, as a host does: the audio thread feeds them, the
// user-interface thread redraws them, a parameter thread changes the reference, the sample rate and
// the hold display. Run under TSan this shows that every shared value is an atomic word; under ASan
// that the hold bitmaps exchanged across threads are neither leaked nor freed while drawn.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "controls/ferrox_peak_led.h"
#include "controls/ferrox_vu.h"
#include "dsp/meter_feed.h"
#include "platform/gui/cframe.h"
#include "tests/controls/control_test_support.h"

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
        test::FakeEditor editor(log);
        CFrame frame(CRect(0, 0, 8, 4), nullptr, &editor);
        auto* vu = new FerroxVU(CRect(0, 0, 4, 2), 44100.0, needle, frames);
        auto* led = new FerroxPeakLed(CRect(4, 0, 6, 2), ledStrip);
        frame.addView(vu);
        frame.addView(led);

        // What the audio thread sees of the editor: the narrow meter interface and the LED's peak.
        MeterFeed feed;
        feed.vuMeter = vu;
        feed.peakLevel = &led->peakLevel;

        std::atomic<bool> stop{false};
        std::thread audio([&] {
            for (int n = 0; n < 200000; ++n) {
                const double level = (n % 100) * 0.02;  // up to 1.98, over full scale
                feed.vuMeter->addSample(level);
                if (level > feed.peakLevel->load(std::memory_order_relaxed))
                    feed.peakLevel->store(level, std::memory_order_relaxed);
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
        int redraws = 0;
        while (!stop.load()) {
            frame.idle();
            ++redraws;
        }
        audio.join();
        parameters.join();
        EXPECT_GT(redraws, 0);

        // Settled afterwards: a steady over pins the needle and lights the LED.
        vu->setReferenceDb(-18.0);
        for (int n = 0; n < 44100 * 3; ++n) vu->addSample(1.5);
        led->peakLevel.store(1.5);
        frame.idle();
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

}  // namespace
}  // namespace ferrox
