// The X11 back-end: a frame in a child window of a "host" window shows what the headless frame
// renders, and synthetic input (XTest) reaches its controls when the frame's idle reads it.
// Runs on $DISPLAY, or on an Xvfb server of its own when none is set.
#include <gtest/gtest.h>
// After gtest: Xlib defines macros (None, Bool, Status) that collide with it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "platform/gui/vstgui.h"
#include "tests/os/test_panel.h"

using namespace VSTGUI;

namespace {

pid_t xvfbPid = 0;

// Starts Xvfb on a free display number when no display is given.
void ensureDisplay() {
    const char* given = std::getenv("DISPLAY");
    if (given != nullptr && *given != '\0') return;
    int attempts = 0;
    for (int number = 120 + getpid() % 250; number < 600 && attempts < 5; ++number) {
        const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
        struct stat info {};
        if (stat(lock.c_str(), &info) == 0) continue;
        ++attempts;
        const std::string name = ":" + std::to_string(number);
        xvfbPid = fork();
        if (xvfbPid < 0) {
            xvfbPid = 0;
            return;
        }
        if (xvfbPid == 0) {
            execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
        for (int i = 0; i < 100; ++i) {
            if (waitpid(xvfbPid, nullptr, WNOHANG) != 0) {  // it exited: the number was taken
                xvfbPid = 0;
                break;
            }
            if (stat(socket.c_str(), &info) == 0) {
                setenv("DISPLAY", name.c_str(), 1);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (xvfbPid > 0) {  // never came up
            kill(xvfbPid, SIGTERM);
            waitpid(xvfbPid, nullptr, 0);
            xvfbPid = 0;
        }
    }
}

using ostest::Panel;

class X11WindowTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ensureDisplay(); }
    static void TearDownTestSuite() {
        if (xvfbPid > 0) {
            kill(xvfbPid, SIGTERM);
            waitpid(xvfbPid, nullptr, 0);
            xvfbPid = 0;
        }
    }

    void SetUp() override {
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "no X display (install xvfb)";
        int event = 0, error = 0, major = 0, minor = 0;
        ASSERT_TRUE(XTestQueryExtension(display, &event, &error, &major, &minor)) << "no XTest extension";
        host = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 300, 200, 0, 0, 0);
        XMapWindow(display, host);
        XSync(display, False);
        panel = std::make_unique<Panel>(reinterpret_cast<void*>(static_cast<std::uintptr_t>(host)));
        child = static_cast<::Window>(reinterpret_cast<std::uintptr_t>(panel->frame->getSystemWindow()));
        ASSERT_NE(child, 0u) << "the child window was not made";
    }
    void TearDown() override {
        panel.reset();
        if (display != nullptr) {
            if (host != 0) XDestroyWindow(display, host);
            XCloseDisplay(display);
        }
    }

    // Runs the frame's idle (as the host's idle would) until done() or two seconds pass.
    bool idleUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 200; ++i) {
            XSync(display, False);
            panel->frame->idle();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Pixels of the child window that differ from the frame's surface (0 = identical).
    int screenDifferences() {
        XImage* shot = XGetImage(display, child, 0, 0, 200, 100, AllPlanes, ZPixmap);
        if (shot == nullptr) return -1;
        int differ = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x) {
                const std::uint32_t want = panel->frame->getPixels()[y * 200 + x] & 0xffffffu;
                if ((XGetPixel(shot, x, y) & 0xffffffu) != want) ++differ;
            }
        XDestroyImage(shot);
        return differ;
    }
    void moveTo(int x, int y) {
        int rootX = 0, rootY = 0;
        ::Window unused;
        XTranslateCoordinates(display, child, DefaultRootWindow(display), x, y, &rootX, &rootY, &unused);
        XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
        XSync(display, False);
    }
    void button(unsigned int which, bool down) {
        XTestFakeButtonEvent(display, which, down ? True : False, CurrentTime);
        XSync(display, False);
    }
    // A key, with the modifier key `held` (NoSymbol: none) down around it.
    void key(KeySym sym, KeySym held = NoSymbol) {
        const KeyCode modifier = held != NoSymbol ? XKeysymToKeycode(display, held) : 0;
        if (modifier != 0) XTestFakeKeyEvent(display, modifier, True, CurrentTime);
        const KeyCode code = XKeysymToKeycode(display, sym);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        if (modifier != 0) XTestFakeKeyEvent(display, modifier, False, CurrentTime);
        XSync(display, False);
    }
    void click(int x, int y) {
        moveTo(x, y);
        button(1, true);
        button(1, false);
    }
    // Opens the text field on `initial`, runs `keys`, presses Return and answers the stored text.
    std::string editText(const char* initial, const std::function<void()>& keys) {
        panel->text->setText(initial);
        click(130, 67);
        if (!idleUntil([&] { return panel->text->isEditing(); })) return "(did not open)";
        keys();
        key(XK_Return);
        if (!idleUntil([&] { return !panel->text->isEditing(); })) return "(did not close)";
        return panel->text->getTextString();
    }

    Display* display = nullptr;
    ::Window host = 0;
    ::Window child = 0;
    std::unique_ptr<Panel> panel;
};

