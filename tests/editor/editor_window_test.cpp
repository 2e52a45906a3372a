// The editor's window, headless: its size before any open, the views and the values they show at
// open, the rendered panel against the committed golden image, and the open/close life cycle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "controls/ferrox_knob.h"
#include "controls/ferrox_knob_p.h"
#include "controls/ferrox_peak_led.h"
#include "controls/ferrox_vu.h"
#include "tests/editor/editor_test_support.h"

using namespace VSTGUI;
using editortest::Deck;

namespace {

// Checks what an effect hands its editor when a window opens, and what is left when it closes. The
// tests share one fixture, which owns an effect with its editor and closes the window afterwards.
// Most store parameters through the effect, open the editor and then read the controls back
// through the editor's accessors; the size and request tests go through the host dispatcher
// instead. Order matters: the controls exist only between open and close, and pixels are read
// after a redraw or an idle. The image tests index pixels row by row in a panel 520 wide and 440
// high.
const std::string kGoldenPath = std::string(FERROX_EDITOR_GOLDEN_DIR) + "/panel_default.png";

// The 0 VU threshold of the meter for a reference level.
double zeroVuThreshold(double referenceDb) {
    // The factor is ln(10)/20, so the exponential turns decibels into a linear amplitude. For -18
    // the exponent is -18.8333 * 0.115129 = -2.1683, which gives about 0.1144.
    return std::exp((referenceDb - 0.8333333333333334) * 0.11512925464970228);
}

// The member order matters: gui is a reference into deck, so deck has to be constructed first.
// TearDown runs while deck still exists, and it also runs after tests that closed the window
// themselves or did not open it, so close must accept an editor without a window.
class EditorWindowTest : public ::testing::Test {
  protected:
    editortest::FixedTicks ticks;
    Deck deck;
    ferrox::FerroxTapedeckGUI& gui = *deck.gui;
    void TearDown() override { gui.close(); }
};

// A host asks for the size before it creates its window, so the rectangle has to be available
// without a frame. The last two checks make sure that asking did not build one as a side effect.
TEST_F(EditorWindowTest, ReportsThePanelSizeBeforeAnyOpen) {
    ERect* rect = nullptr;
    ASSERT_EQ(deck.effect->dispatcher(effEditGetRect, 0, 0, &rect, 0.0f), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->right, 520);
    EXPECT_EQ(rect->bottom, 440);
    // The mask isolates the editor bit, so other flags the effect may set do not matter here.
    EXPECT_EQ(deck.effect->getAeffect()->flags & effFlagsHasEditor, effFlagsHasEditor);
    EXPECT_EQ(gui.getFrame(), nullptr);
    EXPECT_FALSE(gui.controlsAreReady());
}

// One row per view, compared by its position in the frame. The tag does not identify a row, since
// 0 appears on the input knob, the meter and the peak LED.
struct ExpectedView {
    const char* type;
    CRect rect;
    long tag;
};

TEST_F(EditorWindowTest, OpenAddsTheTwentyOneViewsInLayoutOrder) {
    ASSERT_TRUE(gui.open(nullptr));
    const ExpectedView expected[] = {
        {"FerroxKnobP", {30, 67, 110, 147}, 0},          {"FerroxKnobP", {410, 67, 490, 147}, 1},
        {"CTextEdit", {110, 149, 140, 161}, 1001},       {"CTextEdit", {380, 149, 410, 161}, 1002},
        {"FerroxKnob", {30, 220, 90, 280}, 3},           {"FerroxKnob", {140, 220, 200, 280}, 4},
        {"FerroxKnob", {320, 220, 380, 280}, 5},         {"FerroxKnob", {430, 220, 490, 280}, 6},
        {"FerroxKnob", {30, 330, 90, 390}, 7},           {"FerroxKnob", {140, 330, 200, 390}, 8},
        {"FerroxKnob", {430, 330, 490, 390}, 9},         {"CHorizontalSwitch", {240, 230, 280, 270}, 2},
        {"CVerticalSwitch", {212, 317, 240, 401}, 13},   {"CHorizontalSwitch", {94, 401, 134, 431}, 15},
        {"CHorizontalSwitch", {440, 401, 480, 431}, 14}, {"COnOffButton", {386, 188, 426, 218}, 16},
        {"CHorizontalSwitch", {160, 5, 200, 35}, 10},    {"CHorizontalSwitch", {240, 0, 280, 30}, 11},
        {"CHorizontalSwitch", {320, 0, 360, 30}, 12},    {"FerroxVU", {165, 62, 355, 152}, 0},
        {"FerroxPeakLed", {328, 71, 356, 99}, 0},
    };
    CFrame* frame = gui.getFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getViewSize(), CRect(0, 0, 520, 440));
    // This has to stop the test on a mismatch, because the loop below indexes both the frame and
    // the table up to 20.
    ASSERT_EQ(frame->getNbViews(), 21);
    for (int i = 0; i < 21; ++i) {
        auto* view = dynamic_cast<CControl*>(frame->getView(i));
        ASSERT_NE(view, nullptr) << "view " << i;
        EXPECT_TRUE(view->isTypeOf(expected[i].type)) << "view " << i << " is not a " << expected[i].type;
        EXPECT_EQ(view->getViewSize(), expected[i].rect) << "view " << i;
        EXPECT_EQ(view->getTag(), expected[i].tag) << "view " << i;
        // Views 0 to 18 report user changes to the editor. The last two, the meter and the peak
        // LED, have no listener, so their shared tag 0 cannot be taken for a change of parameter
        // 0.
        EXPECT_EQ(view->getListener(), i < 19 ? &gui : nullptr) << "view " << i;
    }
    EXPECT_TRUE(gui.controlsAreReady());
}

