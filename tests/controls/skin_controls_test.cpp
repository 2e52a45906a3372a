// The controls with the committed skin images, found through the resource lookup: each shows the
// film-strip frame its state calls for, pixel for pixel.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controls/ferrox_knob.h"
#include "controls/ferrox_knob_p.h"
#include "controls/ferrox_peak_led.h"
#include "controls/ferrox_vu.h"
#include "platform/gui/cbitmap.h"
#include "platform/gui/cdrawcontext.h"
#include "tests/controls/control_test_support.h"
#include "tests/lib/meter_input.h"

namespace ferrox {
namespace {

using namespace VSTGUI;

// Draws the control over transparent black at the origin: "over" onto nothing leaves the strip's own
// premultiplied pixels, so the result must equal frame k of the strip exactly.
bool showsFrame(CView& view, const CBitmap& strip, int k) {
    // The view's own size sets both the canvas and the stride between frames, so it must equal one
    // frame of the strip, and the view must sit at the origin.
    const int w = view.getWidth(), h = view.getHeight();
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w * h), 0u);
    CDrawContext context(pixels.data(), w, h);
    view.draw(&context);
    // Frames are stacked top to bottom, so frame k starts k * w * h pixels in: frame 1 of a 28 x
    // 28 strip starts at pixel 784. Nothing checks k here; the caller keeps it below the strip's
    // frame count.
    const std::uint32_t* frame =
        strip.getPixels() + static_cast<std::size_t>(k) * static_cast<std::size_t>(w * h);
    return std::equal(pixels.begin(), pixels.end(), frame);
}

struct StripCase {
    long id;
    int width;
    int frameHeight;
    int frames;
};

// The caller owns the returned reference and must forget() it. A size mismatch is recorded but the
// strip is still returned, as ASSERT_ macros cannot be used in a function that returns a value;
// callers assert isLoaded() themselves before comparing pixels.
CBitmap* loadStrip(const StripCase& c) {
    auto* strip = new CBitmap(c.id);
    EXPECT_EQ(strip->getWidth(), c.width) << c.id;
    EXPECT_EQ(strip->getHeight(), c.frameHeight * c.frames) << c.id;
    return strip;
}

TEST(SkinControls, KnobsShowTheFrameOfTheirValue) {
    const StripCase large{102, 80, 80, 97}, small{103, 60, 60, 97};
    std::unique_ptr<CBitmap, test::ForgetView> largeStrip(loadStrip(large)), smallStrip(loadStrip(small));
    ASSERT_TRUE(largeStrip->isLoaded() && smallStrip->isLoaded());
    std::unique_ptr<CAnimKnob, test::ForgetView> knobs[] = {
        std::unique_ptr<CAnimKnob, test::ForgetView>(
            new FerroxKnobP(CRect(0, 0, 80, 80), nullptr, 0, 97, 80, largeStrip.get())),
        std::unique_ptr<CAnimKnob, test::ForgetView>(
            new FerroxKnob(CRect(0, 0, 60, 60), nullptr, 3, 97, 60, smallStrip.get())),
    };
    const CBitmap* strips[] = {largeStrip.get(), smallStrip.get()};
    struct Case {
        float value;
        int frame;
    };
    // With 97 frames the last index is 96, so 0.5 falls on frame 48. The value below the range
    // comes after 1, so its frame 0 cannot be left over from the first case.
    for (const Case c : {Case{0.f, 0}, Case{0.5f, 48}, Case{1.f, 96}, Case{-0.2f, 0}}) {
        for (int i = 0; i < 2; ++i) {
            knobs[i]->setValue(c.value);
            EXPECT_TRUE(showsFrame(*knobs[i], *strips[i], c.frame)) << "knob " << i << " at " << c.value;
        }
    }
    EXPECT_FALSE(showsFrame(*knobs[0], *strips[0], 95));  // neighbouring frames differ
}

TEST(SkinControls, MeterAndLedShowTheirFrames) {
    test::ManualClock clock(1000);
    std::unique_ptr<CBitmap, test::ForgetView> needle(loadStrip({105, 190, 90, 130})),
        hold(loadStrip({106, 190, 90, 130})), led(loadStrip({107, 28, 28, 2}));
    ASSERT_TRUE(needle->isLoaded() && hold->isLoaded() && led->isLoaded());

    const FerroxVU::ScaleFrames frames{4, 21, 32, 42, 56, 65, 74, 84, 97, 109, 123, 129};
    std::unique_ptr<FerroxVU, test::ForgetView> vu(
        new FerroxVU(CRect(0, 0, 190, 90), 44100.0, needle.get(), frames));
    // The level only rises in this test, so the hold needle stays level with the live one and is
    // not drawn; the picture must match the needle strip alone.
    vu->setHoldBitmap(hold.get());
    EXPECT_TRUE(showsFrame(*vu, *needle, 0));
    // One second of samples, well past the needle's 300 ms rise.
    for (int n = 0; n < 44100; ++n) ferrox_test::addLevel(*vu, 1.0);  // far above +3.5 VU at -18 dB
    EXPECT_TRUE(showsFrame(*vu, *needle, 129));
    // Shows that the match above is not due to the end frames looking alike.
    EXPECT_FALSE(showsFrame(*vu, *needle, 0));

    std::unique_ptr<FerroxPeakLed, test::ForgetView> peak(new FerroxPeakLed(CRect(0, 0, 28, 28), led.get()));
    EXPECT_TRUE(showsFrame(*peak, *led, 0));
    // Stored directly, as the audio side would; the next draw picks it up without an idle call.
    peak->peakLevel.store(1.5);
    EXPECT_TRUE(showsFrame(*peak, *led, 1));
}

}  // namespace
}  // namespace ferrox
