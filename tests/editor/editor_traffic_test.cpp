// The traffic between the editor and the effect: what a user's drag, click or typed gain stores and
// what the host is told of it, and how stored changes from elsewhere move the controls.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "controls/ferrox_knob_p.h"
#include "controls/ferrox_vu.h"
#include "tests/editor/editor_test_support.h"

using namespace VSTGUI;
using editortest::describe;
using editortest::takeHostCalls;

namespace {

namespace layout = ferrox::layout;

// The parameter indices the panel has a control for, in the layout's order.
std::vector<VstInt32> shownParameters() {
    std::vector<VstInt32> indices;
    for (const layout::ViewRow& row : layout::kViews) {
        if (row.tag >= 0 && row.tag < layout::kParameterControlCount)
            indices.push_back(static_cast<VstInt32>(row.tag));
    }
    return indices;
}

double zeroVuThreshold(double referenceDb) {
    return std::exp((referenceDb - 0.8333333333333334) * 0.11512925464970228);
}

std::string automate(VstInt32 index, float value) { return describe({{audioMasterAutomate, index, value}}); }
std::string begin(VstInt32 index) { return describe({{audioMasterBeginEdit, index, 0.f}}); }
std::string end(VstInt32 index) { return describe({{audioMasterEndEdit, index, 0.f}}); }

class EditorTrafficTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(gui.open(nullptr));
        frame = gui.getFrame();
        frame->redraw();
        takeHostCalls();
    }
    void TearDown() override {
        if (deck.effect) gui.close();
    }

    editortest::FixedTicks ticks;
    editortest::Deck deck;
    ferrox::FerroxTapedeckGUI& gui = *deck.gui;
    CFrame* frame = nullptr;
};

TEST_F(EditorTrafficTest, KnobDragIsOneEditWithAnAutomationPerChange) {
    editortest::press(frame, 60, 250);
    editortest::moveTo(frame, 110, 250);  // 50 of 400 pixels: +0.125
    editortest::moveTo(frame, 135, 225);  // 25 right and 25 up more: +0.125
    editortest::release(frame, 135, 225);
    EXPECT_EQ(describe(takeHostCalls()), begin(3) + automate(3, 0.625f) + automate(3, 0.75f) + end(3));
    EXPECT_FLOAT_EQ(deck.effect->getParameter(3), 0.75f);
    EXPECT_FLOAT_EQ(gui.controlForParameter(3)->getValue(), 0.75f);
}

// A host that closes the editor, or deletes the effect, in the middle of a drag hears the edit end once:
// at the close, not again at the late release.
TEST_F(EditorTrafficTest, ADragCutShortByCloseOrDeletionEndsOnce) {
    editortest::press(frame, 60, 250);
    editortest::moveTo(frame, 110, 250);
    gui.close();
    EXPECT_EQ(describe(takeHostCalls()), begin(3) + automate(3, 0.625f) + end(3));
    gui.endEdit(3);  // the release the closed window never delivered
    EXPECT_EQ(describe(takeHostCalls()), "");

    ASSERT_TRUE(gui.open(nullptr));
    editortest::press(gui.getFrame(), 60, 250);
    deck.effect.reset();  // the effect and its editor go while the knob is held
    EXPECT_EQ(describe(takeHostCalls()), begin(3) + end(3));
}

// A change too small to move a pixel still reaches the host, so the knob and the parameter agree and
// the next step starts from the same value on both sides.
TEST_F(EditorTrafficTest, OneFineStepOfAGainKnobReachesTheHost) {
    const float fine = 0.5f + 1.f / 480.f;
    editortest::press(frame, 70, 107, kLButton | kShift);
    editortest::moveTo(frame, 80, 107, kLButton | kShift);  // 10 pixels: one step of 0.1 dB
    editortest::release(frame, 80, 107);
    EXPECT_EQ(describe(takeHostCalls()), begin(0) + automate(0, fine) + end(0));
    EXPECT_FLOAT_EQ(deck.effect->getParameter(0), fine);
    frame->onWheel(CPoint(70, 107), 1.f, 0);
    EXPECT_EQ(describe(takeHostCalls()), begin(0) + automate(0, fine + 0.125f) + end(0));
    EXPECT_FLOAT_EQ(deck.effect->getParameter(0), gui.getInputKnob()->getValue());
}

// The drawn sub-image follows the stored value, also when the handle point would not move: 0.9999 shows
// sub-image 95 and 1 the last one, 96.
TEST_F(EditorTrafficTest, HostValuesAlwaysShowTheirSubImage) {
    const CRect knob = gui.getInputKnob()->getViewSize();
    const auto knobPixels = [&] {
        const std::vector<std::uint32_t> all = editortest::pixels(frame);
        std::vector<std::uint32_t> inside;
        for (int y = knob.top; y < knob.bottom; ++y)
            for (int x = knob.left; x < knob.right; ++x) inside.push_back(all[y * 520 + x]);
        return inside;
    };
    deck.effect->setParameter(0, 1.f);
    frame->redraw();
    const std::vector<std::uint32_t> atOne = knobPixels();
    deck.effect->setParameter(0, 0.9999f);
    frame->idle();
    ASSERT_EQ(gui.getInputKnob()->frameOffsetForValue(0.9999f), 95 * 80);
    EXPECT_NE(knobPixels(), atOne) << "0.9999 shows sub-image 95";
    deck.effect->setParameter(0, 1.f);
    frame->idle();
    EXPECT_EQ(knobPixels(), atOne) << "1 shows the last sub-image";
}

