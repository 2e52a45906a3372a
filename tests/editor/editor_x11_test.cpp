// Real windows under X11 (skipped without DISPLAY; scripts/test runs them under Xvfb): the editor opened
// by effEditOpen in a host's window shows exactly the headless render, and ferrox-host's editor command
// screenshots the panel with the meters moving.
#include <gtest/gtest.h>
// After gtest: Xlib defines macros (None, Bool, Status) that collide with it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/editor/editor_test_support.h"
#include "tests/os/x_desktop.h"

using namespace VSTGUI;

namespace {

// An empty DISPLAY counts as no display, the same as an unset one, so the tests are skipped
// instead of failing to connect.
bool haveDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
}

// Gives each test its own client connection and a mapped 520 x 440 window to act as the plug-in
// host's. Window ids are valid across the whole X server, so the editor can use this window as a
// parent from another connection, and the test can read the editor's child window from this one.
class EditorX11Test : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!haveDisplay()) GTEST_SKIP() << "DISPLAY is not set";
        // A busy server may refuse a connection for a moment.
        for (int attempt = 0; attempt < 5 && display == nullptr; ++attempt) {
            display = XOpenDisplay(nullptr);
            if (display == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        ASSERT_NE(display, nullptr) << "cannot open the X display";
        host = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 520, 440, 0, 0, 0);
        XMapWindow(display, host);
        // XMapWindow only queues its request. The round trip makes sure the server has created the
        // window before its id is handed to the editor or another client.
        XSync(display, False);
    }
    void TearDown() override {
        // GoogleTest calls TearDown after a skip or a fatal failure in SetUp too, and then there
        // may be no connection to close.
        if (display == nullptr) return;
        XDestroyWindow(display, host);
        XCloseDisplay(display);
    }

    // The window's pixels as 0x00RRGGBB (24-bit true colour, as Xvfb gives it).
    std::vector<std::uint32_t> screenshot(::Window window) {
        XSync(display, False);
        XImage* image = XGetImage(display, window, 0, 0, 520, 440, AllPlanes, ZPixmap);
        // A failed capture gives an empty vector. Its size then differs from the expected image's,
        // so the caller tries again rather than comparing pixels.
        if (image == nullptr) return {};
        std::vector<std::uint32_t> out;
        for (int y = 0; y < 440; ++y)
            for (int x = 0; x < 520; ++x)
                out.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xffffffu);
        XDestroyImage(image);
        return out;
    }

    // As a fixture member it is built before the test body and destroyed after it, so it outlives
    // the decks made there.
    editortest::FixedTicks ticks;
    Display* display = nullptr;
    ::Window host = 0;
};

