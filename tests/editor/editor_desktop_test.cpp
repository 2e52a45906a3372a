// The editor as a user meets it on a Linux desktop: opened by effEditOpen as the child of a host window
// that behaves as a DAW's (focus on the host window when the test starts), on a bare X server and under
// openbox (click to focus), driven by XTest as a user's pointer and keyboard would be.
#include <gtest/gtest.h>
// After gtest: Xlib defines macros (None, Bool, Status) that collide with it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "controls/ferrox_knob_p.h"
#include "tests/editor/editor_test_support.h"
#include "tests/os/x_desktop.h"

using namespace VSTGUI;
using xdesktop::Desktop;

namespace {

constexpr int kWidth = 520;
constexpr int kHeight = 440;

class EditorDesktopTest : public ::testing::TestWithParam<Desktop> {
  protected:
    void SetUp() override {
        std::string why;
        const std::string name = xdesktop::displayFor(GetParam(), why);
        ASSERT_FALSE(name.empty()) << why;
        setenv("DISPLAY", name.c_str(), 1);  // the editor's window opens $DISPLAY
        display = XOpenDisplay(name.c_str());
        ASSERT_NE(display, nullptr) << "cannot open " << name;
        host = std::make_unique<xdesktop::DawWindow>(display, kWidth, kHeight);
        ASSERT_TRUE(host->hasFocus()) << "the host window did not get the focus";
        ASSERT_EQ(deck.effect->dispatcher(effEditOpen, 0, 0, host->handle(), 0.0f), 1);
        child = static_cast<::Window>(reinterpret_cast<std::uintptr_t>(deck.frame()->getSystemWindow()));
        ASSERT_NE(child, 0u) << "no child window was made in the host's window";
    }
    void TearDown() override {
        if (deck.frame() != nullptr) deck.effect->dispatcher(effEditClose, 0, 0, nullptr, 0.0f);
        host.reset();
        if (display != nullptr) XCloseDisplay(display);
    }