TEST_F(EditorTrafficTest, AltDragOfInputMovesOutputWithoutAnEditOfItsOwn) {
    editortest::press(frame, 70, 107, kLButton | kAlt);
    editortest::moveTo(frame, 70, 77, kLButton | kAlt);  // 30 pixels up: three steps of 1/48
    editortest::release(frame, 70, 77);
    EXPECT_EQ(describe(takeHostCalls()), begin(0) + automate(0, 0.5625f) + automate(1, 0.4375f) + end(0));
    EXPECT_FLOAT_EQ(deck.effect->getParameter(0), 0.5625f);
    EXPECT_FLOAT_EQ(deck.effect->getParameter(1), 0.4375f);
    EXPECT_FLOAT_EQ(gui.getOutputKnob()->getValue(), 0.4375f);
}

TEST_F(EditorTrafficTest, EverySwitchPositionStoresItsValue) {
    struct Switch {
        VstInt32 tag;
        CRect rect;
        int positions;
        bool vertical;
    };
    const Switch switches[] = {
        {2, {240, 230, 280, 270}, 3, false}, {10, {160, 5, 200, 35}, 4, false},
        {11, {240, 0, 280, 30}, 2, false},   {12, {320, 0, 360, 30}, 2, false},
        {13, {212, 317, 240, 401}, 3, true}, {14, {440, 401, 480, 431}, 2, false},
        {15, {94, 401, 134, 431}, 2, false},
    };
    for (const Switch& s : switches) {
        for (int p = 0; p < s.positions; ++p) {
            const float before = deck.effect->getParameter(s.tag);
            const float value = static_cast<float>(p) / static_cast<float>(s.positions - 1);
            const int along =
                (s.vertical ? s.rect.height() : s.rect.width()) * (2 * p + 1) / (2 * s.positions);
            editortest::click(frame, s.vertical ? s.rect.left + 5 : s.rect.left + along,
                              s.vertical ? s.rect.top + along : s.rect.top + 5);
            const std::string expected =
                begin(s.tag) + (value != before ? automate(s.tag, value) : "") + end(s.tag);
            EXPECT_EQ(describe(takeHostCalls()), expected) << "switch " << s.tag << " position " << p;
            EXPECT_FLOAT_EQ(deck.effect->getParameter(s.tag), value)
                << "switch " << s.tag << " position " << p;
            if (s.tag == 10) {
                const double referenceDb[] = {-12.0, -14.0, -18.0, -20.0};
                EXPECT_DOUBLE_EQ(gui.getVuMeter()->getThreshold(7), zeroVuThreshold(referenceDb[p])) << p;
            }
        }
    }
}

TEST_F(EditorTrafficTest, OnOffButtonTogglesAnarchy) {
    editortest::click(frame, 400, 200);
    EXPECT_EQ(describe(takeHostCalls()), begin(16) + automate(16, 1.f) + end(16));
    EXPECT_EQ(deck.effect->getParameter(16), 1.f);
    editortest::click(frame, 400, 200);
    EXPECT_EQ(describe(takeHostCalls()), begin(16) + automate(16, 0.f) + end(16));
    EXPECT_EQ(deck.effect->getParameter(16), 0.f);
}

TEST_F(EditorTrafficTest, CtrlClickRestoresTheDefault) {
    struct Reset {
        VstInt32 tag;
        int x, y;
        float defaultValue;
    };
    for (const Reset& r : {Reset{3, 60, 250, 0.5f}, Reset{7, 60, 360, 0.f}, Reset{0, 70, 107, 0.5f},
                           Reset{10, 165, 20, 0.625f}, Reset{13, 220, 330, 1.f}}) {
        deck.effect->setParameter(r.tag, 0.3f);
        frame->idle();  // shown as the host's idle would show it before the click
        takeHostCalls();
        editortest::click(frame, r.x, r.y, kLButton | kControl);
        EXPECT_EQ(describe(takeHostCalls()), begin(r.tag) + automate(r.tag, r.defaultValue) + end(r.tag))
            << r.tag;
        EXPECT_EQ(deck.effect->getParameter(r.tag), r.defaultValue) << r.tag;
    }
    EXPECT_EQ(editortest::vuRefSwitch(gui).frameForValue(editortest::vuRefSwitch(gui).getValue()), 2);
    EXPECT_DOUBLE_EQ(gui.getVuMeter()->getThreshold(7), zeroVuThreshold(-18.0));
}