TEST_F(EditorX11Test, EditorInAHostWindowShowsTheHeadlessRender) {
    editortest::Deck headless;
    // A null parent opens the panel without a host window; its redrawn frame is the reference for
    // the windowed editor.
    ASSERT_TRUE(headless.gui->open(nullptr));
    headless.gui->getFrame()->redraw();
    const std::vector<std::uint32_t> expected = editortest::pixels(headless.gui->getFrame());

    editortest::Deck deck;
    // effEditOpen takes the parent as a pointer, but under X11 a window is an integer id, so the
    // id itself travels in the pointer's bits. The child's id comes back the same way from
    // getSystemWindow.
    void* parent = reinterpret_cast<void*>(static_cast<std::uintptr_t>(host));
    ASSERT_EQ(deck.effect->dispatcher(effEditOpen, 0, 0, parent, 0.0f), 1);
    const auto child =
        static_cast<::Window>(reinterpret_cast<std::uintptr_t>(deck.frame()->getSystemWindow()));
    ASSERT_NE(child, 0u) << "no child window was made in the host's window";
    ::Window root = 0, parentOfChild = 0, *children = nullptr;
    unsigned int count = 0;
    // Only the parent is wanted, but Xlib also allocates the list of children, which the caller
    // has to free.
    XQueryTree(display, child, &root, &parentOfChild, &children, &count);
    if (children != nullptr) XFree(children);
    EXPECT_EQ(parentOfChild, host);

    // Stays at -1 when no capture had the expected size, which tells that failure apart from a
    // count of wrong pixels.
    int differ = -1;
    // The window is painted asynchronously, so the first captures may be too early. Up to 100
    // tries with 20 ms pauses allow about two seconds, and the loop ends at the first exact match.
    for (int attempt = 0; attempt < 100 && differ != 0; ++attempt) {
        deck.effect->dispatcher(effEditIdle, 0, 0, nullptr, 0.0f);
        const std::vector<std::uint32_t> shown = screenshot(child);
        if (shown.size() == expected.size()) {
            differ = 0;
            // Adds one for each unequal pixel, so zero means the whole picture matches without
            // tolerance.
            for (std::size_t i = 0; i < shown.size(); ++i) differ += shown[i] != expected[i];
        }
        if (differ != 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(differ, 0) << "pixels of the window differ from the headless render";
    deck.effect->dispatcher(effEditClose, 0, 0, nullptr, 0.0f);
    headless.gui->close();
}

// The panel on servers of 16, 24 and 30 bits: the golden image, each colour at the visual's resolution
// (5 and 6 bits, 8 bits, 10 bits per channel); also on a server without MIT-SHM (plain images).
struct Visuals {
    int depth;
    bool sharedMemory;
};

// Does not use the fixture above, because each case picks its own server and changes DISPLAY for
// the whole process. TearDown puts the variable back even when an assertion ends the body early,
// so later tests see the original server.
class EditorVisualTest : public ::testing::TestWithParam<Visuals> {
  protected:
    void TearDown() override {
        if (given.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", given.c_str(), 1);
    }
    // Copied at construction, before the body calls setenv, which may invalidate the pointer
    // getenv returned. The null check is needed because a std::string cannot be built from a null
    // pointer.
    const std::string given = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
};

TEST_P(EditorVisualTest, PanelMatchesTheGoldenImage) {
    std::string why;
    const int depth = GetParam().depth;
    const std::string name = xdesktop::displayWithDepth(depth, GetParam().sharedMemory, why);
    ASSERT_FALSE(name.empty()) << why;
    setenv("DISPLAY", name.c_str(), 1);  // the back-end opens $DISPLAY
    Display* display = XOpenDisplay(name.c_str());
    ASSERT_NE(display, nullptr) << name;
    const Visual* visual = DefaultVisual(display, DefaultScreen(display));
    // The expected pixels are computed from this visual's masks, so a server running at another
    // depth would make the case test the wrong resolution.
    ASSERT_EQ(DefaultDepth(display, DefaultScreen(display)), depth);
    const ::Window host = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 520, 440, 0, 0, 0);
    XMapWindow(display, host);
    XSync(display, False);

    editortest::Image golden;
    ASSERT_TRUE(editortest::readPng(std::string(FERROX_EDITOR_GOLDEN_DIR) + "/panel_default.png", golden));
    // Each channel of a golden pixel at the resolution of its field in the visual.
    const unsigned long masks[3] = {visual->red_mask, visual->green_mask, visual->blue_mask};
    // Scales each 8-bit channel to the width of its mask and moves it into place. With a red mask
    // of 0xf800, shift is 11 and top is 31; a red of 200 gives (200 x 31 + 127) / 255 = 24, stored
    // as 0xc000.
    auto expectedPixel = [&](std::uint32_t rgb) {
        unsigned long pixel = 0;
        for (int c = 0; c < 3; ++c) {
            // Finds the lowest set bit of the mask. The loop ends only if the mask is not zero,
            // which holds for the red, green and blue masks of a true-colour visual.
            int shift = 0;
            while (((masks[c] >> shift) & 1u) == 0) ++shift;
            const unsigned long top = masks[c] >> shift;
            const unsigned long level = (rgb >> (16 - 8 * c)) & 0xffu;
            // Adding 127 before the division rounds to the nearest level, and 255 maps exactly to
            // top. With 10 bits, 128 becomes (128 x 1023 + 127) / 255 = 514.
            pixel |= ((level * top + 127u) / 255u) << shift;
        }
        return pixel;
    };

    editortest::FixedTicks ticks;
    editortest::Deck deck;
    ASSERT_EQ(deck.effect->dispatcher(effEditOpen, 0, 0,
                                      reinterpret_cast<void*>(static_cast<std::uintptr_t>(host)), 0.0f),
              1);
    const auto child =
        static_cast<::Window>(reinterpret_cast<std::uintptr_t>(deck.frame()->getSystemWindow()));
    ASSERT_NE(child, 0u);
    // Bits outside the three colour fields, such as the unused byte at depth 24, carry no colour
    // and are left out of the comparison.
    const unsigned long all = masks[0] | masks[1] | masks[2];
    int differ = -1, firstX = -1, firstY = -1;
    for (int attempt = 0; attempt < 100 && differ != 0; ++attempt) {
        deck.effect->dispatcher(effEditIdle, 0, 0, nullptr, 0.0f);
        XSync(display, False);
        XImage* shot = XGetImage(display, child, 0, 0, 520, 440, AllPlanes, ZPixmap);
        ASSERT_NE(shot, nullptr);
        // Counting restarts for each capture, so the failure message describes the last attempt.
        differ = 0;
        // differ++ is reached only for an unequal pixel, because && stops earlier otherwise. It
        // counts every mismatch, while its old value of zero lets only the first one record its
        // position.
        for (int y = 0; y < 440; ++y)
            for (int x = 0; x < 520; ++x)
                if ((XGetPixel(shot, x, y) & all) !=
                        expectedPixel(golden.rgb[static_cast<std::size_t>(y) * 520 + x]) &&
                    differ++ == 0) {
                    firstX = x;
                    firstY = y;
                }
        XDestroyImage(shot);
        if (differ != 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(differ, 0) << "pixels differ from the golden image at depth " << depth << ", the first at "
                         << firstX << ", " << firstY;
    // The editor closes while its parent still exists; destroying the host window first would take
    // the child window with it.
    deck.effect->dispatcher(effEditClose, 0, 0, nullptr, 0.0f);
    XDestroyWindow(display, host);
    XCloseDisplay(display);
}

INSTANTIATE_TEST_SUITE_P(Depths, EditorVisualTest,
                         ::testing::Values(Visuals{16, true}, Visuals{24, true}, Visuals{30, true},
                                           Visuals{24, false}),
                         [](const ::testing::TestParamInfo<Visuals>& visuals) {
                             // Test names must be unique and made of letters, digits or
                             // underscores. The suffix separates the two 24-bit cases.
                             return std::to_string(visuals.param.depth) + "bit" +
                                    (visuals.param.sharedMemory ? "" : "WithoutSharedMemory");
                         });

#ifdef FERROX_HOST_EXE
struct HostRun {
    int status;
    std::string err;
};

// Runs the host through the shell and waits for it. Its standard output is dropped and its
// standard error goes through a temporary file, so that a failed test can show the message.
HostRun runHost(const std::string& arguments) {
    const std::string errFile = ::testing::TempDir() + "editor_host_err_" + std::to_string(getpid()) + ".txt";
    const std::string command =
        std::string("\"") + FERROX_HOST_EXE + "\" " + arguments + " >/dev/null 2>\"" + errFile + "\"";
    const int raw = std::system(command.c_str());
    std::ifstream in(errFile);
    // The raw result of std::system is a wait status, not an exit code. A host killed by a signal
    // gives -1, which matches neither status the tests expect.
    HostRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1,
                std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())};
    std::remove(errFile.c_str());
    return run;
}

TEST_F(EditorX11Test, HostEditorCommandScreenshotsThePanelWithMovingMeters) {
    // Names of this process's own: test runs of other clones may share the temporary folder.
    const std::string shot =
        ::testing::TempDir() + "editor_command_shot_" + std::to_string(getpid()) + ".png";
    // A picture left by an earlier process with the same id could otherwise pass for the one this
    // run should write.
    std::remove(shot.c_str());
    const HostRun run = runHost(std::string("editor \"") + FERROX_KT27G_PLUGIN + "\" --screenshot \"" + shot +
                                "\" --seconds 1");
    ASSERT_EQ(run.status, 0) << run.err;
    editortest::Image image, golden;
    ASSERT_TRUE(editortest::readPng(shot, image));
    ASSERT_TRUE(editortest::readPng(std::string(FERROX_EDITOR_GOLDEN_DIR) + "/panel_default.png", golden));
    ASSERT_EQ(image.width, 520);
    ASSERT_EQ(image.height, 440);
    // Only the meter, the LED on it and the "VU Hold" switch (which the command turns on) may differ
    // from the panel at rest.
    const CRect meter(165, 62, 356, 152), holdSwitch(240, 0, 280, 30);
    // Each differing pixel goes into exactly one count, with the meter tested first: (260, 100)
    // counts for the meter, (260, 10) for the switch and (10, 10) for elsewhere.
    int meterChanged = 0, elsewhere = 0, holdChanged = 0;
    for (int y = 0; y < 440; ++y)
        for (int x = 0; x < 520; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * 520 + static_cast<std::size_t>(x);
            if (image.rgb[i] == golden.rgb[i]) continue;
            const CPoint p(x, y);
            (meter.pointInside(p) ? meterChanged : holdSwitch.pointInside(p) ? holdChanged : elsewhere)++;
        }
    EXPECT_GT(meterChanged, 0) << "the needle did not move";
    EXPECT_GT(holdChanged, 0) << "VU Hold was not switched on";
    EXPECT_EQ(elsewhere, 0);
}

TEST_F(EditorX11Test, HostEditorCommandRefusesAPluginWithoutEditor) {
    // The exit status alone could come from another failure, so the message is checked as well.
    const HostRun run = runHost(std::string("editor \"") + FERROX_KT27_PLUGIN + "\" --seconds 0.5");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("has no editor"), std::string::npos) << run.err;
}
#endif

}  // namespace
