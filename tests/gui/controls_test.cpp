// Switches, the on/off button and the film-strip knob: drawing, mouse rules, wheel and keys, and what
// they report to the listener and the editor.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "tests/gui/gui_test_support.h"

using namespace VSTGUI;
using guitest::changed;

namespace {

// A headless frame with a recording listener and editor; images are film strips whose frame k is grey
// k x 10, so the frame a control shows can be read back from a pixel.
class ControlsTest : public ::testing::Test {
  protected:
    ControlsTest()
        : resources({{9101, guitest::filmStripPng(40, 30, 4)},   // 4 frames of 40 x 30
                     {9102, guitest::filmStripPng(20, 10, 97)},  // knob strip, 97 frames of 10
                     {9103, guitest::filmStripPng(40, 30, 2)}}),
          listener(log),
          editor(log.lines),
          frame(new CFrame(CRect(0, 0, 200, 200), nullptr, &editor)) {}
    ~ControlsTest() override { frame->forget(); }

    template <class T>
    T* add(T* view) {
        frame->addView(view);
        return view;
    }
    CBitmap* image(long id) {
        auto* bitmap = new CBitmap(id);
        images.emplace_back(bitmap, [](CBitmap* b) { b->forget(); });
        return bitmap;
    }
    void click(int x, int y, long buttons = kLButton) {
        CPoint p(x, y);
        frame->onMouseDown(p, buttons);
        frame->onMouseUp(p, buttons & ~kMouseButtonsMask);
    }
    // The frame index drawn at (x, y).
    int shownFrame(int x, int y) {
        frame->updateDirtyViews();
        return static_cast<int>(guitest::rgba(frame->getDrawContext()->getPixel(x, y)).r / 10);
    }

