// The text field: text made from the value when drawn, and in-place editing ended by Enter, by the
// loss of focus, or cancelled by Escape.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/gui/gui_test_support.h"

using namespace VSTGUI;

namespace {

void formatGain(float value, char* text) {
    std::snprintf(text, kTextEditMaxLength, "%2.2f", static_cast<double>(value * 48.f - 24.f));
}

class TextEditTest : public ::testing::Test {
  protected:
    TextEditTest() : listener(log), editor(log), frame(new CFrame(CRect(0, 0, 100, 40), nullptr, &editor)) {
        field = new CTextEdit(CRect(10, 10, 40, 22), &listener, 1001, "");
        field->setStringConvert(formatGain);
        field->setTransparency(true);
        field->setFontColor(MakeCColor(168, 168, 168));
        frame->addView(field);
        other = new CTextEdit(CRect(60, 10, 90, 22), &listener, 1002, "x");
        frame->addView(other);
    }
    ~TextEditTest() override { frame->forget(); }

  public:  // the cases of FocusLossEndsEditingLikeEnter drive the fixture
    void press(int x, int y) {
        CPoint p(x, y);
        frame->onMouseDown(p, kLButton);
        frame->onMouseUp(p, 0);
    }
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
    std::string text() const {
        char buffer[kTextEditMaxLength];
        field->getText(buffer);
        return buffer;
    }

    guitest::EventLog log;
    guitest::RecordingListener listener;
    guitest::RecordingEditor editor;
    CFrame* frame;
    CTextEdit* field;
    CTextEdit* other;
};

TEST_F(TextEditTest, DrawingMakesTheTextFromTheValue) {
    struct Case {
        float value;
        const char* text;
    };
    for (const Case& c :
         {Case{0.5f, "0.00"}, Case{1.f, "24.00"}, Case{0.f, "-24.00"}, Case{0.625f, "6.00"}}) {
        field->setValue(c.value);
        frame->updateDirtyViews();
        EXPECT_EQ(text(), c.text) << c.value;
    }
    // Transparent: only the text is drawn, centred in the field, in its colour, over the ground.
    field->setValue(0.5f);
    frame->redraw();
    std::vector<std::uint32_t> expected(100 * 40, 0xff000000u);
    CDrawContext reference(expected.data(), 100, 40);
    reference.setFontColor(MakeCColor(168, 168, 168));
    reference.drawString("0.00", CRect(10, 10, 40, 22), false, kCenterText);
    reference.setFontColor(kWhiteCColor);
    reference.drawString("x", CRect(60, 10, 90, 22), false, kCenterText);
    int lit = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x) {
            const std::uint32_t p = frame->getDrawContext()->getPixel(x, y);
            ASSERT_EQ(p, expected[static_cast<std::size_t>(y * 100 + x)]) << x << "," << y;
            if (x < 50 && p != 0xff000000u) {
                ++lit;
                EXPECT_TRUE(x >= 10 && x < 40 && y >= 10 && y < 22) << "outside the field: " << x << "," << y;
                EXPECT_LE(guitest::rgba(p).r, 168u);
            }
        }
    EXPECT_GT(lit, 20) << "the digits are drawn";
}

TEST_F(TextEditTest, EnterEndsEditingAndReportsTheTypedText) {
    field->setValue(0.5f);
    frame->updateDirtyViews();
    press(20, 15);
    ASSERT_TRUE(field->isEditing());
    EXPECT_EQ(field->getEditText(), "0.00");
    for (int i = 0; i < 4; ++i) key(VirtualKey::kBack);
    type("6");
    EXPECT_TRUE(log.lines.empty()) << "nothing is reported while typing";
    key(VirtualKey::kReturn);
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(text(), "6");
    EXPECT_EQ(log.lines, (std::vector<std::string>{guitest::changed(1001, 0.5f)}));
    EXPECT_EQ(frame->getFocusView(), nullptr);
}

TEST_F(TextEditTest, FocusLossEndsEditingLikeEnter) {
    struct Case {
        const char* how;
        void (*end)(TextEditTest&);
    };
    const Case cases[] = {
        {"window focus lost", [](TextEditTest& t) { t.frame->onFocusLost(); }},
        {"click on the ground", [](TextEditTest& t) { t.press(5, 35); }},
        {"click on another field", [](TextEditTest& t) { t.press(70, 15); }},
    };
    for (const Case& c : cases) {
        field->setText("1.5");
        frame->setFocusView(nullptr);
        log.lines.clear();
        press(20, 15);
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
    press(20, 15);
    key(VirtualKey::kReturn);  // opened and closed without a change
    EXPECT_TRUE(log.lines.empty());
    CKeyCode letter{'a', VirtualKey::kNone, 0};
    EXPECT_EQ(other->onKeyDown(letter), -1) << "a field that is not editing takes no keys";
}

TEST_F(TextEditTest, TextIsBoundedToTheBuffer) {
    field->setText(std::string(400, 'a').c_str());
    EXPECT_EQ(field->getTextString().size(), static_cast<std::size_t>(kTextEditMaxLength - 1));
    press(20, 15);
    type("bbbb");  // the field is full: further characters are dropped
    key(VirtualKey::kReturn);
    char buffer[kTextEditMaxLength + 8];
    std::fill(std::begin(buffer), std::end(buffer), '#');
    field->getText(buffer);
    EXPECT_EQ(buffer[kTextEditMaxLength - 1], '\0');
    EXPECT_EQ(buffer[kTextEditMaxLength], '#') << "nothing written past the capacity";
    EXPECT_TRUE(log.lines.empty());
}

}  // namespace
