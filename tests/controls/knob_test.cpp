// The knobs' drags driven through a headless frame's press, move and release events.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "controls/ferrox_knob.h"
#include "controls/ferrox_knob_p.h"
#include "platform/gui/cframe.h"
#include "tests/controls/control_test_support.h"

namespace ferrox {
namespace {

using namespace VSTGUI;
using test::EventLog;

// The editor's places for the gain knobs and one small knob.
const CRect kInputRect(30, 67, 110, 147);
const CRect kOutputRect(410, 67, 490, 147);
const CRect kSmallRect(30, 220, 90, 280);

// Used as the click point of the drags, for example (60, 250) for the small knob.
CPoint centreOf(const CRect& r) { return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
// Screen y grows downwards, so a drag upwards has a negative dy.
CPoint offsetFrom(const CPoint& p, int dx, int dy) { return CPoint(p.x + dx, p.y + dy); }

// Three knobs in a headless frame, with the mouse events sent through the frame as a host window
// would send them. The member order matters: editor and listener are built from log, and the frame
// from the editor, so each must be declared after what it uses. Destruction runs the other way
// round, which takes the frame down while the editor, the listener and the log still exist.
class KnobTest : public ::testing::Test {
  protected:
    KnobTest() : editor(log), listener(log), frame(CRect(0, 0, 520, 440), nullptr, &editor) {
        // The third argument is the tag that shows up in the log, so entries read "value 0" for
        // input, "value 1" for output and "value 3" for small.
        input = new FerroxKnobP(kInputRect, &listener, 0, 97, 80, nullptr);
        output = new FerroxKnobP(kOutputRect, &listener, 1, 97, 80, nullptr);
        small = new FerroxKnob(kSmallRect, &listener, 3, 97, 60, nullptr);
        // 480 pixels over 48 steps make one step 10 pixels long, which the offsets of the stepped
        // drag cases are built on.
        for (FerroxKnobP* gain : {input, output}) {
            gain->dragRange = 480.f;
            gain->stepCount = 48.f;
        }
        // The link runs one way. The output knob gets none of its own, and the case that Alt-drags
        // the output relies on that.
        input->linkedKnob = output;
        for (CControl* knob : knobs()) {
            knob->setWheelInc(0.125f);
            knob->setDefaultValue(0.5f);
            // The tests that do not set a value themselves start from here; the disabled knob test
            // expects to find 0.25 untouched.
            knob->setValue(0.25f);
            frame.addView(knob);
        }
        frame.updateDirtyViews();
        // Some tests compare the complete log, so whatever the setup wrote must be gone before
        // they begin.
        log.clear();
    }

    std::vector<CControl*> knobs() const { return {input, output, small}; }

    // The event gets a local copy of the point, so the caller's click position stays fixed while
    // the later offsets are measured from it.
    void press(const CPoint& p, long buttons) {
        CPoint at = p;
        frame.onMouseDown(at, buttons);
    }
    void move(const CPoint& p, long buttons) {
        CPoint at = p;
        frame.onMouseMoved(at, buttons);
    }
    void release(const CPoint& p) {
        CPoint at = p;
        frame.onMouseUp(at, 0);
    }
    // Counts whole entries, not parts of them, so the tag must match exactly.
    long count(const std::string& entry) const { return std::count(log.begin(), log.end(), entry); }

    EventLog log;
    guitest::LoggingEditor editor;
    test::FakeListener listener;
    CFrame frame;
    FerroxKnobP* input = nullptr;
    FerroxKnobP* output = nullptr;
    FerroxKnob* small = nullptr;
};

// Offsets are in pixels from the click; each move is followed by the value expected there.
struct Move {
    int dx;
    int dy;
    float expected;
};

struct LinearDragCase {
    const char* name;
    float dragRange;
    float entry;
    std::vector<Move> moves;
};

TEST_F(KnobTest, LinearDragFollowsCombinedOffsetFromTheClick) {
    // The expected value is entry + (dx - dy) / dragRange, held within 0 and 1. From 0.5, an
    // offset of (-40, 40) gives 0.5 - 80 / 400 = 0.3, and equal travel right and down cancels out.
    // Offsets count from the click and not from the last move, so overshoot leaves no debt: after
    // 600 pixels right, coming back to 100 reads 0.25 + 100 / 400 = 0.5 at once.
    const LinearDragCase cases[] = {
        {"200 right", 400.f, 0.25f, {{200, 0, 0.75f}}},
        {"200 up", 400.f, 0.25f, {{0, -200, 0.75f}}},
        {"100 right and 100 up", 400.f, 0.25f, {{100, -100, 0.75f}}},
        {"100 right and 100 down", 400.f, 0.25f, {{100, 100, 0.25f}}},
        {"left and down lower it", 400.f, 0.5f, {{-40, 0, 0.4f}, {-40, 40, 0.3f}}},
        {"beyond both ends and back",
         400.f,
         0.25f,
         {{300, 0, 1.f}, {600, 0, 1.f}, {100, 0, 0.5f}, {-200, 0, 0.f}, {-400, 0, 0.f}, {0, 0, 0.25f}}},
        {"560 pixel range", 560.f, 0.25f, {{280, 0, 0.75f}, {0, 140, 0.f}}},
    };
    const CPoint click = centreOf(kSmallRect);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Range and entry value are set before the press, so the drag starts from them.
        small->dragRange = c.dragRange;
        small->setValue(c.entry);
        press(click, kLButton);
        for (const Move& m : c.moves) {
            move(offsetFrom(click, m.dx, m.dy), kLButton);
            EXPECT_FLOAT_EQ(small->getValue(), m.expected) << "at " << m.dx << ", " << m.dy;
        }
        // Releasing at the last position must leave the value where the last move put it.
        release(offsetFrom(click, c.moves.back().dx, c.moves.back().dy));
        EXPECT_FLOAT_EQ(small->getValue(), c.moves.back().expected);
        EXPECT_FALSE(small->isDragging());
    }
}

// One step of a gain-knob drag: offset from the click, buttons of the event, both knobs' values.
struct GainMove {
    int dx;
    int dy;
    long buttons;
    float input;
    float output;
};

struct GainDragCase {
    const char* name;
    bool dragOutput;  // else the input knob, which is linked to the output knob
    float inputEntry;
    float outputEntry;
    long pressButtons;
    std::vector<GainMove> moves;
};

// A plain step is 1 / 48 and a fine one a tenth of that; both take 10 pixels of travel.
constexpr float kStep = 1.f / 48.f;
constexpr float kFine = 1.f / 480.f;

TEST_F(KnobTest, SteppedDragCountsWholeStepsAndMovesTheLinkedKnobWithAlt) {
    const long L = kLButton, S = kLButton | kShift, A = kLButton | kAlt, SA = kLButton | kShift | kAlt;
    // Steps are counted from an anchor and cut towards zero: 9 and -9 pixels give none, and -25
    // gives two down. A change of Shift or Alt during the drag moves the anchor to that event
    // without changing a value, so after Shift arrives at 21 the next step falls at 31, not 30.
    // With Alt, the linked knob goes the opposite way by the same number of steps, and each knob
    // stops at its own end: from 0.98, three steps up reach 1, while the output still drops by its
    // full three.
    const GainDragCase cases[] = {
        {"9 px is no step", false, 0.5f, 0.5f, L, {{9, 0, L, 0.5f, 0.5f}}},
        {"10 px is one step", false, 0.5f, 0.5f, L, {{10, 0, L, 0.5f + kStep, 0.5f}}},
        {"-10 px is one step down", false, 0.5f, 0.5f, L, {{-10, 0, L, 0.5f - kStep, 0.5f}}},
        {"-9 px is no step", false, 0.5f, 0.5f, L, {{-9, 0, L, 0.5f, 0.5f}}},
        {"up and right add", false, 0.5f, 0.5f, L, {{6, -14, L, 0.5f + 2 * kStep, 0.5f}}},
        {"Shift from the click: fine steps, same travel",
         false,
         0.5f,
         0.5f,
         S,
         {{9, 0, S, 0.5f, 0.5f}, {10, 0, S, 0.5f + kFine, 0.5f}, {-25, 0, S, 0.5f - 2 * kFine, 0.5f}}},
        {"Shift pressed and released mid-drag",
         false,
         0.5f,
         0.5f,
         L,
         {{20, 0, L, 0.5f + 2 * kStep, 0.5f},
          {21, 0, S, 0.5f + 2 * kStep, 0.5f},  // re-anchors here without a change
          {31, 0, S, 0.5f + 2 * kStep + kFine, 0.5f},
          {32, 0, L, 0.5f + 2 * kStep + kFine, 0.5f},
          {42, 0, L, 0.5f + 3 * kStep + kFine, 0.5f}}},
        {"Alt-drag 30 up moves the output the other way",
         false,
         0.5f,
         0.5f,
         A,
         {{0, -30, A, 0.5f + 3 * kStep, 0.5f - 3 * kStep}, {0, 0, A, 0.5f, 0.5f}}},
        {"Alt-drag clamps the input on its own", false, 0.98f, 0.5f, A, {{0, -30, A, 1.f, 0.5f - 3 * kStep}}},
        {"Alt-drag clamps the output on its own",
         false,
         0.5f,
         0.03f,
         A,
         {{0, -30, A, 0.5f + 3 * kStep, 0.f}}},
        {"Shift+Alt: fine steps on both",
         false,
         0.5f,
         0.5f,
         SA,
         {{0, -30, SA, 0.5f + 3 * kFine, 0.5f - 3 * kFine}}},
        {"Alt pressed mid-drag counts from there",
         false,
         0.5f,
         0.5f,
         L,
         {{0, -20, L, 0.5f + 2 * kStep, 0.5f},
          {0, -21, A, 0.5f + 2 * kStep, 0.5f},
          {0, -31, A, 0.5f + 3 * kStep, 0.5f - kStep},
          {0, -32, L, 0.5f + 3 * kStep, 0.5f - kStep},  // Alt released: the output stays
          {0, -42, L, 0.5f + 4 * kStep, 0.5f - kStep}}},
        {"Alt-drag of the output moves only the output",
         true,
         0.5f,
         0.5f,
         A,
         {{0, -30, A, 0.5f, 0.5f + 3 * kStep}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        input->setValue(c.inputEntry);
        output->setValue(c.outputEntry);
        const CPoint click = centreOf(c.dragOutput ? kOutputRect : kInputRect);
        press(click, c.pressButtons);
        for (const GainMove& m : c.moves) {
            move(offsetFrom(click, m.dx, m.dy), m.buttons);
            // Both knobs are checked after every move, so a knob that should have stayed still is
            // caught at the event that moved it.
            EXPECT_FLOAT_EQ(input->getValue(), m.input) << "at " << m.dx << ", " << m.dy;
            EXPECT_FLOAT_EQ(output->getValue(), m.output) << "at " << m.dx << ", " << m.dy;
        }
        release(offsetFrom(click, c.moves.back().dx, c.moves.back().dy));
        EXPECT_FALSE(input->isDragging());
        EXPECT_FALSE(output->isDragging());
    }
}

// A drag opens with one "begin" and closes with one "end" for the knob under the mouse. A linked
// knob that moves along reports its values inside that bracket and gets no bracket of its own.
TEST_F(KnobTest, OneEditBracketPerDragForTheDraggedKnobOnly) {
    struct Case {
        const char* name;
        CControl* knob;
        long buttons;
        long linkedTag;  // -1: no linked knob moves
    };
    const Case cases[] = {
        {"linear knob", small, kLButton, -1},
        {"gain knob", input, kLButton, -1},
        {"gain knob with Alt", input, kLButton | kAlt, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (CControl* knob : knobs()) knob->setValue(0.5f);
        // Setting the values belongs to the preparation, so pending redraws are dealt with and the
        // log emptied before the drag starts.
        frame.updateDirtyViews();
        log.clear();
        const CPoint click = centreOf(c.knob->getViewSize());
        const std::string tag = std::to_string(c.knob->getTag());
        press(click, c.buttons);
        // Six moves of 10 pixels up. For the gain knob that is six steps, from 0.5 to 0.5 + 6 / 48
        // = 0.625, which stays clear of the upper end.
        for (int dy = -10; dy >= -60; dy -= 10) move(offsetFrom(click, 0, dy), c.buttons);
        release(offsetFrom(click, 0, -60));

        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.front(), "begin " + tag);
        EXPECT_EQ(log.back(), "end " + tag);
        EXPECT_EQ(count("begin " + tag), 1);
        EXPECT_EQ(count("end " + tag), 1);
        EXPECT_GE(count("value " + tag), 1);
        const std::string linked = std::to_string(c.linkedTag);
        if (c.linkedTag >= 0) {
            EXPECT_GE(count("value " + linked), 1);
        }
        // The counts above cannot see unexpected entries. This pass rejects any other text, such
        // as a "begin" for the linked knob.
        for (const std::string& entry : log) {
            const bool expected = entry == "begin " + tag || entry == "end " + tag ||
                                  entry == "value " + tag || (c.linkedTag >= 0 && entry == "value " + linked);
            EXPECT_TRUE(expected) << entry;
        }
        EXPECT_GT(editor.idleCalls, 0);  // the drag keeps the editor's idle work going
    }
}

// Every value a drag gives the knob is reported, also a change too small to show another sub-image:
// a pixel of a 400-pixel drag, one fine step of a gain knob and of the knob it is linked to.
TEST_F(KnobTest, EveryValueOfADragIsReportedHoweverSmall) {
    struct Case {
        const char* name;
        CControl* knob;
        long buttons;
        std::vector<int> dx;               // successive offsets from the click, pixels right
        std::vector<std::string> reports;  // tags of the reports, in order
        std::vector<float> values;         // their values
    };
    const float f = kFine;
    // A report follows a change of value, not a move. The Shift case moves to 10 and then 15
    // pixels, both of which are one fine step, so a single report is expected. The linear knob
    // changes with each pixel, and going back from 3 to 2 is reported again. With Shift+Alt the
    // dragged knob reports before the linked one.
    const Case cases[] = {
        {"linear knob, pixel by pixel",
         small,
         kLButton,
         {1, 2, 3, 2},
         {"value 3", "value 3", "value 3", "value 3"},
         {0.25f + 1 / 400.f, 0.25f + 2 / 400.f, 0.25f + 3 / 400.f, 0.25f + 2 / 400.f}},
        {"gain knob, one Shift step", input, kLButton | kShift, {10, 15}, {"value 0"}, {0.25f + f}},
        {"gain knob with Shift+Alt",
         input,
         kLButton | kShift | kAlt,
         {10},
         {"value 0", "value 1"},
         {0.25f + f, 0.25f - f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (CControl* knob : knobs()) knob->setValue(0.25f);
        frame.updateDirtyViews();
        log.clear();
        // The listener keeps its values apart from the shared log, so clearing the log alone would
        // leave those of the previous case.
        listener.values.clear();
        const CPoint click = centreOf(c.knob->getViewSize());
        press(click, c.buttons);
        for (int dx : c.dx) move(offsetFrom(click, dx, 0), c.buttons);
        release(offsetFrom(click, c.dx.back(), 0));
        std::vector<std::string> expected{"begin " + std::to_string(c.knob->getTag())};
        expected.insert(expected.end(), c.reports.begin(), c.reports.end());
        expected.push_back("end " + std::to_string(c.knob->getTag()));
        // Comparing the whole log also shows that the release adds no value report of its own and
        // that nothing falls outside the bracket.
        EXPECT_EQ(log, expected);
        // The loop below indexes both vectors by the same counter, so a difference in length has
        // to end the test here.
        ASSERT_EQ(listener.values.size(), c.values.size());
        for (std::size_t i = 0; i < c.values.size(); ++i)
            EXPECT_FLOAT_EQ(listener.values[i], c.values[i]) << i;
    }
}

TEST_F(KnobTest, PressesThatAreNotOrdinaryDrags) {
    struct Case {
        const char* name;
        long buttons;
        bool listenerTakesModifiers;
        float afterPress;
        bool drags;
        std::vector<std::string> log;
    };
    // The T in the expected entries stands for the tag of the knob under test. Control alone sets
    // the default of 0.5 within a complete bracket at the press, and the move after it has no
    // effect. Adding Shift turns the same click into a drag, so its log holds just the "begin" at
    // this point. A modifier click that the listener takes leaves neither a log entry nor a drag.
    const Case cases[] = {
        {"Ctrl-click restores the default",
         kLButton | kControl,
         false,
         0.5f,
         false,
         {"begin T", "value T", "end T"}},
        {"Ctrl+Shift-click is a drag", kLButton | kControl | kShift, false, 0.25f, true, {"begin T"}},
        {"right button", kRButton, false, 0.25f, false, {}},
        {"middle button", kMButton, false, 0.25f, false, {}},
        {"modifier click taken by the listener", kLButton | kShift, true, 0.25f, false, {}},
    };
    for (const Case& c : cases) {
        for (CControl* knob : knobs()) {
            SCOPED_TRACE(std::string(c.name) + ", tag " + std::to_string(knob->getTag()));
            knob->setValue(0.25f);
            frame.updateDirtyViews();
            log.clear();
            // Makes the listener answer 1 to modifier clicks, which is how it claims the press for
            // itself.
            listener.takeModifierClicks = c.listenerTakesModifiers;
            const CPoint click = centreOf(knob->getViewSize());
            press(click, c.buttons);
            EXPECT_FLOAT_EQ(knob->getValue(), c.afterPress);
            std::vector<std::string> expected;
            // The entry is copied because the same case runs again for the next knob. Just the
            // last character is replaced, so the T must stay at the end of the text.
            for (std::string entry : c.log)
                expected.push_back(entry.replace(entry.size() - 1, 1, std::to_string(knob->getTag())));
            EXPECT_EQ(log, expected);
            move(offsetFrom(click, 0, -100), c.buttons);
            if (c.drags)
                EXPECT_GT(knob->getValue(), c.afterPress);
            else
                EXPECT_FLOAT_EQ(knob->getValue(), c.afterPress);
            release(offsetFrom(click, 0, -100));
        }
    }
    listener.takeModifierClicks = false;
    // Shows that the listener was really asked about modifier clicks during the cases above.
    EXPECT_GT(listener.modifierClicks, 0);
}

// The events go straight to the knob instead of through the frame, so the knob's own refusal and
// its return value are what is tested. The move and release that follow a refused press must be
// harmless too.
TEST_F(KnobTest, DisabledKnobIgnoresTheMouse) {
    for (CControl* knob : knobs()) {
        SCOPED_TRACE(knob->getTag());
        knob->setMouseEnabled(false);
        CPoint click = centreOf(knob->getViewSize());
        EXPECT_EQ(knob->onMouseDown(click, kLButton), kMouseEventNotHandled);
        CPoint away = offsetFrom(click, 50, -50);
        knob->onMouseMoved(away, kLButton);
        knob->onMouseUp(away, 0);
        EXPECT_FLOAT_EQ(knob->getValue(), 0.25f);
    }
    EXPECT_TRUE(log.empty());
}

TEST_F(KnobTest, WheelStepsByTheWheelIncrementAndATenthWithShift) {
    struct Case {
        float notches;
        long buttons;
        float delta;
    };
    // The change is notches * 0.125, and a tenth of it with Shift: -2 notches give -2 * 0.0125 =
    // -0.025. The gain knobs are not rounded to their steps here, since 0.5125 would be 24.6 steps
    // of 48.
    const Case cases[] = {
        {1.f, 0, 0.125f}, {-1.f, 0, -0.125f}, {1.f, kShift, 0.0125f}, {-2.f, kShift, -0.025f}};
    for (const Case& c : cases) {
        for (CControl* knob : knobs()) {
            SCOPED_TRACE(::testing::Message() << "tag " << knob->getTag() << ", notches " << c.notches);
            knob->setValue(0.5f);
            frame.onWheel(centreOf(knob->getViewSize()), c.notches, c.buttons);
            EXPECT_FLOAT_EQ(knob->getValue(), 0.5f + c.delta);
        }
    }
}

// The two knob types are siblings: both answer to the shared bases, but neither to the other's
// name. They are built outside the fixture, without listener or frame, so the fields still hold
// their defaults.
TEST(KnobTypes, AnswerTheirOwnNameAndTheirBases) {
    FerroxKnob linear(kSmallRect, nullptr, 3, 97, 60, nullptr);
    FerroxKnobP stepped(kInputRect, nullptr, 0, 97, 80, nullptr);
    struct Case {
        const char* name;
        bool linear;
        bool stepped;
    };
    const Case cases[] = {{"FerroxKnob", true, false}, {"FerroxKnobP", false, true},
                          {"CAnimKnob", true, true},   {"CKnob", true, true},
                          {"CControl", true, true},    {"CView", true, true},
                          {"FerroxVU", false, false},  {"", false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(linear.isTypeOf(c.name), c.linear) << c.name;
        EXPECT_EQ(stepped.isTypeOf(c.name), c.stepped) << c.name;
    }
    // A null name has to be answered with false rather than read.
    EXPECT_FALSE(linear.isTypeOf(nullptr));
    // A default step count of 1 would make a whole drag range a single step, which is why the
    // fixture sets its own range and count on the gain knobs.
    EXPECT_FLOAT_EQ(linear.dragRange, 400.f);
    EXPECT_FLOAT_EQ(stepped.dragRange, 400.f);
    EXPECT_FLOAT_EQ(stepped.stepCount, 1.f);
    EXPECT_EQ(stepped.linkedKnob, nullptr);
}

}  // namespace
}  // namespace ferrox