    guitest::ScopedPngResources resources;
    guitest::EventLog log;
    guitest::RecordingListener listener;
    guitest::LoggingEditor editor;
    CFrame* frame;
    std::vector<std::unique_ptr<CBitmap, void (*)(CBitmap*)>> images;
};

// A control whose value is stored anew, as by the host's parameter thread, right after its draw
// first reads it.
struct DrawRace {
    bool armed = false;
    mutable bool pending = false;
    float next = 0.f;
};

template <class Control>
class RacingControl : public Control, public DrawRace {
  public:
    using Control::Control;
    void draw(CDrawContext* context) override {
        pending = armed;
        armed = false;
        Control::draw(context);
        pending = false;
    }
    float getValue() const override {
        const float value = Control::getValue();
        if (pending) {
            pending = false;
            const_cast<RacingControl*>(this)->CControl::setValue(next);
        }
        return value;
    }
};

void formatTenths(float value, char* text) {
    std::snprintf(text, kTextEditMaxLength, "%.1f", static_cast<double>(value));
}

TEST_F(ControlsTest, SwitchShowsFrameOfRoundedPosition) {
    struct Case {
        long positions;
        float value;
        int frame;
    };
    const Case cases[] = {
        {2, 0.f, 0},       {2, 0.49f, 0}, {2, 0.5f, 1},   {2, 1.f, 1},       {3, 0.f, 0},
        {3, 0.24f, 0},     {3, 0.25f, 1}, {3, 0.5f, 1},   {3, 0.75f, 2},     {3, 1.f, 2},
        {4, 1.f / 3.f, 1}, {4, 0.5f, 2},  {4, 0.625f, 2}, {4, 2.f / 3.f, 2}, {4, 0.84f, 3},
        {4, 1.f, 3},       {4, -0.5f, 0}, {4, 7.f, 3},  // out of range stays on the strip
    };
    auto* h = add(new CHorizontalSwitch(CRect(0, 0, 40, 30), &listener, 1, 4, 30, 4, image(9101)));
    auto* v = add(new CVerticalSwitch(CRect(50, 0, 90, 30), &listener, 2, 4, 30, 4, image(9101)));
    for (const Case& c : cases) {
        auto* sw = new CHorizontalSwitch(CRect(0, 0, 40, 30), nullptr, 0, 4, 30, c.positions, nullptr);
        EXPECT_EQ(sw->frameForValue(c.value), c.frame) << c.positions << " positions, value " << c.value;
        sw->forget();
        if (c.positions == 4) {
            h->setValue(c.value);
            v->setValue(c.value);
            EXPECT_EQ(shownFrame(10, 10), c.frame) << "horizontal, value " << c.value;
            EXPECT_EQ(shownFrame(60, 10), c.frame) << "vertical, value " << c.value;
        }
    }
}

TEST_F(ControlsTest, SwitchClickPicksPositionAlongItsExtent) {
    // Horizontal: extent = image width 40; vertical: extent = frame height (30 here, 84 in a tall strip).
    struct Case {
        bool horizontal;
        long positions;
        int offset;  // from the left (top) edge
        float value;
    };
    const Case cases[] = {
        {true, 2, 0, 0.f},        {true, 2, 19, 0.f},       {true, 2, 20, 1.f},
        {true, 2, 39, 1.f},       {true, 3, 13, 0.f},       {true, 3, 14, 0.5f},
        {true, 3, 26, 0.5f},      {true, 3, 27, 1.f},       {true, 4, 9, 0.f},
        {true, 4, 10, 1.f / 3.f}, {true, 4, 20, 2.f / 3.f}, {true, 4, 30, 1.f},
        {false, 2, 14, 0.f},      {false, 2, 15, 1.f},      {false, 3, 9, 0.f},
        {false, 3, 10, 0.5f},     {false, 3, 20, 1.f},      {false, 3, 29, 1.f},
        {false, 4, 7, 0.f},       {false, 4, 8, 1.f / 3.f}, {false, 4, 15, 2.f / 3.f},
        {false, 4, 23, 1.f},
    };
    for (const Case& c : cases) {
        CControl* sw;
        if (c.horizontal)
            sw = add(new CHorizontalSwitch(CRect(100, 100, 140, 130), &listener, 7, 4, 30, c.positions,
                                           image(9101)));
        else
            sw = add(new CVerticalSwitch(CRect(100, 100, 140, 130), &listener, 7, 4, 30, c.positions,
                                         image(9101)));
        sw->setValue(0.25f);  // none of the answers, so each click reports
        sw->setDirty(false);
        log.lines.clear();
        if (c.horizontal)
            click(100 + c.offset, 110);
        else
            click(110, 100 + c.offset);
        EXPECT_FLOAT_EQ(sw->getValue(), c.value)
            << (c.horizontal ? "h " : "v ") << c.positions << " @" << c.offset;
        EXPECT_EQ(log.lines, (std::vector<std::string>{"begin 7", changed(7, c.value), "end 7"}));
        frame->removeView(sw);
    }
}

TEST_F(ControlsTest, SwitchDragFollowsMouseUntilButtonsChange) {
    auto* sw = add(new CHorizontalSwitch(CRect(0, 0, 40, 30), &listener, 3, 4, 30, 4, image(9101)));
    frame->updateDirtyViews();
    CPoint p(5, 5);
    frame->onMouseDown(p, kLButton);
    p = CPoint(25, 5);
    frame->onMouseMoved(p, kLButton);
    p = CPoint(-30, 5);  // left of the switch: limited to position 0
    frame->onMouseMoved(p, kLButton);
    p = CPoint(35, 5);
    frame->onMouseMoved(p, kLButton | kShift);  // modifiers changed: the edit ends here
    EXPECT_FLOAT_EQ(sw->getValue(), 0.f);
    p = CPoint(35, 5);
    frame->onMouseMoved(p, kLButton);
    frame->onMouseUp(p, 0);
    EXPECT_FLOAT_EQ(sw->getValue(), 0.f);
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"begin 3", changed(3, 2.f / 3.f), changed(3, 0.f), "end 3"}));
    EXPECT_GT(editor.idleCalls, 0);  // each step runs the idle work
}

