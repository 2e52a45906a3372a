// The editor at every screen scale, headless: the size it reports, the panel against its golden image
// per scale, hit tests on the drawn rectangles, and the same parameter values and host traffic as at 1x
// for the same gestures in panel units, given to the window in its own pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gui/ui_scale.h"
#include "platform/os/headless_window.h"
#include "tests/editor/editor_test_support.h"

using namespace VSTGUI;
using editortest::Deck;

namespace {

constexpr long kL = kLButton;

// The editor of a new effect, opened headless at the scale the host asks for.
struct ScaledDeck {
    // The scale has to be set before open(), which builds the window at it. The host calls made up
    // to then are thrown away, so a test sees just the traffic of its own actions.
    explicit ScaledDeck(double factor) {
        deck.gui->setHostScale(factor);
        deck.gui->open(nullptr);
        editortest::takeHostCalls();
    }
    // Runs before the member deck is destroyed, so the editor closes while its effect still
    // exists.
    ~ScaledDeck() { deck.gui->close(); }
    CFrame* frame() const { return deck.frame(); }
    // Events enter here in window pixels, as from a real window, and not through the frame's own
    // mouse methods. The sink is looked up at each call because a change of scale may replace the
    // window.
    ferrox::os::WindowEventSink& window() const { return *frame()->getHeadlessWindow()->eventSink(); }
    // The scale the frame really took, which can differ from the factor asked for: a request of
    // 3.0 ends at 2.0.
    double scale() const { return kScales[frame()->getScaleIndex()]; }
    int px(int units) const { return toPixels(units, scale()); }

