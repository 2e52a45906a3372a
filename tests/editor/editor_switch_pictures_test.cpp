// The panel's switches and buttons show the state the sound and the meter are in, for any value a
// host sets: at each boundary of a switch's thresholds, the whole panel is pixel for pixel the panel
// at the value a click on the state in effect stores (k / (n - 1)), on either side of the boundary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/editor/editor_test_support.h"

namespace {

struct Case {
    VstInt32 index;
    float value;
    float clickValue;  // the click value of the state the sound takes for `value`
    const char* what;
};

// clang-format off
const Case kCases[] = {
    {2, 0.25f, 0.0f, "EQ Curve 0.25: NAB"},
    {2, 0.3333333f, 0.0f, "EQ Curve just below 1/3: NAB"},
    {2, 0.333333343f, 0.5f, "EQ Curve 1/3: IEC"},
    {2, 0.6666667f, 1.0f, "EQ Curve just above 2/3: AES"},
    {2, 0.666666627f, 0.5f, "EQ Curve just below 2/3: IEC"},
    {2, 0.7499f, 1.0f, "EQ Curve 0.7499: AES"},
    {14, 0.5f, 0.0f, "Hiss On 0.5: off"},
    {14, 0.50000006f, 1.0f, "Hiss On just above 0.5: on"},
    {15, 0.5f, 0.0f, "HB On 0.5: off"},
    {16, 0.5f, 1.0f, "Anarchy 0.5: on"},
    {16, 0.49999997f, 0.0f, "Anarchy just below 0.5: off"},
    {10, 0.1667f, 0.0f, "VU Ref 0.1667: -12 dB"},
    {10, 0.2499f, 0.0f, "VU Ref 0.2499: -12 dB"},
    {10, 0.25f, 1.0f / 3.0f, "VU Ref 0.25: -14 dB"},
    {10, 0.7499f, 2.0f / 3.0f, "VU Ref 0.7499: -18 dB"},
    {10, 0.75f, 1.0f, "VU Ref 0.75: -20 dB"},
    {11, 0.5f, 0.0f, "VU Hold 0.5: no hold"},
    {11, 0.50000006f, 1.0f, "VU Hold just above 0.5: hold"},
    {12, 0.5f, 0.0f, "VU Path 0.5: input"},
    {12, 0.50000006f, 1.0f, "VU Path just above 0.5: output"},
    {13, 0.24f, 0.0f, "HB Attn 0.24: 0 dB"},
    {13, 0.26f, 0.5f, "HB Attn 0.26: 1 dB"},
};
// clang-format on

class SwitchPictures : public ::testing::Test {
  protected:
    editortest::FixedTicks ticks;
    editortest::Deck deck;
    ferrox::FerroxTapedeckGUI& gui = *deck.gui;
    void SetUp() override { ASSERT_TRUE(gui.open(nullptr)); }
    void TearDown() override { gui.close(); }

    std::vector<std::uint32_t> panelAt(VstInt32 index, float value) {
        deck.effect->setParameter(index, value);
        gui.idle();
        gui.getFrame()->redraw();
        return editortest::pixels(gui.getFrame());
    }
};

TEST_F(SwitchPictures, ShowTheStateInEffectAtTheBoundaries) {
    for (const Case& c : kCases) {
        const float original = deck.effect->getParameter(c.index);
        const std::vector<std::uint32_t> clicked = panelAt(c.index, c.clickValue);
        const std::vector<std::uint32_t> shown = panelAt(c.index, c.value);
        std::size_t differ = 0;
        for (std::size_t i = 0; i < shown.size(); ++i) differ += shown[i] != clicked[i];
        EXPECT_EQ(differ, 0u) << c.what;
        // The other state looks different, so the comparison can tell them apart.
        const float other = c.clickValue > 0.5f ? 0.0f : 1.0f;
        EXPECT_NE(panelAt(c.index, other), clicked) << c.what;
        deck.effect->setParameter(c.index, original);
    }
}

}  // namespace