// The drag range is the number of pixels for full travel: with 400, a drag of 50 pixels adds
// 0.125, the same as one wheel step.
TEST_F(EditorWindowTest, OpenAppliesTheTuningWheelStepsAndDefaults) {
    ASSERT_TRUE(gui.open(nullptr));
    struct Knob {
        VstInt32 index;
        float dragRange;
        float defaultValue;
    };
    for (const Knob& k :
         {Knob{3, 400.f, 0.5f}, Knob{4, 560.f, 0.5f}, Knob{5, 400.f, 0.5f}, Knob{6, 560.f, 0.5f},
          Knob{7, 400.f, 0.f}, Knob{8, 400.f, 0.f}, Knob{9, 450.f, 0.5f}}) {
        auto* knob = dynamic_cast<ferrox::FerroxKnob*>(gui.controlForParameter(k.index));
        ASSERT_NE(knob, nullptr) << k.index;
        EXPECT_EQ(knob->dragRange, k.dragRange) << k.index;
        EXPECT_EQ(knob->getWheelInc(), 0.125f) << k.index;
        EXPECT_EQ(knob->getDefaultValue(), k.defaultValue) << k.index;
    }
    for (ferrox::FerroxKnobP* knob : {gui.getInputKnob(), gui.getOutputKnob()}) {
        EXPECT_EQ(knob->dragRange, 480.f);
        // 48 steps over 480 pixels make one step per 10 pixels, and each step is 1/48 of the
        // range, or 1 dB on the scale from -24 to 24.
        EXPECT_EQ(knob->stepCount, 48.f);
        EXPECT_EQ(knob->getWheelInc(), 0.125f);
        EXPECT_EQ(knob->getDefaultValue(), 0.5f);
    }
    // The link runs one way: the input knob can move the output knob, but not the reverse.
    EXPECT_EQ(gui.getInputKnob()->linkedKnob, gui.getOutputKnob());
    EXPECT_EQ(gui.getOutputKnob()->linkedKnob, nullptr);
    // Each row holds an index and its default. The index is stored as a float, which is exact for
    // such small integers, so the cast below recovers it. The 0.625 is not one of the even
    // positions 0, 1/3, 2/3 and 1, but it falls in the third quarter of the range and so selects
    // frame 2.
    const float switchDefaults[][2] = {{2, 0.5f}, {10, 0.625f}, {11, 0.f}, {12, 1.f},
                                       {13, 1.f}, {14, 1.f},    {15, 1.f}};
    for (const auto& d : switchDefaults) {
        const auto index = static_cast<VstInt32>(d[0]);
        EXPECT_EQ(gui.controlForParameter(index)->getDefaultValue(), d[1]) << index;
    }
    ferrox::FerroxVU* meter = gui.getVuMeter();
    for (int i = 0; i < 12; ++i) EXPECT_EQ(meter->getScaleFrame(i), ferrox::layout::kVuScaleFrames[i]);
    EXPECT_EQ(meter->getNeedleBitmap()->getResourceId(), 105);
    EXPECT_EQ(gui.getPeakLed()->getBackground()->getResourceId(), 107);
    CTextEdit* field = gui.getInputGainText();
    EXPECT_TRUE(field->getTransparency());
    EXPECT_EQ(field->getFont(), kNormalFontVerySmall);
    EXPECT_EQ(field->getFontColor(), MakeCColor(168, 168, 168, 255));
    EXPECT_EQ(field->getHoriAlign(), kCenterText);
}

