// The text field: text made from the value when drawn, and in-place editing as in a native edit box
// (opened with everything selected, caret keys, selection, double click), ended by Enter, by the loss of
// focus, or cancelled by Escape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/os/headless_window.h"
#include "platform/os/tick_count.h"
#include "tests/gui/gui_test_support.h"

using namespace VSTGUI;

namespace {

// The tick count, driven by the test: presses are double clicks only when the test says so.
std::uint32_t testNow = 0;
// A plain function, so that its address can be given to setTickCountSourceForTesting. It reads
// testNow at each call, so a test moves the clock by changing that variable between two events and
// never has to wait.
std::uint32_t testTicks() { return testNow; }

// A character key has no virtual code, and a key made by vk below has character 0, so an event
// carries one or the other.
CKeyCode ch(char c, long modifiers = 0) { return CKeyCode{c, VirtualKey::kNone, modifiers}; }
CKeyCode vk(VirtualKey virt, long modifiers = 0) { return CKeyCode{0, virt, modifiers}; }

// Maps the range 0 to 1 onto -24 to 24 with two decimals: 0.625 * 48 - 24 gives "6.00". The size
// passed to snprintf counts the terminator, so the text always fits a buffer of
// kTextEditMaxLength.
void formatGain(float value, char* text) {
    std::snprintf(text, kTextEditMaxLength, "%2.2f", static_cast<double>(value * 48.f - 24.f));
}

// A 100 x 40 frame with two fields side by side. Tests send their events through the frame, so
// focus and key routing are exercised together with the field.
class TextEditTest : public ::testing::Test {
  protected:
    TextEditTest()
        : listener(log), editor(log.lines), frame(new CFrame(CRect(0, 0, 100, 40), nullptr, &editor)) {
        // testNow outlives the fixture, so each test resets it before the fields exist and starts
        // from the same time.
        testNow = 100000;
        ferrox::os::setTickCountSourceForTesting(testTicks);
        field = new CTextEdit(CRect(10, 10, 40, 22), &listener, 1001, "");
        field->setStringConvert(formatGain);
        field->setTransparency(true);
        field->setFontColor(MakeCColor(168, 168, 168));
        frame->addView(field);
        // This field gets no conversion function and no font colour of its own; the drawing test
        // expects its "x" in white.
        other = new CTextEdit(CRect(60, 10, 90, 22), &listener, 1002, "x");
        frame->addView(other);
    }
    ~TextEditTest() override {
        // Released in the destructor body, while the listener and the editor are still alive:
        // members are destroyed only after the body has run, and the frame and fields hold
        // pointers to both.
        frame->forget();
        ferrox::os::setTickCountSourceForTesting(nullptr);
    }

  public:  // the cases of FocusLossEndsEditingLikeEnter drive the fixture
    // A press a second after the previous one: never part of a double click.
    void press(int x, int y) {
        // Time moves before the press, so the press is also separate from one that a test sent to
        // the frame directly.
        testNow += 1000;
        CPoint p(x, y);
        frame->onMouseDown(p, kLButton);
        frame->onMouseUp(p, 0);
    }
    // Sends one key press per character to whatever holds the focus. The frame's answer is
    // ignored, so a character that the field drops does not fail here.
    void type(const std::string& keys) {
        for (char c : keys) {
            CKeyCode key{c, VirtualKey::kNone, 0};
            frame->onKeyDown(key);
        }
    }
    void key(VirtualKey virt) {
        CKeyCode code{0, virt, 0};
        frame->onKeyDown(code);
    }
    // Reads the stored text. The text in an open box is read with getEditText instead, so tests
    // call this once editing has ended.
    std::string text() const {
        char buffer[kTextEditMaxLength];
        field->getText(buffer);
        return buffer;
    }

