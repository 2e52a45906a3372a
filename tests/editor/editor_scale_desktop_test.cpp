// The editor on an X11 desktop whose resource database says Xft.dpi: 192 (as a desktop set to 200 %
// does with xrdb): it reports and opens a 2x window, shows the 2x panel in it, and a drag of 30 panel
// units (60 pixels) up the input knob steps the gain by 3 dB as at 1x. FERROX_UI_SCALE set afterwards
// wins at the next open, and the host is asked for the new size. Its own test program: the
// desktop's scale is read once per process.
#include <gtest/gtest.h>
// After gtest: Xlib defines macros (None, Bool, Status) that collide with it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "tests/editor/editor_test_support.h"
#include "tests/os/x_desktop.h"

using xdesktop::Desktop;

namespace {

TEST(EditorScaleDesktopTest, XftDpi192OpensTheEditorAtTwiceItsSize) {
    std::string why;
    const std::string name = xdesktop::displayFor(Desktop::openbox, why);
    ASSERT_FALSE(name.empty()) << why;
    setenv("DISPLAY", name.c_str(), 1);  // the editor's window and its scale come from $DISPLAY
    unsetenv("FERROX_UI_SCALE");
    unsetenv("GDK_SCALE");
    Display* display = XOpenDisplay(name.c_str());
    ASSERT_NE(display, nullptr) << "cannot open " << name;
    const char resources[] = "Xft.antialias:\t1\nXft.dpi:\t192\n";
    XChangeProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources),
                    static_cast<int>(std::strlen(resources)));
    XSync(display, False);

    editortest::Deck deck;
    ERect* rect = nullptr;
    ASSERT_EQ(deck.effect->dispatcher(effEditGetRect, 0, 0, &rect, 0.0f), 1);
    EXPECT_EQ(rect->right, 1040);
    EXPECT_EQ(rect->bottom, 880);

    {
        xdesktop::DawWindow host(display, 1040, 880);
        ASSERT_EQ(deck.effect->dispatcher(effEditOpen, 0, 0, host.handle(), 0.0f), 1);
        const auto child =
            static_cast<::Window>(reinterpret_cast<std::uintptr_t>(deck.frame()->getSystemWindow()));
        ASSERT_NE(child, 0u);
        ::Window root = 0;
        int x = 0, y = 0;
        unsigned int width = 0, height = 0, border = 0, depth = 0;
        ASSERT_NE(XGetGeometry(display, child, &root, &x, &y, &width, &height, &border, &depth), 0);
        EXPECT_EQ(width, 1040u);
        EXPECT_EQ(height, 880u);

        const auto idleUntil = [&](const std::function<bool()>& done) {
            for (int i = 0; i < 500; ++i) {
                deck.effect->dispatcher(effEditIdle, 0, 0, nullptr, 0.0f);
                host.pump();
                if (done()) return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            return false;
        };
        // The window shows the frame's 2x surface (the part of it on the test server's 1024 x 768 screen).
        const std::vector<std::uint32_t> drawn = editortest::pixels(deck.frame());
        const int shownWidth = 600, shownHeight = 500;
        const auto shownDiffers = [&] {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, child, &attributes) == 0 || attributes.map_state != IsViewable)
                return -1;
            XImage* shot = XGetImage(display, child, 0, 0, shownWidth, shownHeight, AllPlanes, ZPixmap);
            if (shot == nullptr) return -1;
            int differ = 0;
            for (int row = 0; row < shownHeight; ++row)
                for (int col = 0; col < shownWidth; ++col)
                    differ += (XGetPixel(shot, col, row) & 0xffffffu) !=
                              drawn[static_cast<std::size_t>(row) * 1040 + col];
            XDestroyImage(shot);
            return differ;
        };
        EXPECT_TRUE(idleUntil([&] { return shownDiffers() == 0; }))
            << "the window does not show the 2x panel";

        // The input knob's centre is at (70, 107) in panel units: 30 units up is 60 pixels.
        xdesktop::moveTo(display, child, 140, 214);
        xdesktop::button(display, 1, true);
        idleUntil([&] { return deck.frame()->getMouseDownView() != nullptr; });
        xdesktop::moveTo(display, child, 140, 154);
        const float expected = 0.5f + 3.0f / 48.0f;
        EXPECT_TRUE(idleUntil([&] { return deck.effect->getParameter(0) == expected; }))
            << "input " << deck.effect->getParameter(0);
        xdesktop::button(display, 1, false);
        idleUntil([&] { return deck.frame()->getMouseDownView() == nullptr; });
        deck.effect->dispatcher(effEditClose, 0, 0, nullptr, 0.0f);

        // Opened again after the user chose another scale: the host hears of the new size.
        setenv("FERROX_UI_SCALE", "1.5", 1);
        editortest::takeHostCalls();
        ASSERT_EQ(deck.effect->dispatcher(effEditOpen, 0, 0, host.handle(), 0.0f), 1);
        EXPECT_EQ(editortest::describe(editortest::takeHostCalls()), "size 780 x 660\n");
        const auto reopened =
            static_cast<::Window>(reinterpret_cast<std::uintptr_t>(deck.frame()->getSystemWindow()));
        ASSERT_NE(XGetGeometry(display, reopened, &root, &x, &y, &width, &height, &border, &depth), 0);
        EXPECT_EQ(width, 780u);
        EXPECT_EQ(height, 660u);
        deck.effect->dispatcher(effEditClose, 0, 0, nullptr, 0.0f);
        unsetenv("FERROX_UI_SCALE");
    }
    XDeleteProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER);
    XCloseDisplay(display);
}

}  // namespace