TEST_F(EditorWindowTest, OpenShowsTheEffectsCurrentValues) {
    // These three values differ from the defaults, so a panel that opened with defaults instead of
    // the effect's values would fail the loop below.
    deck.effect->setParameter(3, 0.8f);
    deck.effect->setParameter(13, 0.0f);
    deck.effect->setParameter(16, 1.0f);
    ASSERT_TRUE(gui.open(nullptr));
    gui.getFrame()->redraw();
    // The gain parameters are still at 0.5, and -24 + 0.5 * 48 = 0 dB.
    EXPECT_EQ(gui.getInputGainText()->getTextString(), "0.00");
    EXPECT_EQ(gui.getOutputGainText()->getTextString(), "0.00");
    for (VstInt32 index = 0; index < 17; ++index)
        EXPECT_EQ(gui.controlForParameter(index)->getValue(), deck.effect->getParameter(index)) << index;
    EXPECT_EQ(editortest::vuRefSwitch(gui).frameForValue(editortest::vuRefSwitch(gui).getValue()), 2);
    EXPECT_DOUBLE_EQ(gui.getVuMeter()->getThreshold(7), zeroVuThreshold(-18.0));
    EXPECT_EQ(gui.getVuMeter()->getHoldBitmap(), nullptr);
}

TEST_F(EditorWindowTest, OpenDerivesTheMeterFromVuRefAndVuHold) {
    struct Case {
        float vuRef;
        double referenceDb;
        float vuHold;
        bool holdShown;
    };
    // The values sit on the edges of the quarters: 0.2499 is still in the first, while 0.25, 0.5
    // and 0.75 each belong to the quarter they start. Hold needs more than 0.5, so 0.5 itself
    // leaves it off and 0.51 turns it on.
    for (const Case& c : {Case{0.2499f, -12.0, 0.5f, false}, Case{0.25f, -14.0, 0.51f, true},
                          Case{0.5f, -18.0, 1.0f, true}, Case{0.75f, -20.0, 0.0f, false}}) {
        deck.effect->setParameter(10, c.vuRef);
        deck.effect->setParameter(11, c.vuHold);
        ASSERT_TRUE(gui.open(nullptr));
        EXPECT_DOUBLE_EQ(gui.getVuMeter()->getThreshold(7), zeroVuThreshold(c.referenceDb)) << c.vuRef;
        CBitmap* hold = gui.getVuMeter()->getHoldBitmap();
        EXPECT_EQ(hold != nullptr, c.holdShown) << c.vuHold;
        if (hold != nullptr) {
            EXPECT_EQ(hold->getResourceId(), 106);
        }
        // Closing here makes the next case build its meter from the newly stored values.
        gui.close();
    }
}

TEST_F(EditorWindowTest, ClosedEditorIsHarmlessAndReopensWithCurrentValues) {
    // Counted before the first open, so the comparison after the close also catches images left
    // behind by the window that the second open replaced.
    const int bitmapsBefore = CBitmap::liveCount();
    gui.close();  // never opened
    EXPECT_EQ(gui.getFrame(), nullptr);
    ASSERT_TRUE(gui.open(nullptr));
    ASSERT_TRUE(gui.open(nullptr));  // a second open without close rebuilds the window
    ASSERT_NE(gui.getFrame(), nullptr);
    EXPECT_EQ(gui.getFrame()->getNbViews(), 21);
    gui.close();
    EXPECT_EQ(CBitmap::liveCount(), bitmapsBefore) << "an image outlived the window";
    EXPECT_FALSE(gui.controlsAreReady());
    // The accessors return null once the window is closed, so control pointers have to be fetched
    // again after a reopen.
    EXPECT_EQ(gui.getVuMeter(), nullptr);
    EXPECT_EQ(gui.controlForParameter(0), nullptr);

    // While closed, changes reach only the effect; the next open shows them.
    deck.effect->setParameter(1, 1.5f);
    deck.effect->setParameter(7, 0.25f);
    deck.effect->setParameter(11, 1.0f);
    deck.effect->setSampleRate(96000.0f);
    ASSERT_TRUE(gui.open(nullptr));
    gui.getFrame()->redraw();
    // The stored 1.5 was limited to 1, which the gain text shows as -24 + 1 * 48 = 24 dB.
    EXPECT_EQ(gui.getOutputKnob()->getValue(), 1.0f);
    EXPECT_EQ(gui.getOutputGainText()->getTextString(), "24.00");
    EXPECT_EQ(gui.controlForParameter(7)->getValue(), 0.25f);
    ASSERT_NE(gui.getVuMeter()->getHoldBitmap(), nullptr);
}