    // The log must be declared before the listener and the editor, which keep references to it,
    // and the editor before the frame, which is constructed with its address.
    guitest::EventLog log;
    guitest::RecordingListener listener;
    guitest::LoggingEditor editor;
    CFrame* frame;
    CTextEdit* field;
    CTextEdit* other;
};

TEST_F(TextEditTest, DrawingMakesTheTextFromTheValue) {
    struct Case {
        float value;
        const char* text;
    };
    // The text is checked after updateDirtyViews, since drawing is what runs formatGain. For
    // example 0.5 * 48 - 24 is 0, hence "0.00".
    for (const Case& c :
         {Case{0.5f, "0.00"}, Case{1.f, "24.00"}, Case{0.f, "-24.00"}, Case{0.625f, "6.00"}}) {
        field->setValue(c.value);
        frame->updateDirtyViews();
        EXPECT_EQ(text(), c.text) << c.value;
    }
    // Transparent: only the text is drawn, centred in the field, in its colour, over the ground.
    field->setValue(0.5f);
    frame->redraw();
    // The reference starts as opaque black and gets the same two strings through a drawing context
    // of its own, so the frame must match it pixel for pixel, ground included.
    std::vector<std::uint32_t> expected(100 * 40, 0xff000000u);
    CDrawContext reference(expected.data(), 100, 40);
    reference.setFontColor(MakeCColor(168, 168, 168));
    reference.drawString("0.00", CRect(10, 10, 40, 22), false, kCenterText);
    reference.setFontColor(kWhiteCColor);
    reference.drawString("x", CRect(60, 10, 90, 22), false, kCenterText);
    int lit = 0;
    unsigned brightest = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x) {
            const std::uint32_t p = frame->getDrawContext()->getPixel(x, y);
            ASSERT_EQ(p, expected[static_cast<std::size_t>(y * 100 + x)]) << x << "," << y;
            // Only the left half is examined here. The other field begins at x = 60 and draws in
            // white, which would break the limit of 168.
            if (x < 50 && p != 0xff000000u) {
                ++lit;
                EXPECT_TRUE(x >= 10 && x < 40 && y >= 10 && y < 22) << "outside the field: " << x << "," << y;
                EXPECT_LE(guitest::rgba(p).r, 168u);
                brightest = std::max(brightest, guitest::rgba(p).r);
            }
        }
    // A blank frame would match a blank reference, so the count and the peak show that text was
    // really drawn. Red alone is enough because the colour is a grey.
    EXPECT_GT(lit, 20) << "the digits are drawn";
    EXPECT_EQ(brightest, 168u) << "the digits reach their colour";
}

TEST_F(TextEditTest, EnterEndsEditingAndReportsTheTypedText) {
    field->setValue(0.5f);
    frame->updateDirtyViews();
    press(20, 15);
    ASSERT_TRUE(field->isEditing());
    EXPECT_EQ(field->getEditText(), "0.00");
    // The end of the selection is one past its last character, so the four characters of "0.00"
    // give 0 and 4.
    EXPECT_EQ(field->getEditing().selectionStart(), 0u);
    EXPECT_EQ(field->getEditing().selectionEnd(), 4u) << "opens with the whole text selected";
    type("6");  // replaces the selection
    EXPECT_TRUE(log.lines.empty()) << "nothing is reported while typing";
    key(VirtualKey::kReturn);
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(text(), "6");
    // The value is still 0.5: editing changes the text, and the listener is told through
    // valueChanged. Comparing the whole log also shows that no begin or end was logged.
    EXPECT_EQ(log.lines, (std::vector<std::string>{guitest::changed(1001, 0.5f)}));
    EXPECT_EQ(frame->getFocusView(), nullptr);
}

