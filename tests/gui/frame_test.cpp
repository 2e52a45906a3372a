// The frame: ownership of its views, redraw of dirty views with their overlaps, presenting, and the
// routing of input to the view that took a press.
#include <gtest/gtest.h>

#include <string>

#include "platform/os/headless_window.h"
#include "tests/gui/gui_test_support.h"

using namespace VSTGUI;

namespace {

// An opaque rectangle of one colour that logs its draws and input and counts its instances.
class ProbeView : public CView {
  public:
    // The log is held by reference, so the vector must outlive every probe. FrameTest meets this
    // by releasing the frame in its destructor body, before its members go.
    ProbeView(const CRect& rect, std::uint32_t argb, std::string probeName,
              std::vector<std::string>& eventLog)
        : CView(rect), colour(argb), name(std::move(probeName)), log(eventLog) {
        ++alive;
    }
    ~ProbeView() override { --alive; }
    void draw(CDrawContext* context) override {
        context->setFillColor(MakeCColor(static_cast<unsigned char>(colour >> 16),
                                         static_cast<unsigned char>(colour >> 8),
                                         static_cast<unsigned char>(colour)));
        context->fillRect(size);
        log.push_back("draw " + name);
        // This override does not call CView::draw, so it clears the flag itself. The check that a
        // second updateDirtyViews returns false needs views that are clean after drawing.
        setDirty(false);
    }
    CMouseEventResult onMouseDown(CPoint& where, long buttons) override {
        // Logs the buttons twice, first as passed in and then as getMouseButtons() reports them
        // during the call, so a test sees whether the two agree.
        log.push_back("down " + name + " " + std::to_string(where.x) + " " + std::to_string(buttons) + " " +
                      std::to_string(getMouseButtons()));
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseMoved(CPoint& where, long buttons) override {
        log.push_back("move " + name + " " + std::to_string(where.x) + " " + std::to_string(buttons));
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseUp(CPoint& where, long buttons) override {
        log.push_back("up " + name + " " + std::to_string(where.x) + " " + std::to_string(buttons));
        return kMouseEventHandled;
    }
    // Static, so it carries over from test to test: a probe leaked by one test would upset the
    // exact counts expected in a later one.
    static int alive;

  private:
    std::uint32_t colour;
    std::string name;
    std::vector<std::string>& log;
};
int ProbeView::alive = 0;

class FrameTest : public ::testing::Test {
  protected:
    FrameTest() : frame(new CFrame(CRect(0, 0, 100, 50), nullptr, nullptr)) {
        // a and b share x 30 to 40, y 10 to 30, while c starts at x 80 and touches neither. The
        // tests' sample points and expected draw lists depend on these rectangles.
        a = new ProbeView(CRect(0, 0, 40, 40), 0xff0000u, "a", log);
        b = new ProbeView(CRect(30, 10, 70, 30), 0x00ff00u, "b", log);
        c = new ProbeView(CRect(80, 0, 100, 20), 0x0000ffu, "c", log);
        // The order of adding is the stacking order: b is drawn after a and gets a press in the
        // shared area first.
        for (CView* v : {static_cast<CView*>(a), static_cast<CView*>(b), static_cast<CView*>(c)})
            frame->addView(v);
    }
    ~FrameTest() override {
        // Releasing the frame also releases the views still on it. The pointer is null when a test
        // has already released the frame itself.
        if (frame != nullptr) frame->forget();
    }
    // Reads the frame's own draw context, not the window, so comparing it with presentedPixels()
    // checks the presenting step.
    std::uint32_t pixel(int x, int y) const { return frame->getDrawContext()->getPixel(x, y); }

    std::vector<std::string> log;
    CFrame* frame;
    ProbeView* a;
    ProbeView* b;
    ProbeView* c;
};

TEST_F(FrameTest, RedrawsDirtyViewsWithEveryOverlappingViewInOrder) {
    // Newly added views start out needing a draw. This update and the clear of the log give the
    // test a known, fully drawn start.
    frame->updateDirtyViews();
    log.clear();
    EXPECT_FALSE(frame->updateDirtyViews()) << "nothing dirty, nothing drawn";
    EXPECT_TRUE(log.empty());
    a->setDirty(true);
    EXPECT_TRUE(frame->updateDirtyViews());
    // a's area is redrawn: a, then b over it (they overlap); c is elsewhere and stays.
    EXPECT_EQ(log, (std::vector<std::string>{"draw a", "draw b"}));
    // (35, 15) lies in both a and b and must be b's green. (35, 35) is below b's bottom edge at
    // 30, so a's red shows, and (50, 45) is in no view.
    EXPECT_EQ(pixel(35, 15), 0xff00ff00u) << "the later view stays on top";
    EXPECT_EQ(pixel(35, 35), 0xffff0000u);
    EXPECT_EQ(pixel(50, 45), 0xff000000u) << "frame ground without a background image";
    // The headless window shows what was drawn.
    const auto& shown = frame->getHeadlessWindow()->presentedPixels();
    // ASSERT rather than EXPECT leaves the test at the first difference, where a wrong image could
    // otherwise report up to 5000 failures.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) ASSERT_EQ(shown[static_cast<std::size_t>(y * 100 + x)], pixel(x, y));
}

TEST_F(FrameTest, BackgroundIsDrawnUnderTheDirtyArea) {
    auto* ground = new CBitmap(100, 50);
    for (int i = 0; i < 100 * 50; ++i) ground->getPixels()[i] = 0xff404040u;
    frame->setBackground(ground);
    // Gives up the test's reference. The bitmap is still drawn afterwards, so the frame has to
    // hold one of its own.
    ground->forget();
    // Taking a away leaves (10, 10) covered by no view, so the background must show there, while
    // (50, 20) is still inside b.
    frame->removeView(a);
    frame->updateDirtyViews();
    EXPECT_EQ(pixel(10, 10), 0xff404040u);
    EXPECT_EQ(pixel(50, 20), 0xff00ff00u);
}

TEST_F(FrameTest, PressGoesToTopmostEnabledViewAndTheDragStaysWithIt) {
    CPoint p(35, 15);  // a and b overlap here; b was added later
    frame->onMouseDown(p, kLButton | kShift);
    p = CPoint(90, 45);  // outside b: still b's drag
    frame->onMouseMoved(p, kLButton);
    frame->onMouseDown(p, kLButton | kRButton);  // a second button: a change for the tracking view
    frame->onMouseUp(p, kRButton);               // one of two released: still tracking
    frame->onMouseUp(p, 0);
    frame->onMouseMoved(p, 0);  // after the release nobody tracks
    // The last number is the button state: 9 is left (1) plus shift (8), 5 is left plus right (4),
    // and 4 is right alone. Button changes during the drag arrive as moves, and only the release
    // that leaves no button gives an "up". The final move adds no entry.
    EXPECT_EQ(log, (std::vector<std::string>{"down b 35 9 9", "move b 90 1", "move b 90 5", "move b 90 4",
                                             "up b 90 0"}));
    log.clear();
    // With b disabled, the same point falls through to a, the next view beneath it.
    b->setMouseEnabled(false);
    p = CPoint(35, 15);
    frame->onMouseDown(p, kLButton);
    frame->onMouseUp(p, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"down a 35 1 1", "up a 35 0"}));
}

TEST_F(FrameTest, RemovingTheTrackingViewEndsItsDrag) {
    CPoint p(35, 15);
    frame->onMouseDown(p, kLButton);
    // Removes and frees b in mid-drag. The point also lies in a, so the single log entry shows
    // that the drag is not handed on to the view below either.
    frame->removeView(b);
    frame->onMouseMoved(p, kLButton);
    frame->onMouseUp(p, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"down b 35 1 1"}));
    EXPECT_EQ(ProbeView::alive, 2);
}