    Deck deck;
};

// A factor goes to the nearest scale: 1.1 is 0.1 from 1.0 and 0.15 from 1.25, so it gives 1.0,
// while 1.2 gives 1.25. Factors past the ends take the end scale, and NaN counts as 1.0. The sizes
// are 520 x 440 times the scale, such as 650 x 550 at 1.25.
TEST(EditorScaleTest, ReportsTheScaledSizeOfTheNearestScale) {
    const struct {
        double factor;
        VstInt16 width, height;
    } cases[] = {
        {1.0, 520, 440},  {1.25, 650, 550}, {1.5, 780, 660},  {1.75, 910, 770},
        {2.0, 1040, 880}, {1.1, 520, 440},  {1.2, 650, 550},  {1.6, 780, 660},
        {3.0, 1040, 880}, {0.5, 520, 440},  {-2.0, 520, 440}, {NAN, 520, 440},
    };
    for (const auto& c : cases) {
        Deck deck;
        deck.gui->setHostScale(c.factor);
        ERect* rect = nullptr;
        // Asked before the editor is open, as a host does to size its window; the frame opened
        // afterwards must have the very same size.
        ASSERT_EQ(deck.effect->dispatcher(effEditGetRect, 0, 0, &rect, 0.0f), 1);
        EXPECT_EQ(rect->right, c.width) << "factor " << c.factor;
        EXPECT_EQ(rect->bottom, c.height) << "factor " << c.factor;
        ASSERT_TRUE(deck.gui->open(nullptr));
        EXPECT_EQ(deck.frame()->getPixelWidth(), c.width) << "factor " << c.factor;
        EXPECT_EQ(deck.frame()->getPixelHeight(), c.height) << "factor " << c.factor;
        EXPECT_EQ(deck.frame()->getWidth(), 520) << "the layout stays in panel units";
        deck.gui->close();
    }
}

// The panel at the defaults at each scale other than 1x (whose golden image the window tests check).
// FERROX_UPDATE_GOLDEN=1 rewrites them instead.
TEST(EditorScaleTest, DefaultPanelEqualsTheGoldenImageOfEachScale) {
    // Holds the tick count still, so nothing drawn can depend on how long the test has been
    // running.
    editortest::FixedTicks ticks;
    const char* update = std::getenv("FERROX_UPDATE_GOLDEN");
    for (int i = 1; i < kScaleCount; ++i) {
        ScaledDeck deck(kScales[i]);
        deck.frame()->redraw();
        const editortest::Image rendered{deck.frame()->getPixelWidth(), deck.frame()->getPixelHeight(),
                                         editortest::pixels(deck.frame())};
        char name[64];
        // %g drops trailing zeros, so the names end in x1.25, x1.5 and x2. A golden image is found
        // by this exact spelling.
        std::snprintf(name, sizeof name, "/panel_default_x%g.png", kScales[i]);
        const std::string path = std::string(FERROX_EDITOR_GOLDEN_DIR) + name;
        // The value must be exactly "1". In this mode an image is written and not compared, so a
        // pass says nothing about the panel's look.
        if (update != nullptr && std::string(update) == "1") {
            ASSERT_TRUE(editortest::writePng(path, rendered));
            continue;
        }
        editortest::Image golden;
        ASSERT_TRUE(editortest::readPng(path, golden)) << path;
        // The loop below indexes both images by the golden image's length, so a golden of another
        // size has to stop the test here.
        ASSERT_EQ(golden.width, toPixels(520, kScales[i])) << path;
        ASSERT_EQ(golden.height, toPixels(440, kScales[i])) << path;
        int differ = 0;
        for (std::size_t p = 0; p < golden.rgb.size(); ++p) differ += golden.rgb[p] != rendered.rgb[p];
        EXPECT_EQ(differ, 0) << "pixels differ from " << path;
    }
}

// A press on the first or the last pixel of a knob's or a switch's drawn rectangle is the control's;
// one pixel outside it is not.
TEST(EditorScaleTest, HitTestsFollowTheDrawnRectangles) {
    for (int i = 0; i < kScaleCount; ++i) {
        ScaledDeck deck(kScales[i]);
        for (int v = 0; v < deck.frame()->getNbViews(); ++v) {
            CView* view = deck.frame()->getView(v);
            if (dynamic_cast<CKnob*>(view) == nullptr && dynamic_cast<CSwitchBase*>(view) == nullptr)
                continue;
            const CRect r = view->getViewSize();
            // Left and top edges belong to the rectangle, right and bottom edges do not. At 1.5x a
            // right edge at 100 units falls on pixel 150: pixel 149 still hits and 150 misses.
            const struct {
                int x, y;
                bool inside;
            } probes[] = {
                {deck.px(r.left), deck.px(r.top), true},
                {deck.px(r.right) - 1, deck.px(r.bottom) - 1, true},
                {deck.px(r.left) - 1, deck.px(r.top), false},
                {deck.px(r.right), deck.px(r.bottom) - 1, false},
            };
            for (const auto& probe : probes) {
                deck.window().windowMouseDown(probe.x, probe.y, kL);
                // Compares with this one view, so a probe outside it may land on a neighbour and
                // still pass.
                EXPECT_EQ(deck.frame()->getMouseDownView() == view, probe.inside)
                    << "scale " << kScales[i] << ", view " << v << " at pixel " << probe.x << "," << probe.y;
                // Ends the press, so that the view it captured does not carry over into the next
                // probe.
                deck.window().windowMouseUp(probe.x, probe.y, 0);
            }
        }
    }
}

// The window's screen changes its scale (WM_DPICHANGED on Windows): at the next idle the editor draws
// at the new scale in a window of the new size and asks the host for it; the values and the controls
// stay. The same scale again changes nothing.
TEST(EditorScaleTest, FollowsAChangeOfTheScreensScale) {
    ScaledDeck deck(1.0);
    // A value set before the change of scale, looked for in the parameter's control afterwards.
    deck.deck.effect->setParameter(0, 0.75f);
    editortest::takeHostCalls();
    deck.window().windowScaleChanged();
    deck.deck.effect->dispatcher(effEditIdle, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(editortest::describe(editortest::takeHostCalls()), "") << "the scale did not change";
    EXPECT_EQ(deck.frame()->getPixelWidth(), 520);

    // Changes the answer the editor gets when it asks for the scale. The event that follows makes
    // it ask, and the idle call carries the change out.
    deck.deck.gui->setHostScale(2.0);
    deck.window().windowScaleChanged();
    deck.deck.effect->dispatcher(effEditIdle, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(editortest::describe(editortest::takeHostCalls()), "size 1040 x 880\n");
    ASSERT_NE(deck.frame(), nullptr);
    EXPECT_EQ(deck.frame()->getPixelWidth(), 1040);
    EXPECT_EQ(deck.frame()->getPixelHeight(), 880);
    ERect* rect = nullptr;
    deck.deck.effect->dispatcher(effEditGetRect, 0, 0, &rect, 0.0f);
    EXPECT_EQ(rect->right, 1040);
    EXPECT_EQ(rect->bottom, 880);
    // Looks the control up in the current frame; a pointer kept from before the change might refer
    // to a control that is gone.
    EXPECT_EQ(editortest::controlWithTag(deck.frame(), 0)->getValue(), 0.75f);
    EXPECT_TRUE(deck.deck.gui->controlsAreReady());
}

// One user action, in panel units.
struct Step {
    enum Kind { press, move, release, wheel, key } kind;
    int x = 0, y = 0;
    // For a wheel step this holds the modifier keys alone. Releases and keys do not use it:
    // perform() sends a release with 0.
    long buttons = kL;
    float notches = 0.f;
    CKeyCode code{};
};
Step press(int x, int y, long buttons = kL) { return {Step::press, x, y, buttons}; }
Step move(int x, int y, long buttons = kL) { return {Step::move, x, y, buttons}; }
Step release(int x, int y) { return {Step::release, x, y, 0}; }
// The modifiers travel in the buttons field, which perform() passes on as the wheel event's last
// argument.
Step wheel(int x, int y, float notches, long modifiers = 0) {
    return {Step::wheel, x, y, modifiers, notches};
}
Step key(VirtualKey virt, int character = 0) { return {Step::key, 0, 0, 0, 0.f, {character, virt, 0}}; }

struct Gesture {
    const char* name;
    std::vector<Step> steps;
};

// The order matters: all gestures run on one editor, so each starts from the values the earlier
// ones left. Many points fall between pixels at some scales (107 units are 133.75 pixels at
// 1.25x), which is where a rounding error would change a value. One drag leaves the panel at y =
// -100, so negative positions are converted too.
const std::vector<Gesture>& gestures() {
    static const std::vector<Gesture> all = {
        {"input knob 37 up and 4 right, in steps of 1 dB",
         {press(70, 107), move(72, 90), move(74, 70), release(74, 70)}},
        {"output knob 25 right with Shift",
         {press(450, 107, kL | kShift), move(463, 107, kL | kShift), move(475, 107, kL | kShift),
          release(475, 107)}},
        {"input knob 30 up with Alt: the linked output knob down",
         {press(70, 107, kL | kAlt), move(70, 92, kL | kAlt), move(70, 77, kL | kAlt), release(70, 77)}},
        {"Alt pressed in the middle of a drag",
         {press(450, 107), move(450, 97), move(450, 97, kL | kAlt), move(450, 80, kL | kAlt),
          release(450, 80)}},
        {"head-bump frequency 123 right and 40 down",
         {press(60, 360), move(100, 380), move(183, 400), release(183, 400)}},
        {"reproduce low shelf past its end and back",
         {press(350, 250), move(350, -100), move(351, 200), release(351, 200)}},
        {"curve switch, right third", {press(275, 250), release(275, 250)}},
        {"head-bump attenuation, top", {press(226, 320), release(226, 320)}},
        {"meter reference, second position", {press(171, 20), release(171, 20)}},
        {"anarchy button", {press(406, 203), release(406, 203)}},
        {"hiss knob, three wheel notches up and one down with Shift",
         {wheel(460, 360, 3.f), wheel(460, 360, -1.f, kShift)}},
        {"record low shelf clicked, then arrow keys",
         {press(60, 250), release(60, 250), key(VirtualKey::kUp), key(VirtualKey::kUp),
          key(VirtualKey::kLeft)}},
        {"record high shelf wheeled, then Ctrl-clicked back",
         {wheel(170, 250, 2.f), press(170, 250, kL | kControl), release(170, 250)}},
        {"6 typed into the input gain field",
         {press(125, 155), release(125, 155), key(VirtualKey::kNone, '6'), key(VirtualKey::kReturn)}},
    };
    return all;
}

// The values are the state after the gesture, with everything before it included; the traffic is
// that of the gesture alone.
struct Outcome {
    std::vector<float> values;
    std::string traffic;
};

// The parameter values and the host traffic after each gesture, made at `factor` on one editor.
std::vector<Outcome> perform(double factor) {
    ScaledDeck deck(factor);
    std::vector<Outcome> outcomes;
    for (const Gesture& gesture : gestures()) {
        for (const Step& step : gesture.steps) {
            // Converts each point from panel units by itself, so rounding does not add up along a
            // drag. Key steps carry 0, 0 and ignore the result.
            const int x = deck.px(step.x), y = deck.px(step.y);
            switch (step.kind) {
                case Step::press:
                    deck.window().windowMouseDown(x, y, step.buttons);
                    break;
                case Step::move:
                    deck.window().windowMouseMoved(x, y, step.buttons);
                    break;
                case Step::release:
                    deck.window().windowMouseUp(x, y, 0);
                    break;
                case Step::wheel:
                    deck.window().windowWheel(x, y, step.notches, step.buttons);
                    break;
                case Step::key:
                    deck.window().windowKeyDown(step.code);
                    break;
            }
        }
        Outcome outcome;
        // Reads all parameters and not just the one the gesture aims at, so a side effect, such as
        // the linked output knob, is compared as well.
        for (VstInt32 index = 0; index < 17; ++index)
            outcome.values.push_back(deck.deck.effect->getParameter(index));
        // Taking the calls also empties the list, which keeps this gesture's traffic out of the
        // next outcome.
        outcome.traffic = editortest::describe(editortest::takeHostCalls());
        outcomes.push_back(outcome);
    }
    return outcomes;
}

TEST(EditorScaleTest, GesturesGiveTheSameValuesAndTrafficAtEveryScale) {
    // The run at 1x is the reference for the other scales.
    const std::vector<Outcome> atOne = perform(1.0);
    // The gestures do something: every one changes a value or reaches the host.
    std::vector<float> defaults;
    {
        // The first gesture has no predecessor, so its starting values come from an effect nobody
        // has touched.
        const ScaledDeck fresh(1.0);
        for (VstInt32 index = 0; index < 17; ++index)
            defaults.push_back(fresh.deck.effect->getParameter(index));
    }
    for (std::size_t g = 0; g < atOne.size(); ++g) {
        const std::vector<float>& before = g == 0 ? defaults : atOne[g - 1].values;
        // Guards against an empty comparison: a gesture that missed its control would give equal
        // results at all scales and prove nothing. Traffic counts too, since a gesture may end at
        // the value it began with.
        EXPECT_TRUE(atOne[g].values != before || !atOne[g].traffic.empty()) << gestures()[g].name;
    }
    for (int i = 1; i < kScaleCount; ++i) {
        const std::vector<Outcome> scaled = perform(kScales[i]);
        // Must hold before scaled[g] is indexed with the reference's count.
        ASSERT_EQ(scaled.size(), atOne.size());
        for (std::size_t g = 0; g < atOne.size(); ++g) {
            // The floats are compared without tolerance. Because values carry over, one wrong
            // gesture can make later ones fail too, so look at the first one reported.
            EXPECT_EQ(scaled[g].values, atOne[g].values)
                << "scale " << kScales[i] << ": " << gestures()[g].name;
            EXPECT_EQ(scaled[g].traffic, atOne[g].traffic)
                << "scale " << kScales[i] << ": " << gestures()[g].name;
        }
    }
}

}  // namespace