TEST_F(TextEditTest, FocusLossEndsEditingLikeEnter) {
    struct Case {
        const char* how;
        // The lambdas capture nothing, so they convert to plain function pointers and receive the
        // fixture as an argument. Access goes through a TextEditTest reference, which protected
        // members would not allow from a derived test.
        void (*end)(TextEditTest&);
    };
    // The point (5, 35) lies outside both fields, and (70, 15) lies inside the other one.
    const Case cases[] = {
        {"window focus lost", [](TextEditTest& t) { t.frame->onFocusLost(); }},
        {"click on the ground", [](TextEditTest& t) { t.press(5, 35); }},
        {"click on another field", [](TextEditTest& t) { t.press(70, 15); }},
    };
    for (const Case& c : cases) {
        field->setText("1.5");
        // Each case starts without a focused view. The log is cleared after this, so that anything
        // reported while a box closes here is not counted.
        frame->setFocusView(nullptr);
        log.lines.clear();
        press(20, 15);
        // Home drops the selection made on opening, so the minus sign is inserted in front of
        // "1.5" instead of replacing it.
        key(VirtualKey::kHome);
        type("-");
        c.end(*this);
        EXPECT_FALSE(field->isEditing()) << c.how;
        EXPECT_EQ(text(), "-1.5") << c.how;
        EXPECT_EQ(log.lines, (std::vector<std::string>{guitest::changed(1001, 0.f)})) << c.how;
    }
}

TEST_F(TextEditTest, EscapeCancelsAndUnchangedTextIsNotReported) {
    field->setText("3.00");
    press(20, 15);
    type("99");
    key(VirtualKey::kEscape);
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(text(), "3.00");
    // The log is not cleared between the two rounds, so the check below covers the cancelled edit
    // as well as the unchanged one.
    press(20, 15);
    key(VirtualKey::kReturn);  // opened and closed without a change
    EXPECT_TRUE(log.lines.empty());
    CKeyCode letter{'a', VirtualKey::kNone, 0};
    // Called on the field directly, past the frame's routing. The answer -1 means that the key was
    // not used.
    EXPECT_EQ(other->onKeyDown(letter), -1) << "a field that is not editing takes no keys";
}

TEST_F(TextEditTest, TextIsBoundedToTheBuffer) {
    field->setText(std::string(400, 'a').c_str());
    // One character less than the buffer, which leaves room for the terminator.
    EXPECT_EQ(field->getTextString().size(), static_cast<std::size_t>(kTextEditMaxLength - 1));
    press(20, 15);
    // The caret must be at the end with nothing selected, otherwise the first "b" would replace
    // the whole text.
    key(VirtualKey::kEnd);
    type("bbbb");  // the field is full: further characters are dropped
    key(VirtualKey::kReturn);
    // Eight spare bytes filled with '#' show any write past the capacity: index kTextEditMaxLength
    // is the first byte that getText must not touch.
    char buffer[kTextEditMaxLength + 8];
    std::fill(std::begin(buffer), std::end(buffer), '#');
    field->getText(buffer);
    EXPECT_EQ(buffer[kTextEditMaxLength - 1], '\0');
    EXPECT_EQ(buffer[kTextEditMaxLength], '#') << "nothing written past the capacity";
    EXPECT_TRUE(log.lines.empty());
    press(20, 15);
    type("b");  // a full text that is selected is replaced
    key(VirtualKey::kReturn);
    EXPECT_EQ(text(), "b");
}