// Typed gains are stored without automation; the field then shows the stored value.
TEST_F(EditorTrafficTest, TypedGainsChangeTheParameterWithoutAutomation) {
    struct Typed {
        const char* text;
        float value;
        const char* shown;
    };
    const Typed cases[] = {
        {"6", 0.625f, "6.00"}, {"30", 1.f, "24.00"},  {"-30", 0.f, "-24.00"},
        {"\b", 0.5f, "0.00"},  {"abc", 0.5f, "0.00"}, {" -12.5dB", 0.2395833f, "-12.50"},
    };
    for (VstInt32 index : {0, 1}) {
        CTextEdit* field = index == 0 ? gui.getInputGainText() : gui.getOutputGainText();
        for (const Typed& t : cases) {
            deck.effect->setParameter(index, 0.3f);
            frame->redraw();
            takeHostCalls();
            editortest::typeInto(frame, field->getViewSize(), t.text);
            EXPECT_EQ(describe(takeHostCalls()), "") << "typed '" << t.text << "'";
            EXPECT_FLOAT_EQ(deck.effect->getParameter(index), t.value) << "typed '" << t.text << "'";
            EXPECT_FLOAT_EQ(gui.controlForParameter(index)->getValue(), t.value)
                << "typed '" << t.text << "'";
            frame->idle();
            EXPECT_EQ(field->getTextString(), t.shown) << "typed '" << t.text << "'";
        }
    }
}

TEST_F(EditorTrafficTest, NotANumberTypedChangesNothing) {
    deck.effect->setParameter(0, 0.3f);
    frame->redraw();
    for (const char* text : {"nan", "-NaN", " nan(1)"}) {
        editortest::typeInto(frame, gui.getInputGainText()->getViewSize(), text);
        EXPECT_EQ(deck.effect->getParameter(0), 0.3f) << text;
        EXPECT_EQ(gui.getInputKnob()->getValue(), 0.3f) << text;
    }
    EXPECT_EQ(describe(takeHostCalls()), "");
}

TEST_F(EditorTrafficTest, ControlsWithOtherTagsChangeNothing) {
    const std::vector<unsigned char> before = [this] {
        void* data = nullptr;
        const VstInt32 size = deck.effect->getChunk(&data, false);
        const auto* bytes = static_cast<unsigned char*>(data);
        return std::vector<unsigned char>(bytes, bytes + size);
    }();
    for (long tag : {-1L, -1001L, static_cast<long>(layout::kParameterControlCount), 1000L, 1003L, 5000L}) {
        CControl stray(CRect(0, 0, 10, 10), &gui, tag);
        stray.setValue(0.9f);
        gui.valueChanged(nullptr, &stray);
    }
    void* data = nullptr;
    const VstInt32 size = deck.effect->getChunk(&data, false);
    EXPECT_EQ(std::vector<unsigned char>(static_cast<unsigned char*>(data),
                                         static_cast<unsigned char*>(data) + size),
              before);
    EXPECT_EQ(describe(takeHostCalls()), "");
}

// Each parameter reaches the control tagged with its index and no other: a distinct value per index,
// read back from the controls found by their tags on the frame.
TEST_F(EditorTrafficTest, EachParameterMovesTheControlWithItsTag) {
    const auto valueFor = [](VstInt32 index) { return static_cast<float>(index + 1) / 20.f; };
    for (VstInt32 index : shownParameters()) deck.effect->setParameter(index, valueFor(index));
    for (VstInt32 index : shownParameters()) {
        CControl* control = editortest::controlWithTag(frame, index);
        ASSERT_NE(control, nullptr) << index;
        EXPECT_EQ(control->getValue(), valueFor(index)) << index;
        EXPECT_EQ(gui.controlForParameter(index), control) << index;
    }
    EXPECT_EQ(editortest::controlWithTag(frame, 1001)->getValue(), valueFor(0));
    EXPECT_EQ(editortest::controlWithTag(frame, 1002)->getValue(), valueFor(1));
    // And back: a user's change of each control stores its own parameter.
    for (VstInt32 index : shownParameters()) {
        CControl* control = editortest::controlWithTag(frame, index);
        control->setValue(1.f - valueFor(index));
        gui.valueChanged(nullptr, control);
        EXPECT_EQ(deck.effect->getParameter(index), 1.f - valueFor(index)) << index;
    }
}

TEST_F(EditorTrafficTest, StoredChangesMoveTheControlsToTheStoredValue) {
    deck.effect->setParameter(0, 1.5f);  // the store limits it to 1
    EXPECT_EQ(gui.getInputKnob()->getValue(), 1.f);
    EXPECT_EQ(gui.getInputGainText()->getValue(), 1.f);
    frame->idle();
    EXPECT_EQ(gui.getInputGainText()->getTextString(), "24.00");
    for (VstInt32 index : shownParameters()) {
        if (index < 2) continue;  // the gains, with their fields, above
        deck.effect->setParameter(index, -0.5f);
        EXPECT_EQ(gui.controlForParameter(index)->getValue(), 0.f) << index;
    }
    // Indices outside the table reach no control.
    gui.setParameter(layout::kParameterControlCount, 0.7f);
    gui.setParameter(-1, 0.7f);
    for (VstInt32 index : shownParameters()) {
        if (index >= 2) {
            EXPECT_EQ(gui.controlForParameter(index)->getValue(), 0.f) << index;
        }
    }
    EXPECT_EQ(describe(takeHostCalls()), "");
}

}  // namespace