TEST_F(FrameTest, AViewRemovedByAnEarlierDrawIsNeitherTouchedNorDrawn) {
    // a's draw takes b off the frame (and so frees it) while the frame is drawing a's area, where b
    // would come next.
    class RemovingView : public CView {
      public:
        // Covers the whole 100 x 50 frame, so the area being redrawn includes the victim wherever
        // it sits.
        RemovingView(CFrame* owner, CView* victim)
            : CView(CRect(0, 0, 100, 50)), frame(owner), gone(victim) {}
        void draw(CDrawContext* context) override {
            if (gone != nullptr) frame->removeView(gone);
            // The pointer is dead once removeView has released the view, so a later draw must not
            // use it again.
            gone = nullptr;
            CView::draw(context);
        }

      private:
        CFrame* frame;
        CView* gone;
    };
    frame->removeView(a);
    frame->removeView(c);
    frame->updateDirtyViews();
    // Passing false takes b off without releasing it. It can then be added again behind the
    // remover, which makes it next in the draw order.
    frame->removeView(b, false);
    auto* remover = new RemovingView(frame, b);
    frame->addView(remover);
    frame->addView(b);
    log.clear();
    frame->updateDirtyViews();
    // The message after << is evaluated only if the check fails, so front() is never called on an
    // empty log.
    EXPECT_TRUE(log.empty()) << log.front();
    EXPECT_EQ(ProbeView::alive, 0);
    EXPECT_EQ(frame->getNbViews(), 1);
}

