// The VU meter: ballistics, scale, needle and hold needle as drawn into a small context.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "controls/ferrox_vu.h"
#include "platform/gui/cdrawcontext.h"
#include "tests/controls/control_test_support.h"
#include "tests/lib/meter_input.h"

namespace ferrox {
namespace {

using namespace VSTGUI;
using test::ForgetView;

const FerroxVU::ScaleFrames kEditorFrames{4, 21, 32, 42, 56, 65, 74, 84, 97, 109, 123, 129};
constexpr int kFrames = 130;
constexpr int kNeedleShift = 0;  // needle frames are numbered in the blue byte of pixel (0, 0)
constexpr int kHoldShift = 8;    // hold frames in the green byte of pixel (1, 0)
constexpr double kRate = 44100.0;
const double kPi = std::acos(-1.0);

using VuPtr = std::unique_ptr<FerroxVU, ForgetView>;

// A 2 x 2 meter whose strips tell which frame was drawn.
class VuTest : public ::testing::Test {
  protected:
    VuTest()
        : needle(test::makeNumberedStrip(2, 2, kFrames, 0, kNeedleShift)),
          hold(test::makeNumberedStrip(2, 2, kFrames, 1, kHoldShift)) {}
    ~VuTest() override {
        needle->forget();
        hold->forget();
    }

    VuPtr makeMeter(double rate = kRate) const {
        return VuPtr(new FerroxVU(CRect(0, 0, 2, 2), rate, needle, kEditorFrames));
    }

    struct Drawn {
        int needle;
        int hold;  // -1: not drawn
    };
    static Drawn drawOnce(FerroxVU& vu) {
        std::uint32_t pixels[4] = {};
        CDrawContext context(pixels, 2, 2);
        vu.draw(&context);
        return {test::frameFromPixel(pixels[0], kNeedleShift), test::frameFromPixel(pixels[1], kHoldShift)};
    }
    static void feed(FerroxVU& vu, double level, double seconds, double rate = kRate) {
        const auto n = static_cast<long>(seconds * rate);
        for (long i = 0; i < n; ++i) ferrox_test::addLevel(vu, level);
    }
    // A steady level whose scaled value lies in the middle of needle frame f.
    static double levelForFrame(const FerroxVU& vu, int f) {
        const double target = f + 0.5;
        for (int i = 1; i < FerroxVU::kScalePointCount; ++i) {
            const double lo = vu.getScaleFrame(i - 1), hi = vu.getScaleFrame(i);
            if (target < hi) {
                const double v = vu.getThreshold(i - 1) +
                                 (target - lo) / (hi - lo) * (vu.getThreshold(i) - vu.getThreshold(i - 1));
                return v / FerroxVU::kNeedleScale;
            }
        }
        return 1e9;
    }
    static void settleAtFrame(FerroxVU& vu, int f) {
        feed(vu, levelForFrame(vu, f), 4.0);
        ASSERT_EQ(static_cast<int>(vu.needleFrame()), f);
    }

