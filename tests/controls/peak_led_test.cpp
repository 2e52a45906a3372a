// The peak LED: what lights it, how long it stays lit, and that idle redraws alone darken it.
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "controls/ferrox_peak_led.h"
#include "controls/ferrox_vu.h"
#include "platform/gui/cdrawcontext.h"
#include "platform/gui/cframe.h"
#include "tests/controls/control_test_support.h"

namespace ferrox {
namespace {

using namespace VSTGUI;

// Feeds the LED a peak level by hand and reads the outcome from one pixel of what it draws. Each
// step stores into peakLevel, sets a manual clock where time matters, then redraws, either
// directly through drawOnce or through a frame's idle. The order matters, because the redraw
// consumes the stored peak and measures the lit time from the clock. The two strip colours differ
// from each other and from the zeroed buffer, so dark, lit and not drawn can be told apart.
constexpr std::uint32_t kDark = 0xff000010u;
constexpr std::uint32_t kLit = 0xff00f000u;

// A two-frame 2 x 2 strip, dark on top, lit below.
CBitmap* makeLedStrip() {
    auto* strip = new CBitmap(2, 4);
    for (int i = 0; i < 4; ++i) strip->getPixels()[i] = kDark;
    for (int i = 4; i < 8; ++i) strip->getPixels()[i] = kLit;
    return strip;
}

using LedPtr = std::unique_ptr<FerroxPeakLed, test::ForgetView>;

// The fixture keeps its own reference to the strip until its destructor. LEDs made in a test body
// are gone by then, since locals end before the fixture does.
class PeakLedTest : public ::testing::Test {
  protected:
    PeakLedTest() : strip(makeLedStrip()) {}
    ~PeakLedTest() override { strip->forget(); }

    LedPtr makeLed() const { return LedPtr(new FerroxPeakLed(CRect(0, 0, 2, 2), strip)); }
    static std::uint32_t drawOnce(FerroxPeakLed& led) {
        std::uint32_t pixels[4] = {};
        CDrawContext context(pixels, 2, 2);
        led.draw(&context);
        return pixels[0];
    }

    CBitmap* strip;
};

TEST_F(PeakLedTest, OnlyLevelsAboveFullScaleLightIt) {
    struct Case {
        double peak;
        bool lights;
    };
    // The limit is exclusive: exactly 1.0 stays dark and 1.0000001 lights. Infinity counts as an
    // over, NaN does not.
    const Case cases[] = {{0.0, false},
                          {0.5, false},
                          {1.0, false},
                          {1.0000001, true},
                          {4.0, true},
                          {std::numeric_limits<double>::infinity(), true},
                          {std::numeric_limits<double>::quiet_NaN(), false}};
    test::ManualClock clock(1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.peak);
        // A fresh LED for each case, because the clock stands still: one lit by the infinity case
        // would still be lit when NaN is tried.
        LedPtr led = makeLed();
        led->peakLevel.store(c.peak);
        EXPECT_EQ(drawOnce(*led), c.lights ? kLit : kDark);
        EXPECT_EQ(led->isLit(), c.lights);
        EXPECT_EQ(led->peakLevel.load(), 0.0);  // each redraw judges the time since the previous one
    }
}

TEST_F(PeakLedTest, StaysLitFor300MsFromTheLastRedrawThatSawAnOver) {
    // The second start lets the counter wrap past 2^32 during the lit time.
    for (std::uint32_t start : {1000u, 0xFFFFFF00u}) {
        SCOPED_TRACE(start);
        test::ManualClock clock(start);
        LedPtr led = makeLed();
        struct Step {
            std::uint32_t ms;  // after start
            double peak;       // stored before the redraw
            bool lit;
        };
        // The over at 200 keeps it lit through 499 and dark from 500, which is 200 + 300. The
        // redraw at 100 saw no over and so extends nothing. Likewise 530 gives 829 lit and 830
        // dark.
        const Step steps[] = {
            {0, 1.5, true},   {100, 0.0, true},  {200, 2.0, true},  // an over refreshes the lit time
            {499, 0.0, true}, {500, 0.0, false}, {520, 0.0, false},
            {530, 1.1, true}, {829, 0.9, true},  {830, 0.0, false},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.ms);
            // Unsigned addition wraps: from 0xFFFFFF00 the step at 499 sets the clock to 243, yet
            // the difference to the over at 200 is still 299.
            clock.set(start + s.ms);
            led->peakLevel.store(s.peak);
            EXPECT_EQ(drawOnce(*led), s.lit ? kLit : kDark);
        }
    }
}

TEST_F(PeakLedTest, IdleRedrawsDarkenItWithoutAudio) {
    test::ManualClock clock(7000);
    test::EventLog log;
    guitest::LoggingEditor editor(log);
    CFrame frame(CRect(0, 0, 10, 10), nullptr, &editor);
    // The frame takes over this reference and releases the LED with itself, so there is no forget
    // here.
    auto* led = new FerroxPeakLed(CRect(4, 4, 6, 6), strip);
    frame.addView(led);
    // Row 4, column 4 of the 10-pixel-wide frame, the LED's top left pixel.
    const auto shown = [&frame] { return frame.getPixels()[4 * 10 + 4]; };

    led->peakLevel.store(1.25);
    frame.idle();
    EXPECT_EQ(shown(), kLit);
    clock.set(7299);
    EXPECT_TRUE(led->isDirty());  // never takes a value, so every idle redraws it
    frame.idle();
    EXPECT_EQ(shown(), kLit);
    clock.set(7300);
    frame.idle();
    EXPECT_EQ(shown(), kDark);
}

TEST_F(PeakLedTest, NoBitmapDrawsNothing) {
    test::ManualClock clock(1000);
    FerroxPeakLed led(CRect(0, 0, 2, 2), nullptr);
    led.peakLevel.store(2.0);
    // Zero is the buffer's initial value, so nothing was painted, and the LED does not count as
    // lit despite the stored over.
    EXPECT_EQ(drawOnce(led), 0u);
    EXPECT_FALSE(led.isLit());
}

TEST(PeakLedTypes, AnswersItsOwnNameAndItsBases) {
    FerroxPeakLed led(CRect(0, 0, 2, 2), nullptr);
    for (const char* name : {"FerroxPeakLed", "CControl", "CView"}) EXPECT_TRUE(led.isTypeOf(name)) << name;
    for (const char* name : {"FerroxVU", "CKnob", ""}) EXPECT_FALSE(led.isTypeOf(name)) << name;
    EXPECT_EQ(led.getOnTimeMs(), 300u);
    EXPECT_EQ(led.getTag(), 0);
}

}  // namespace
}  // namespace ferrox