TEST_F(FrameTest, OwnsItsViewsAndRefusesDoubleAdds) {
    EXPECT_EQ(ProbeView::alive, 3);
    EXPECT_FALSE(frame->addView(a)) << "already on the frame";
    EXPECT_FALSE(frame->addView(nullptr));
    // a now has two references, the frame's and this one. Releasing the frame frees b and c but
    // leaves a, with its frame pointer cleared, until the forget below.
    a->remember();  // someone else keeps a alive past the frame
    frame->forget();
    // Keeps the fixture's destructor from releasing the frame a second time.
    frame = nullptr;
    EXPECT_EQ(ProbeView::alive, 1);
    EXPECT_EQ(a->getFrame(), nullptr);
    a->forget();
    EXPECT_EQ(ProbeView::alive, 0);
}

TEST_F(FrameTest, IsTypeOfAnswersTheClassAndItsBases) {
    struct Case {
        CView* view;
        const char* name;
        bool expected;
    };
    auto* knob = new CAnimKnob(CRect(0, 0, 1, 1), nullptr, 0, 1, 1, nullptr);
    auto* hs = new CHorizontalSwitch(CRect(0, 0, 1, 1), nullptr, 0, 1, 1, 2, nullptr);
    auto* vs = new CVerticalSwitch(CRect(0, 0, 1, 1), nullptr, 0, 1, 1, 2, nullptr);
    auto* button = new COnOffButton(CRect(0, 0, 1, 1), nullptr, 0, nullptr);
    auto* text = new CTextEdit(CRect(0, 0, 1, 1), nullptr, 0);
    // The false entries cover a sibling class, an unrelated class and a null name, which must
    // answer false. The frame is a CView but not a CControl.
    const Case cases[] = {
        {knob, "CAnimKnob", true},       {knob, "CKnob", true},          {knob, "CControl", true},
        {knob, "CView", true},           {knob, "CFrame", false},        {knob, nullptr, false},
        {hs, "CHorizontalSwitch", true}, {hs, "CVerticalSwitch", false}, {hs, "CControl", true},
        {vs, "CVerticalSwitch", true},   {button, "COnOffButton", true}, {button, "CKnob", false},
        {text, "CTextEdit", true},       {frame, "CFrame", true},        {frame, "CView", true},
        {frame, "CControl", false},
    };
    for (const Case& entry : cases)
        EXPECT_EQ(entry.view->isTypeOf(entry.name), entry.expected) << (entry.name ? entry.name : "null");
    // These five were never added to the frame, so the test must drop their references. The frame
    // itself is left to the fixture.
    for (CView* v : {static_cast<CView*>(knob), static_cast<CView*>(hs), static_cast<CView*>(vs),
                     static_cast<CView*>(button), static_cast<CView*>(text)})
        v->forget();
}

}  // namespace

namespace {

// Which focus view makes the window ask for the keyboard, and which lets go when the pointer leaves.
TEST(FrameKeyboard, OnlyViewsThatUseKeysTakeTheKeyboardAndOnlyATextFieldKeepsItOutside) {
    // make is a plain function pointer, which lambdas without captures convert to. wanted is
    // whether focus makes the window ask for the keyboard, keptOutside whether focus survives the
    // pointer leaving.
    struct Case {
        const char* name;
        CControl* (*make)();
        bool wanted;
        bool keptOutside;
    };
    const Case cases[] = {
        {"switch",
         [] {
             // The cast gives the lambda the return type CControl*. Without it the type would be
             // the concrete class and the conversion to make's pointer type would not compile.
             return static_cast<CControl*>(
                 new CHorizontalSwitch(CRect(0, 0, 40, 30), nullptr, 1, 2, 30, 2, nullptr));
         },
         false, false},
        {"button",
         [] { return static_cast<CControl*>(new COnOffButton(CRect(0, 0, 40, 30), nullptr, 1, nullptr)); },
         false, false},
        {"knob",
         [] {
             return static_cast<CControl*>(new CAnimKnob(CRect(0, 0, 40, 40), nullptr, 1, 97, 40, nullptr));
         },
         true, false},
        {"text field",
         [] { return static_cast<CControl*>(new CTextEdit(CRect(0, 0, 40, 12), nullptr, 1, "0.00")); }, true,
         true},
    };
    for (const Case& c : cases) {
        // A new frame for each case, so no focus or keyboard request carries over from the one
        // before.
        CFrame* frame = new CFrame(CRect(0, 0, 100, 50), nullptr, nullptr);
        CControl* control = c.make();
        frame->addView(control);
        frame->setFocusView(control);
        EXPECT_EQ(frame->getHeadlessWindow()->keyboardWanted(), c.wanted) << c.name;
        // Goes in through the window's event sink, the way the window itself reports events to the
        // frame.
        frame->getHeadlessWindow()->eventSink()->windowPointerLeft();
        EXPECT_EQ(frame->getFocusView() == control, c.keptOutside) << c.name;
        // The request has to end with the focus: the knob goes from wanted to not wanted, the text
        // field stays wanted, and the switch and button never ask.
        EXPECT_EQ(frame->getHeadlessWindow()->keyboardWanted(), c.wanted && c.keptOutside) << c.name;
        frame->forget();
    }
}

}  // namespace