TEST_F(X11WindowTest, WindowShowsTheHeadlessRender) {
    Panel headless(nullptr);
    headless.frame->updateDirtyViews();
    ASSERT_TRUE(idleUntil([&] { return screenDifferences() == 0; }))
        << screenDifferences() << " pixels differ";
    for (int i = 0; i < 200 * 100; ++i)
        ASSERT_EQ(panel->frame->getPixels()[i], headless.frame->getPixels()[i]) << i;
    // A changed value is drawn and presented again at the next idle.
    panel->knob->setValue(0.75f);
    headless.knob->setValue(0.75f);
    headless.frame->updateDirtyViews();
    ASSERT_TRUE(idleUntil([&] { return screenDifferences() == 0 && !panel->knob->isDirty(); }));
    for (int i = 0; i < 200 * 100; ++i)
        ASSERT_EQ(panel->frame->getPixels()[i], headless.frame->getPixels()[i]) << i;
}

TEST_F(X11WindowTest, SyntheticMouseAndKeysChangeTheControls) {
    ASSERT_TRUE(idleUntil([&] { return screenDifferences() == 0; }));
    // A click on the right half of the switch.
    moveTo(130, 20);
    button(1, true);
    button(1, false);
    EXPECT_TRUE(idleUntil([&] { return panel->toggle->getValue() == 1.f; })) << panel->toggle->getValue();
    // A drag on the knob: 50 pixels right of the press, the toolkit's linear drag (200 per range).
    moveTo(40, 40);
    button(1, true);
    moveTo(90, 40);
    EXPECT_TRUE(idleUntil([&] { return panel->knob->getValue() == 0.5f; })) << panel->knob->getValue();
    button(1, false);
    EXPECT_TRUE(idleUntil([&] { return panel->frame->getMouseDownView() == nullptr; }));
    // A wheel notch away from the user over the knob.
    moveTo(40, 40);
    button(4, true);
    button(4, false);
    EXPECT_TRUE(idleUntil([&] { return panel->knob->getValue() == 0.625f; })) << panel->knob->getValue();
    // The text field opens in place with its text selected: typing replaces it, Enter ends the edit.
    moveTo(130, 67);
    button(1, true);
    button(1, false);
    ASSERT_TRUE(idleUntil([&] { return panel->text->isEditing(); }));
    key(XK_6);
    key(XK_Return);
    EXPECT_TRUE(idleUntil([&] { return !panel->text->isEditing(); }));
    EXPECT_EQ(panel->text->getTextString(), "6");
    // And the window shows the result.
    EXPECT_TRUE(idleUntil([&] { return screenDifferences() == 0; }));
}

// The keys of a native edit box, as the X server delivers them: Shift extends the selection, Ctrl+A
// selects all (the back-end passes the letter, not its control code), a double click selects all.
TEST_F(X11WindowTest, TextFieldTakesTheKeysOfANativeEditBox) {
    ASSERT_TRUE(idleUntil([&] { return screenDifferences() == 0; }));
    // A click on the ground first: what the first click into the window does to the focus is the
    // subject of the focus tests; here only the field's keys are.
    click(5, 95);
    int idles = 0;
    idleUntil([&] { return ++idles == 10; });
    EXPECT_EQ(editText("abc", [&] { key(XK_x); }), "x");
    EXPECT_EQ(editText("abc",
                       [&] {
                           key(XK_End);
                           key(XK_Left, XK_Shift_L);
                           key(XK_x);
                       }),
              "abx");
    EXPECT_EQ(editText("abc",
                       [&] {
                           key(XK_End);
                           key(XK_Home, XK_Shift_L);
                           key(XK_y);
                       }),
              "y");
    EXPECT_EQ(editText("abc",
                       [&] {
                           key(XK_Home);
                           key(XK_Delete);
                           key(XK_End);
                           key(XK_BackSpace);
                       }),
              "b");
    EXPECT_EQ(editText("abc",
                       [&] {
                           key(XK_End);
                           key(XK_a, XK_Control_L);
                           key(XK_z);
                       }),
              "z");
    EXPECT_EQ(editText("abc",
                       [&] {
                           key(XK_End);
                           std::this_thread::sleep_for(
                               std::chrono::milliseconds(600));  // apart from the opening click
                           click(130, 67);
                           click(130, 67);
                           key(XK_w);
                       }),
              "w");
}

// A host may destroy its window, and ours with it, before it closes the editor: drawing and closing then
// must raise no X error that reaches the process's handler (Xlib's default one ends the process).
int errorsSeenByTheHost = 0;
int hostErrorHandler(Display*, XErrorEvent*) {
    ++errorsSeenByTheHost;
    return 0;
}

TEST_F(X11WindowTest, HostWindowDestroyedBeforeCloseRaisesNoError) {
    errorsSeenByTheHost = 0;
    const XErrorHandler before = XSetErrorHandler(hostErrorHandler);
    XDestroyWindow(display, host);
    host = 0;
    XSync(display, False);
    panel->knob->setValue(0.9f);
    panel->frame->idle();  // presents into the destroyed window
    panel->knob->setValue(0.1f);
    panel->frame->idle();
    panel.reset();  // closes: destroys a window that no longer exists
    XSync(display, False);
    XSetErrorHandler(before);
    EXPECT_EQ(errorsSeenByTheHost, 0);
}

TEST_F(X11WindowTest, UnknownParentWindowGivesNoWindow) {
    // An id that surely names no window: one of ours, destroyed (Xlib does not hand out an id again).
    const ::Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(display, gone);
    XSync(display, False);
    CFrame* orphan =
        new CFrame(CRect(0, 0, 10, 10), reinterpret_cast<void*>(static_cast<std::uintptr_t>(gone)), nullptr);
    EXPECT_EQ(orphan->getSystemWindow(), nullptr);
    orphan->idle();  // draws to memory only
    orphan->forget();
}

}  // namespace