TEST_F(ControlsTest, ModifierAndDefaultClicks) {
    struct Case {
        long buttons;
        long modifierAnswer;
        float expected;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        // Ctrl-click: the listener is asked, declines, and the default value is set.
        {kLButton | kControl, 0, 0.625f, {"modifier 4 17", "begin 4", changed(4, 0.625f), "end 4"}},
        // Ctrl+Shift is not the default click: an ordinary click at the position.
        {kLButton | kControl | kShift, 0, 1.f, {"modifier 4 25", "begin 4", changed(4, 1.f), "end 4"}},
        // A listener that takes the modifier click leaves the switch alone.
        {kLButton | kAlt, 1, 0.f, {"modifier 4 33"}},
        // Right or middle button alone: nothing.
        {kRButton, 0, 0.f, {}},
        {kMButton | kControl, 0, 0.f, {}},
    };
    for (const Case& c : cases) {
        auto* sw = add(new CHorizontalSwitch(CRect(0, 0, 40, 30), &listener, 4, 4, 30, 4, image(9101)));
        sw->setDefaultValue(0.625f);
        sw->setDirty(false);
        listener.modifierAnswer = c.modifierAnswer;
        log.lines.clear();
        click(35, 5, c.buttons);
        EXPECT_FLOAT_EQ(sw->getValue(), c.expected) << c.buttons;
        EXPECT_EQ(log.lines, c.log) << c.buttons;
        frame->removeView(sw);
    }
}

TEST_F(ControlsTest, DisabledControlIgnoresTheMouse) {
    auto* sw = add(new CHorizontalSwitch(CRect(0, 0, 40, 30), &listener, 5, 4, 30, 4, image(9101)));
    sw->setMouseEnabled(false);
    click(35, 5);
    EXPECT_FLOAT_EQ(sw->getValue(), 0.f);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(ControlsTest, OnOffButtonTogglesOnIntegerPartAndRedrawsBeforeReporting) {
    struct Case {
        float before;
        float after;
    };
    for (const Case& c : {Case{0.f, 1.f}, Case{0.7f, 1.f}, Case{1.f, 0.f}, Case{1.5f, 0.f}}) {
        auto* button = add(new COnOffButton(CRect(0, 0, 40, 30), &listener, 16, image(9103)));
        button->setValue(c.before);
        log.lines.clear();
        click(10, 10, kLButton | kControl);  // no default reset on the button: still a toggle
        EXPECT_FLOAT_EQ(button->getValue(), c.after) << c.before;
        EXPECT_EQ(log.lines,
                  (std::vector<std::string>{"modifier 16 17", "begin 16", changed(16, c.after), "end 16"}));
        EXPECT_FALSE(listener.lastWasDirty) << "style 0 redraws before telling the listener";
        frame->removeView(button);
    }
}

TEST_F(ControlsTest, OnOffButtonShowsLowerHalfAboveOneHalf) {
    // The lower half starts at half the image's height (row 30 of 60), also in a control of another height.
    for (const CRect& rect : {CRect(0, 0, 40, 30), CRect(0, 0, 40, 20)}) {
        auto* button = add(new COnOffButton(rect, &listener, 16, image(9103)));
        for (auto [value, shown] : {std::pair{0.f, 0}, {0.5f, 0}, {0.51f, 1}, {1.f, 1}}) {
            button->setValue(value);
            EXPECT_EQ(shownFrame(20, 1), shown) << rect.height() << " high, value " << value;
            EXPECT_EQ(shownFrame(20, rect.height() - 1), shown) << rect.height() << " high, value " << value;
        }
        frame->removeView(button);
    }
}

TEST_F(ControlsTest, AnimKnobShowsTruncatedSnappedFrame) {
    // 97 frames of 10: y = trunc(value x 960) snapped down to a multiple of 10.
    auto* knob = add(new CAnimKnob(CRect(0, 0, 20, 10), &listener, 3, 97, 10, image(9102)));
    struct Case {
        float value;
        int frame;
    };
    for (const Case& c : {Case{-0.25f, 0}, Case{0.f, 0}, Case{0.0104f, 0}, Case{0.0105f, 1}, Case{0.5f, 48},
                          Case{0.999f, 95}, Case{1.f, 96}}) {
        knob->setValue(c.value);
        EXPECT_EQ(knob->frameOffsetForValue(c.value), c.frame * 10) << c.value;
        knob->setDirty(true);
        EXPECT_EQ(shownFrame(5, 5), ((c.frame * 10) & 255) / 10) << c.value;  // grey k x 10 wraps at 256
    }
    // The real strip geometry: 80-pixel frames.
    CAnimKnob big(CRect(0, 0, 80, 80), nullptr, 0, 97, 80, nullptr);
    EXPECT_EQ(big.frameOffsetForValue(0.5f), 48 * 80);
    EXPECT_EQ(big.frameOffsetForValue(1.f), 96 * 80);
    EXPECT_EQ(big.frameOffsetForValue(-1.f), 0);
}

// The redraw follows the sub-image, however little the value moved: a change that shows another frame
// is drawn, one that shows the same frame may be skipped.
TEST_F(ControlsTest, AnimKnobIsDirtyWhenItsSubImageChanges) {
    auto* knob = add(new CAnimKnob(CRect(0, 0, 20, 10), &listener, 3, 97, 10, image(9102)));
    struct Step {
        float value;
        bool dirty;  // before the update
        int frame;   // shown after it
    };
    const Step steps[] = {
        {0.5f, true, 48}, {0.5001f, false, 48}, {0.5105f, true, 49}, {0.9999f, true, 95},
        {1.f, true, 96},  {0.99999f, true, 95}, {0.0104f, true, 0},  {0.f, false, 0},
    };
    for (const Step& s : steps) {
        knob->setValue(s.value);
        EXPECT_EQ(knob->isDirty(), s.dirty) << s.value;
        EXPECT_EQ(shownFrame(5, 5), ((s.frame * 10) & 255) / 10) << s.value;  // grey k x 10 wraps at 256
        EXPECT_FALSE(knob->isDirty()) << s.value;
    }
    knob->setValue(0.0001f);
    knob->setDirty(true);  // the flag overrides the sub-image test
    EXPECT_TRUE(knob->isDirty());
    // The handle point, which a knob with a handle image draws at.
    CAnimKnob round(CRect(0, 0, 60, 60), nullptr, 0, 97, 10, nullptr);
    struct Case {
        float value;
        CPoint point;
    };
    for (const Case& c :
         {Case{0.5f, {30, 0}}, Case{0.f, {9, 51}}, Case{1.f, {51, 51}}, Case{0.25f, {2, 19}}}) {
        CPoint p;
        round.setValue(c.value);
        round.valueToPoint(p);
        EXPECT_EQ(p, c.point) << c.value;
    }
}

TEST_F(ControlsTest, WheelStepsByIncrementAndReportsChanges) {
    auto* knob = add(new CAnimKnob(CRect(0, 0, 60, 60), &listener, 9, 97, 10, image(9102)));
    knob->setWheelInc(0.125f);
    knob->setValue(0.5f);
    frame->updateDirtyViews();
    frame->onWheel(CPoint(30, 30), 1.f, 0);
    EXPECT_FLOAT_EQ(knob->getValue(), 0.625f);
    frame->onWheel(CPoint(30, 30), -1.f, kShift);
    EXPECT_FLOAT_EQ(knob->getValue(), 0.6125f);
    frame->onWheel(CPoint(30, 30), 5.f, 0);  // clamped at the top
    EXPECT_FLOAT_EQ(knob->getValue(), 1.f);
    frame->updateDirtyViews();
    log.lines.clear();
    frame->onWheel(CPoint(30, 30), 1.f, 0);  // no change at the end: nothing reported
    EXPECT_TRUE(log.lines.empty());
    frame->onWheel(CPoint(100, 100), 1.f, 0);  // outside the knob
    EXPECT_FLOAT_EQ(knob->getValue(), 1.f);
    frame->onWheel(CPoint(30, 30), -1.f, 0);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"begin 9", changed(9, 0.875f), "end 9"}));
}