    // The host's idle (effEditIdle) and its own event handling, until done() or five seconds pass.
    bool idleUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 500; ++i) {
            deck.effect->dispatcher(effEditIdle, 0, 0, nullptr, 0.0f);
            host->pump();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    void click(int x, int y) {
        xdesktop::moveTo(display, child, x, y);
        xdesktop::button(display, 1, true);
        xdesktop::button(display, 1, false);
    }
    float input() const { return deck.effect->getParameter(0); }
    long spacesAtHost() {
        host->pump();
        return std::count(host->keysPressed.begin(), host->keysPressed.end(), KeySym{XK_space});
    }
    int differencesFrom(const std::vector<std::uint32_t>& expected) {
        XSync(display, False);
        XImage* shot = XGetImage(display, child, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
        if (shot == nullptr) return -1;
        int differ = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                differ +=
                    (XGetPixel(shot, x, y) & 0xffffffu) != expected[static_cast<std::size_t>(y * kWidth + x)];
        XDestroyImage(shot);
        return differ;
    }

    editortest::FixedTicks ticks;
    editortest::Deck deck;
    Display* display = nullptr;
    std::unique_ptr<xdesktop::DawWindow> host;
    ::Window child = 0;
};

TEST_P(EditorDesktopTest, OneClickOnAGainFieldThenTypingSetsTheGain) {
    click(125, 155);  // the Input gain field
    ASSERT_TRUE(idleUntil([&] { return deck.gui->getInputGainText()->isEditing(); }));
    xdesktop::tap(display, XK_6);
    xdesktop::tap(display, XK_Return);
    EXPECT_TRUE(idleUntil([&] { return input() == 0.625f; }))
        << "Input " << input() << ", field shows " << deck.gui->getInputGainText()->getEditText();
    EXPECT_FALSE(deck.gui->getInputGainText()->isEditing());
}

TEST_P(EditorDesktopTest, OneClickOnAKnobThenUpStepsIt) {
    click(70, 107);  // the Input knob, without moving
    ASSERT_TRUE(idleUntil(
        [&] { return deck.frame()->getFocusView() == static_cast<CView*>(deck.gui->getInputKnob()); }));
    ASSERT_EQ(input(), 0.5f);
    xdesktop::tap(display, XK_Up);
    const float step = deck.gui->getInputKnob()->getWheelInc();
    EXPECT_TRUE(idleUntil([&] { return input() == 0.5f + step; })) << "Input " << input();
}

TEST_P(EditorDesktopTest, SpaceReachesTheHostOverThePanelAndAfterAClick) {
    xdesktop::moveTo(display, child, 260, 300);  // over the panel, no click yet
    xdesktop::tap(display, XK_space);
    EXPECT_TRUE(idleUntil([&] { return spacesAtHost() == 1; })) << "over the panel: " << spacesAtHost();
    click(70, 107);
    ASSERT_TRUE(idleUntil(
        [&] { return deck.frame()->getFocusView() == static_cast<CView*>(deck.gui->getInputKnob()); }));
    xdesktop::tap(display, XK_space);
    EXPECT_TRUE(idleUntil([&] { return spacesAtHost() == 2; })) << "after a click: " << spacesAtHost();
    EXPECT_EQ(input(), 0.5f);
}

// Linked gains where the window manager takes Alt held at a press (openbox, xfwm and KDE move the
// window then): press on Input first, then hold Alt and drag. The knob re-anchors where Alt appears, so
// 30 pixels up from there are 3 steps: Input +3 dB, Output -3 dB.
TEST_P(EditorDesktopTest, PressThenAltAndDragUpLinksTheGains) {
    const KeyCode alt = XKeysymToKeycode(display, XK_Alt_L);
    xdesktop::moveTo(display, child, 70, 107);  // the Input knob
    xdesktop::button(display, 1, true);
    ASSERT_TRUE(idleUntil([&] { return deck.frame()->getMouseDownView() != nullptr; }));
    XTestFakeKeyEvent(display, alt, True, CurrentTime);
    XSync(display, False);
    xdesktop::moveTo(display, child, 70, 106);  // the first motion with Alt: the anchor
    idleUntil([&] { return deck.frame()->getCurrentMouseLocation().y == 106; });
    for (int y = 101; y >= 76; y -= 5) {
        xdesktop::moveTo(display, child, 70, y);
        idleUntil([&] { return deck.frame()->getCurrentMouseLocation().y == y; });
    }
    xdesktop::button(display, 1, false);
    XTestFakeKeyEvent(display, alt, False, CurrentTime);
    XSync(display, False);
    EXPECT_TRUE(idleUntil([&] { return deck.frame()->getMouseDownView() == nullptr; }));
    const float step = 1.0f / 48.0f;
    EXPECT_NEAR(input(), 0.5f + 3 * step, 1e-6f) << "Input " << (input() * 48 - 24) << " dB";
    EXPECT_NEAR(deck.effect->getParameter(1), 0.5f - 3 * step, 1e-6f)
        << "Output " << (deck.effect->getParameter(1) * 48 - 24) << " dB";
}

// The panel is on the screen as soon as the editor opens, before any idle, and again after the host
// hides and shows its window (the exposure is answered at the next idle).
TEST_P(EditorDesktopTest, PanelIsShownAtOpenAndAfterAnExposure) {
    editortest::Deck headless;
    ASSERT_TRUE(headless.gui->open(nullptr));
    headless.gui->getFrame()->redraw();
    const std::vector<std::uint32_t> expected = editortest::pixels(headless.gui->getFrame());
    EXPECT_EQ(differencesFrom(expected), 0) << "pixels differ before the first idle";
    host->setMapped(false);
    host->setMapped(true);
    EXPECT_TRUE(idleUntil([&] { return differencesFrom(expected) == 0; })) << differencesFrom(expected);
    headless.gui->close();
}

INSTANTIATE_TEST_SUITE_P(Desktops, EditorDesktopTest, ::testing::Values(Desktop::bare, Desktop::openbox),
                         xdesktop::DesktopNamer());

}  // namespace