    CBitmap* needle;
    CBitmap* hold;
};

TEST_F(VuTest, SilenceRestsAtFrameZero) {
    VuPtr vu = makeMeter();
    EXPECT_EQ(drawOnce(*vu).needle, 0);
    feed(*vu, 0.0, 1.0);
    EXPECT_EQ(drawOnce(*vu).needle, 0);
    feed(*vu, 0.7, 0.5);
    EXPECT_GT(drawOnce(*vu).needle, 0);
    vu->setVuSampleRate(48000.0);  // clears the history
    EXPECT_EQ(drawOnce(*vu).needle, 0);
}

TEST_F(VuTest, SineAtTheReferenceSettlesOnZeroVu) {
    for (double reference : {-12.0, -14.0, -18.0, -20.0}) {
        SCOPED_TRACE(reference);
        VuPtr vu = makeMeter();
        vu->setReferenceDb(reference);
        const double peak = std::pow(10.0, reference / 20.0);
        // Both channels carry the sine, so the fed level is the rectified sine itself.
        const long settled = static_cast<long>(2.0 * kRate), end = static_cast<long>(2.5 * kRate);
        for (long n = 0; n < end; ++n) {
            ferrox_test::addLevel(
                *vu, std::fabs(peak * std::sin(2.0 * kPi * 1000.0 * static_cast<double>(n) / kRate)));
            if (n >= settled && n % 441 == 0) {
                ASSERT_EQ(vu->needleFrame(), 84u) << "sample " << n;
            }
        }
        EXPECT_EQ(drawOnce(*vu).needle, 84);
    }
}

TEST_F(VuTest, StepResponseReaches99PercentAt300MsAndOvershootsByAboutOnePointTwoFivePercent) {
    VuPtr vu = makeMeter();
    const double level = 0.5;
    double before = 0.0, at300 = 0.0, peak = 0.0;
    for (long n = 1; n <= static_cast<long>(2.0 * kRate); ++n) {
        ferrox_test::addLevel(*vu, level);
        const double y = vu->getMeterLevel();
        if (n == 13220) before = y;  // 299.8 ms
        if (n == 13230) at300 = y;   // 300 ms
        peak = std::max(peak, y);
    }
    EXPECT_LT(before, 0.99 * level);
    EXPECT_GE(at300, 0.99 * level);
    EXPECT_NEAR(peak / level - 1.0, 0.0125, 0.0002);
    EXPECT_NEAR(vu->getMeterLevel(), level, 1e-6);
}

TEST_F(VuTest, ScaleMarksAndTheIntervalsBetweenThem) {
    VuPtr vu = makeMeter();
    for (double reference : {-12.0, -14.0, -18.0, -20.0}) {
        SCOPED_TRACE(reference);
        vu->setReferenceDb(reference);
        for (int i = 0; i < FerroxVU::kScalePointCount; ++i) {
            const double t = vu->getThreshold(i);
            EXPECT_EQ(vu->frameForScaledLevel(t), kEditorFrames[i]) << "mark " << i;
            // 45 % of the way up from the mark below (never a whole frame, so rounding cannot decide).
            const double below = i == 0 ? 0.0 : vu->getThreshold(i - 1);
            const double lowFrame = i == 0 ? 0.0 : kEditorFrames[i - 1];
            EXPECT_EQ(vu->frameForScaledLevel(below + 0.45 * (t - below)),
                      static_cast<std::uint32_t>(lowFrame + 0.45 * (kEditorFrames[i] - lowFrame)))
                << "below mark " << i;
        }
        EXPECT_NEAR(vu->getThreshold(7), std::pow(10.0, (reference - 5.0 / 6.0) / 20.0), 1e-12);
        const double top = vu->getThreshold(11);
        for (double v : {top, top * 1.0000001, 2 * top, 1e300, std::numeric_limits<double>::infinity()})
            EXPECT_EQ(vu->frameForScaledLevel(v), 129u) << v;
        for (double v : {0.0, -0.5, -std::numeric_limits<double>::infinity()})
            EXPECT_EQ(vu->frameForScaledLevel(v), 0u) << v;
    }
}

TEST_F(VuTest, RingingBelowZeroAfterADropShowsFrameZero) {
    VuPtr vu = makeMeter();
    feed(*vu, 1.0, 2.0);
    EXPECT_EQ(drawOnce(*vu).needle, 129);
    bool wentNegative = false;
    for (long n = 0; n < static_cast<long>(kRate) && !wentNegative; ++n) {
        ferrox_test::addLevel(*vu, 0.0);
        wentNegative = vu->getMeterLevel() < 0.0;
    }
    ASSERT_TRUE(wentNegative);
    EXPECT_EQ(drawOnce(*vu).needle, 0);
}

// A non-finite level is dropped from the history once the call that brought it ends: the needle
// shows it at most until then and follows the next levels as a fresh meter does.
TEST_F(VuTest, NonFiniteLevelIsClearedAfterItsCall) {
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), inf, -inf}) {
        SCOPED_TRACE(bad);
        VuPtr vu = makeMeter(), fresh = makeMeter();
        feed(*vu, 0.1, 0.2);
        ferrox_test::addLevel(*vu, bad);
        EXPECT_EQ(vu->getMeterLevel(), 0.0);
        EXPECT_EQ(drawOnce(*vu).needle, 0);
        const double levels[] = {0.3, bad, 0.4};
        vu->addSamples(levels, 3);
        EXPECT_EQ(vu->getMeterLevel(), 0.0);
        feed(*vu, 0.5, 0.1);
        feed(*fresh, 0.5, 0.1);
        EXPECT_EQ(vu->getMeterLevel(), fresh->getMeterLevel());
        EXPECT_GT(drawOnce(*vu).needle, 0);
    }
}

TEST_F(VuTest, ReferenceChangeMovesTheNeedleButNotTheFilter) {
    VuPtr changed = makeMeter();
    VuPtr untouched = makeMeter();
    for (FerroxVU* vu : {changed.get(), untouched.get()}) feed(*vu, 0.08, 1.5);
    const int at18 = drawOnce(*changed).needle;
    changed->setReferenceDb(-12.0);  // 0 VU needs a 6 dB higher level: the needle falls
    const int at12 = drawOnce(*changed).needle;
    changed->setReferenceDb(-20.0);
    const int at20 = drawOnce(*changed).needle;
    EXPECT_LT(at12, at18);
    EXPECT_GT(at20, at18);
    // The histories are untouched: both meters keep producing the same bits.
    for (int n = 0; n < 1000; ++n) {
        const double level = 0.05 * (n % 7);
        ferrox_test::addLevel(*changed, level);
        ferrox_test::addLevel(*untouched, level);
        const double a = changed->getMeterLevel(), b = untouched->getMeterLevel();
        ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "sample " << n;
    }
    changed->setReferenceDb(-18.0);
    EXPECT_EQ(drawOnce(*changed).needle, drawOnce(*untouched).needle);
}