TEST_F(ControlsTest, ArrowKeysReachTheKnobThatBeganAnEdit) {
    auto* knob = add(new CAnimKnob(CRect(0, 0, 60, 60), &listener, 8, 97, 10, image(9102)));
    auto* other = add(new CAnimKnob(CRect(60, 0, 120, 60), &listener, 7, 97, 10, image(9102)));
    knob->setWheelInc(0.125f);
    knob->setValue(0.5f);
    frame->updateDirtyViews();
    CKeyCode up{0, VirtualKey::kUp, 0};
    EXPECT_EQ(frame->onKeyDown(up), -1) << "no focus before an edit";
    frame->onWheel(CPoint(30, 30), 0.f, 0);  // no change: no edit, still no focus
    EXPECT_EQ(frame->getFocusView(), nullptr);
    click(30, 30);  // press and release begin and end an edit: the knob takes the focus
    ASSERT_EQ(frame->getFocusView(), knob);
    struct Case {
        VirtualKey virt;
        long modifiers;
        float expected;
    };
    for (const Case& c : {Case{VirtualKey::kUp, 0, 0.625f}, Case{VirtualKey::kRight, 0, 0.75f},
                          Case{VirtualKey::kDown, 0, 0.625f}, Case{VirtualKey::kLeft, kShift, 0.6125f}}) {
        CKeyCode key{0, c.virt, c.modifiers};
        EXPECT_EQ(frame->onKeyDown(key), 1);
        EXPECT_FLOAT_EQ(knob->getValue(), c.expected) << static_cast<int>(c.virt);
    }
    CKeyCode letter{'a', VirtualKey::kNone, 0};
    EXPECT_EQ(frame->onKeyDown(letter), -1);
    EXPECT_FLOAT_EQ(other->getValue(), 0.f);
}