// Keys after the field opened on "0.00" (all selected), and the text that Enter then stores.
TEST_F(TextEditTest, KeysEditLikeANativeEditBox) {
    const long S = kShift;
    struct Case {
        const char* name;
        std::vector<CKeyCode> keys;
        const char* stored;
    };
    // Each row starts from "0.00" with positions 0 to 4. For Shift+Left, End puts the caret at 4,
    // two steps select 2 to 4, and '5' replaces "00" to give "0.5". For Shift+Home, the caret at 3
    // selects 0 to 3, and '9' leaves "90".
    const Case cases[] = {
        {"typing replaces the selection", {ch('6')}, "6"},
        {"Left collapses to the start", {vk(VirtualKey::kLeft), ch('-')}, "-0.00"},
        {"Right collapses to the end", {vk(VirtualKey::kRight), ch('5')}, "0.005"},
        {"Home, then Right moves one", {vk(VirtualKey::kHome), vk(VirtualKey::kRight), ch('1')}, "01.00"},
        {"End, then Left moves one", {vk(VirtualKey::kEnd), vk(VirtualKey::kLeft), ch('7')}, "0.070"},
        {"Left stops at the start", {vk(VirtualKey::kHome), vk(VirtualKey::kLeft), ch('+')}, "+0.00"},
        {"Right stops at the end", {vk(VirtualKey::kEnd), vk(VirtualKey::kRight), ch('1')}, "0.001"},
        {"Shift+Left extends",
         {vk(VirtualKey::kEnd), vk(VirtualKey::kLeft, S), vk(VirtualKey::kLeft, S), ch('5')},
         "0.5"},
        {"Shift+Right extends", {vk(VirtualKey::kHome), vk(VirtualKey::kRight, S), ch('3')}, "3.00"},
        {"Shift+Home selects back to the start",
         {vk(VirtualKey::kEnd), vk(VirtualKey::kLeft), vk(VirtualKey::kHome, S), ch('9')},
         "90"},
        {"Shift+End selects to the end",
         {vk(VirtualKey::kHome), vk(VirtualKey::kRight), vk(VirtualKey::kEnd, S), ch('2')},
         "02"},
        {"Backspace removes the selection", {vk(VirtualKey::kBack)}, ""},
        {"Delete removes the selection", {vk(VirtualKey::kDelete), ch('4')}, "4"},
        {"Backspace removes the character before", {vk(VirtualKey::kEnd), vk(VirtualKey::kBack)}, "0.0"},
        {"Delete removes the character after", {vk(VirtualKey::kHome), vk(VirtualKey::kDelete)}, ".00"},
        {"Backspace at the start, Delete at the end",
         {vk(VirtualKey::kHome), vk(VirtualKey::kBack), vk(VirtualKey::kEnd), vk(VirtualKey::kDelete)},
         "0.00"},
        {"Ctrl+A selects all", {vk(VirtualKey::kEnd), ch('a', kControl), ch('8')}, "8"},
        {"Ctrl+Shift+A too", {vk(VirtualKey::kHome), ch('A', kControl | kShift), ch('8')}, "8"},
        {"a shortcut with Ctrl types nothing",
         {vk(VirtualKey::kEnd), ch('s', kControl), ch('z', kControl)},
         "0.00"},
        {"AltGr (Ctrl+Alt) types", {vk(VirtualKey::kEnd), ch('@', kControl | kAlt)}, "0.00@"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Enter stored the previous row's result, so the text is set again before the box is
        // opened.
        field->setText("0.00");
        press(20, 15);
        ASSERT_TRUE(field->isEditing());
        for (CKeyCode k : c.keys) frame->onKeyDown(k);
        key(VirtualKey::kReturn);
        EXPECT_EQ(text(), c.stored);
    }
    // Keys that are not the field's are left for the host.
    press(20, 15);
    // The answer -1 passes a key on to the host. The box has to stay open meanwhile, which is
    // checked after the loop.
    for (CKeyCode k : {ch('s', kControl), ch('q', kAlt), vk(VirtualKey::kTab), vk(VirtualKey::kUp),
                       vk(VirtualKey::kPageDown)}) {
        CKeyCode copy = k;
        EXPECT_EQ(frame->onKeyDown(copy), -1) << k.character << " " << static_cast<int>(k.virt);
    }
    EXPECT_TRUE(field->isEditing());
    key(VirtualKey::kEscape);
}

// A click in the open box places the caret; a double click selects everything.
TEST_F(TextEditTest, ClicksPlaceTheCaretAndADoubleClickSelectsAll) {
    field->setText("1.25");
    press(20, 15);
    // This press comes a second after the one that opened the box, so it is a single click. The
    // text is centred, which leaves x = 11 to its left and x = 39 to its right.
    press(11, 15);  // left of the first character
    type("-");
    EXPECT_EQ(field->getEditText(), "-1.25");
    press(39, 15);  // right of the last
    type("0");
    EXPECT_EQ(field->getEditText(), "-1.250");
    // A second press within the double-click time and distance.
    CPoint p(25, 15);
    frame->onMouseDown(p, kLButton);
    frame->onMouseUp(p, 0);
    // Exactly the limit still counts as a double click; one millisecond more, in the loop below,
    // does not.
    testNow += kTextEditDoubleClickMs;
    p = CPoint(27, 16);
    frame->onMouseDown(p, kLButton);
    frame->onMouseUp(p, 0);
    EXPECT_TRUE(field->getEditing().hasSelection());
    // That "3" is all that remains proves the whole text was selected, where hasSelection only
    // tells that something was.
    type("3");
    EXPECT_EQ(field->getEditText(), "3");
    // Too late, or too far, is two single clicks: the caret is placed, nothing selected.
    for (const auto& [ms, dx] : {std::pair<unsigned, int>{kTextEditDoubleClickMs + 1, 0},
                                 std::pair<unsigned, int>{10, kTextEditDoubleClickDistance + 1}}) {
        // The clock does not move between the rounds, so the selection is checked only after the
        // second press of each pair.
        p = CPoint(20, 15);
        frame->onMouseDown(p, kLButton);
        frame->onMouseUp(p, 0);
        testNow += ms;
        p = CPoint(20 + dx, 15);
        frame->onMouseDown(p, kLButton);
        frame->onMouseUp(p, 0);
        EXPECT_FALSE(field->getEditing().hasSelection()) << ms << " ms, " << dx << " px";
    }
    key(VirtualKey::kReturn);
    EXPECT_EQ(text(), "3");
}

// Presses are timed by the window's events where it tells their time: two presses 100 ms apart that a
// busy host handles 2 s apart are a double click; two made 2 s apart and handled at once are not.
TEST_F(TextEditTest, ADoubleClickIsTimedByTheEventsNotByWhenTheyAreHandled) {
    ferrox::os::WindowEventSink* window = frame->getHeadlessWindow()->eventSink();
    ASSERT_NE(window, nullptr);
    field->setText("1.25");
    press(20, 15);  // opens the box
    auto pressAt = [&](std::uint32_t eventMs, int x) {
        window->windowPressTime(eventMs);
        window->windowMouseDown(x, 15, kLButton);
        window->windowMouseUp(x, 15, 0);
    };
    for (const auto& [firstMs, secondMs, handledApart, selects] :
         {std::tuple<std::uint32_t, std::uint32_t, unsigned, bool>{50000, 50100, 2000, true},
          std::tuple<std::uint32_t, std::uint32_t, unsigned, bool>{0xffffffc0u, 0x40u, 2000, true},
          std::tuple<std::uint32_t, std::uint32_t, unsigned, bool>{60000, 62000, 0, false}}) {
        pressAt(firstMs, 25);
        testNow += handledApart;
        pressAt(secondMs, 26);
        EXPECT_EQ(field->getEditing().hasSelection(), selects) << firstMs << " to " << secondMs;
        testNow += 5000;
        press(39, 15);  // a lone press (timed when handled) that places the caret
    }
    key(VirtualKey::kEscape);
}

// The open box shows the selection behind the text and, without a selection, the caret.
TEST_F(TextEditTest, OpenBoxShowsTheSelectionOrTheCaret) {
    field->setSelectionColor(MakeCColor(0, 0, 255));
    field->setText("0.00");
    press(20, 15);
    frame->updateDirtyViews();
    const auto bluePixels = [&] {
        int n = 0;
        for (int y = 10; y < 22; ++y)
            for (int x = 10; x < 40; ++x) n += frame->getDrawContext()->getPixel(x, y) == 0xff0000ffu;
        return n;
    };
    EXPECT_GT(bluePixels(), 20) << "the whole text is selected";
    key(VirtualKey::kEnd);
    // The count reads what was last drawn, so the frame has to be updated after the key.
    frame->updateDirtyViews();
    EXPECT_EQ(bluePixels(), 0);
    key(VirtualKey::kEscape);
}

}  // namespace