TEST_F(EditorWindowTest, HostEditorRequestsOpenIdleAndClose) {
    ferrox::FerroxTapedeckGUI* editor = &gui;
    // The host's window is not a window here: the frame draws headless but the requests still work.
    int notAWindow = 0;
    EXPECT_EQ(deck.effect->dispatcher(effEditOpen, 0, 0, &notAWindow, 0.0f), 1);
    EXPECT_TRUE(editor->controlsAreReady());
    deck.effect->dispatcher(effEditIdle, 0, 0, nullptr, 0.0f);
    deck.effect->dispatcher(effEditClose, 0, 0, nullptr, 0.0f);
    EXPECT_FALSE(editor->controlsAreReady());
    EXPECT_EQ(editor->getFrame(), nullptr);
}

// Renders the panel at the defaults. FERROX_UPDATE_GOLDEN=1 rewrites the golden image instead.
TEST_F(EditorWindowTest, DefaultPanelEqualsTheGoldenImage) {
    ASSERT_TRUE(gui.open(nullptr));
    gui.getFrame()->redraw();
    editortest::Image rendered{520, 440, editortest::pixels(gui.getFrame())};
    const char* update = std::getenv("FERROX_UPDATE_GOLDEN");
    // Only the exact text 1 rewrites the image; any other value leaves the comparison in force.
    if (update != nullptr && std::string(update) == "1") {
        ASSERT_TRUE(editortest::writePng(kGoldenPath, rendered));
        // The skip also leaves the test, so the image just written is not compared with itself and
        // reported as a pass.
        GTEST_SKIP() << "golden image rewritten: " << kGoldenPath;
    }
    editortest::Image golden;
    ASSERT_TRUE(editortest::readPng(kGoldenPath, golden)) << kGoldenPath;
    // The size checks come before the loop because it runs over the golden pixels and uses the
    // same index into the rendered ones.
    ASSERT_EQ(golden.width, 520);
    ASSERT_EQ(golden.height, 440);
    int differ = 0;
    for (std::size_t i = 0; i < golden.rgb.size(); ++i) differ += golden.rgb[i] != rendered.rgb[i];
    EXPECT_EQ(differ, 0) << "pixels differ from " << kGoldenPath;
}

// A stored change redraws at the next idle, inside the rectangles of the controls that show it.
TEST_F(EditorWindowTest, ChangedValueRedrawsOnlyItsControls) {
    for (VstInt32 index = 0; index < 17; ++index) {
        ASSERT_TRUE(gui.open(nullptr));
        gui.getFrame()->redraw();
        const std::vector<std::uint32_t> before = editortest::pixels(gui.getFrame());
        const float original = deck.effect->getParameter(index);
        // Picks the end farther from the current value, so the change is at least 0.5: 0.5 goes to
        // 1, 0.625 to 0 and 0 to 1. A smaller change might leave the same sub-image showing.
        deck.effect->setParameter(index, original > 0.5f ? 0.0f : 1.0f);
        // Idle rather than redraw, since the test is about what a stored change repaints by
        // itself.
        gui.idle();
        const std::vector<std::uint32_t> after = editortest::pixels(gui.getFrame());

        CRect allowed = gui.controlForParameter(index)->getViewSize();
        // Stays empty for indices from 2 up and then contains no point, so only the two gains get
        // a second permitted area.
        CRect field;
        if (index == 0) field = gui.getInputGainText()->getViewSize();
        if (index == 1) field = gui.getOutputGainText()->getViewSize();
        int inside = 0, outside = 0;
        for (int y = 0; y < 440; ++y)
            for (int x = 0; x < 520; ++x) {
                if (before[y * 520 + x] == after[y * 520 + x]) continue;
                const CPoint p(x, y);
                (allowed.pointInside(p) || field.pointInside(p) ? inside : outside)++;
            }
        EXPECT_GT(inside, 0) << "parameter " << index << " did not change its control";
        // This holds for parameters 10 and 11 as well: they reconfigure the meter, yet only the
        // switch's own rectangle is permitted, so the meter at rest has to look the same.
        EXPECT_EQ(outside, 0) << "parameter " << index << " changed pixels outside its control";
        gui.close();
        // The effect keeps its parameters across a close, so without this the next index would
        // start from a panel that still shows this change.
        deck.effect->setParameter(index, original);
    }
}

}  // namespace