TEST_F(VuTest, HoldNeedleStaysForOneSecondWhenTwoOrMoreFramesAboveTheLiveNeedle) {
    // Starts just before the 32-bit tick counter wraps, so the hold time spans the wrap.
    test::ManualClock clock(0xFFFFFE00u);
    const std::uint32_t t0 = 0xFFFFFE00u;
    VuPtr vu = makeMeter();
    vu->setHoldBitmap(hold);
    struct Step {
        std::uint32_t ms;  // after t0
        int liveFrame;
        int drawnHold;  // -1: not drawn
    };
    const Step steps[] = {
        {0, 100, -1},                      // the hold needle takes the live frame and is hidden under it
        {10, 99, -1},                      // one frame above: not drawn
        {20, 98, 100},                     // two frames above: drawn
        {999, 98, 100},                    // still within its second
        {1000, 98, -1},                    // dropped to the live needle
        {1010, 98, -1},  {1020, 105, -1},  // raised again
        {1500, 50, 105}, {2019, 50, 105}, {2020, 50, -1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.ms);
        settleAtFrame(*vu, s.liveFrame);
        clock.set(t0 + s.ms);
        const Drawn drawn = drawOnce(*vu);
        EXPECT_EQ(drawn.needle, s.liveFrame);
        EXPECT_EQ(drawn.hold, s.drawnHold);
    }
}

TEST_F(VuTest, HoldBookkeepingRunsWithTheHoldDisplayOff) {
    test::ManualClock clock(5000);
    VuPtr vu = makeMeter();
    EXPECT_EQ(vu->getHoldBitmap(), nullptr);
    settleAtFrame(*vu, 100);
    drawOnce(*vu);
    settleAtFrame(*vu, 90);
    clock.set(5100);
    EXPECT_EQ(drawOnce(*vu).hold, -1);  // no hold bitmap: only the live needle
    vu->setHoldBitmap(hold);
    clock.set(5200);
    const Drawn on = drawOnce(*vu);
    EXPECT_EQ(on.needle, 90);
    EXPECT_EQ(on.hold, 100);  // the held position shows at once
    vu->setHoldBitmap(nullptr);
    clock.set(5300);
    EXPECT_EQ(drawOnce(*vu).hold, -1);
}

TEST_F(VuTest, BitmapsAreHeldWhileUsedAndReleasedWithTheMeter) {
    CBitmap* other = test::makeNumberedStrip(2, 2, kFrames, 1, kHoldShift);
    {
        VuPtr vu = makeMeter();
        EXPECT_EQ(needle->getNbReference(), 2);
        vu->setHoldBitmap(hold);
        EXPECT_EQ(vu->getHoldBitmap(), hold);
        EXPECT_EQ(hold->getNbReference(), 2);
        drawOnce(*vu);
        vu->setHoldBitmap(other);  // hold is released by the next draw
        EXPECT_EQ(vu->getHoldBitmap(), other);
        drawOnce(*vu);
        EXPECT_EQ(hold->getNbReference(), 1);
        EXPECT_EQ(other->getNbReference(), 2);
        vu->setHoldBitmap(other);  // the same again
        drawOnce(*vu);
        EXPECT_EQ(other->getNbReference(), 2);
        vu->setHoldBitmap(hold);
        vu->setHoldBitmap(nullptr);  // a request no draw took is released at once
        EXPECT_EQ(vu->getHoldBitmap(), nullptr);
        EXPECT_EQ(hold->getNbReference(), 1);
    }
    EXPECT_EQ(needle->getNbReference(), 1);
    EXPECT_EQ(hold->getNbReference(), 1);
    EXPECT_EQ(other->getNbReference(), 1);
    other->forget();
}

TEST_F(VuTest, NoNeedleBitmapDrawsNothingAndTheMeterStaysDirty) {
    VuPtr bare(new FerroxVU(CRect(0, 0, 2, 2), kRate, nullptr, kEditorFrames));
    bare->setHoldBitmap(hold);
    EXPECT_EQ(drawOnce(*bare).needle, -1);
    EXPECT_EQ(drawOnce(*bare).hold, -1);

    VuPtr vu = makeMeter();
    drawOnce(*vu);
    EXPECT_TRUE(vu->isDirty());  // never takes a value: redrawn at every idle
    vu->setDirty(false);
    EXPECT_TRUE(vu->isDirty());
}

TEST(VuTypes, AnswersItsOwnNameAndItsBases) {
    FerroxVU vu(CRect(0, 0, 2, 2), kRate, nullptr, kEditorFrames);
    for (const char* name : {"FerroxVU", "CControl", "CView"}) EXPECT_TRUE(vu.isTypeOf(name)) << name;
    for (const char* name : {"FerroxPeakLed", "CKnob", ""}) EXPECT_FALSE(vu.isTypeOf(name)) << name;
    EXPECT_EQ(vu.getHoldTimeMs(), 1000u);
    EXPECT_EQ(vu.getTag(), 0);
    EXPECT_EQ(vu.getListener(), nullptr);
}

}  // namespace
}  // namespace ferrox