TEST_F(ControlsTest, KnobDragIsLinearAndBracketedByOneEdit) {
    auto* knob = add(new CAnimKnob(CRect(0, 0, 60, 60), &listener, 5, 97, 10, image(9102)));
    knob->setValue(0.5f);
    CPoint p(30, 30);
    frame->onMouseDown(p, kLButton);
    p = CPoint(80, 30);  // 50 right of 200 for the whole range
    frame->onMouseMoved(p, kLButton);
    EXPECT_FLOAT_EQ(knob->getValue(), 0.75f);
    p = CPoint(80, 130);  // 100 down: 50 - 100 = -50
    frame->onMouseMoved(p, kLButton);
    EXPECT_FLOAT_EQ(knob->getValue(), 0.25f);
    frame->onMouseUp(p, 0);
    EXPECT_EQ(log.lines.front(), "begin 5");
    EXPECT_EQ(log.lines.back(), "end 5");
    EXPECT_EQ(log.lines.size(), 4u);
}

TEST_F(ControlsTest, ValueStoredDuringADrawIsShownAtTheNextUpdate) {
    struct Case {
        const char* name;
        std::function<std::pair<CControl*, DrawRace*>()> make;
        std::function<std::string(CControl*)> shown;
        float before;
        float after;
        std::string shownBefore;
        std::string shownAfter;
    };
    const auto frameAt = [this](int x, int y) {
        return [this, x, y](CControl*) { return std::to_string(shownFrame(x, y)); };
    };
    const Case cases[] = {
        {"film-strip knob",
         [this] {
             auto* c =
                 add(new RacingControl<CAnimKnob>(CRect(0, 0, 20, 10), nullptr, 1, 97, 10, image(9102)));
             return std::pair<CControl*, DrawRace*>(c, c);
         },
         frameAt(5, 5), 0.f, 0.2f, "0", "19"},
        {"switch",
         [this] {
             auto* c = add(new RacingControl<CHorizontalSwitch>(CRect(0, 0, 40, 30), nullptr, 1, 4, 30, 4,
                                                                image(9101)));
             return std::pair<CControl*, DrawRace*>(c, c);
         },
         frameAt(10, 10), 0.f, 1.f, "0", "3"},
        {"on/off button",
         [this] {
             auto* c = add(new RacingControl<COnOffButton>(CRect(0, 0, 40, 30), nullptr, 1, image(9103), 0));
             return std::pair<CControl*, DrawRace*>(c, c);
         },
         frameAt(10, 10), 0.f, 1.f, "0", "1"},
        {"text field",
         [this] {
             auto* c = add(new RacingControl<CTextEdit>(CRect(0, 0, 40, 12), nullptr, 1, "", nullptr, 0));
             c->setStringConvert(formatTenths);
             return std::pair<CControl*, DrawRace*>(c, c);
         },
         [this](CControl* c) {
             frame->updateDirtyViews();
             return static_cast<CTextEdit*>(c)->getTextString();
         },
         0.5f, 0.7f, "0.5", "0.7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto [control, race] = c.make();
        control->setValue(c.before);
        frame->updateDirtyViews();
        race->armed = true;
        race->next = c.after;
        control->setDirty(true);
        EXPECT_EQ(c.shown(control), c.shownBefore) << "the racing draw showed the value it read";
        EXPECT_FLOAT_EQ(control->getValue(), c.after);
        EXPECT_TRUE(control->isDirty()) << "the stored value has not been drawn yet";
        EXPECT_EQ(c.shown(control), c.shownAfter);
        EXPECT_FALSE(control->isDirty());
        frame->removeView(control);
    }
}

}  // namespace
