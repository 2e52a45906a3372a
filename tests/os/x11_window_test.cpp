// The X11 back-end: a frame in a child window of a host window that behaves as a DAW's shows what the
// headless frame renders, synthetic input (XTest) reaches its controls when the frame's idle reads it,
// and keys it does not use reach the host. Each test runs on a bare X server ($DISPLAY, or an Xvfb of
// its own when none is set) and under openbox on an Xvfb of its own.
#include <gtest/gtest.h>
// After gtest: Xlib defines macros (None, Bool, Status) that collide with it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/gui/vstgui.h"
#include "tests/os/test_panel.h"
#include "tests/os/x_desktop.h"

using namespace VSTGUI;

namespace {

using ostest::Panel;
using xdesktop::Desktop;

int errorsSeenByTheHost = 0;
int hostErrorHandler(Display*, XErrorEvent*) {
    ++errorsSeenByTheHost;
    return 0;
}

// The process's X error handler as a host installs it, for the watch's lifetime: an error of ours that
// escaped our own traps would reach it (Xlib's default one ends the process).
class HostErrorWatch {
  public:
    explicit HostErrorWatch(Display* connection)
        : display(connection), before(XSetErrorHandler(hostErrorHandler)) {
        errorsSeenByTheHost = 0;
    }
    ~HostErrorWatch() { XSetErrorHandler(before); }
    HostErrorWatch(const HostErrorWatch&) = delete;
    HostErrorWatch& operator=(const HostErrorWatch&) = delete;

    // The errors that reached the handler, after a round trip.
    int errors() {
        XSync(display, False);
        return errorsSeenByTheHost;
    }

  private:
    Display* display;
    XErrorHandler before;
};

class X11WindowTest : public ::testing::TestWithParam<Desktop> {
  protected:
    void SetUp() override {
        std::string why;
        const std::string name = xdesktop::displayFor(GetParam(), why);
        ASSERT_FALSE(name.empty()) << why;
        setenv("DISPLAY", name.c_str(), 1);  // the back-end opens $DISPLAY
        display = XOpenDisplay(name.c_str());
        ASSERT_NE(display, nullptr) << "cannot open " << name;
        int event = 0, error = 0, major = 0, minor = 0;
        ASSERT_TRUE(XTestQueryExtension(display, &event, &error, &major, &minor)) << "no XTest extension";
        host = std::make_unique<xdesktop::DawWindow>(display, 300, 200);
        ASSERT_TRUE(host->hasFocus()) << "the host window did not get the focus";
        panel = std::make_unique<Panel>(host->handle());
        child = static_cast<::Window>(reinterpret_cast<std::uintptr_t>(panel->frame->getSystemWindow()));
        ASSERT_NE(child, 0u) << "the child window was not made";
    }
    void TearDown() override {
        panel.reset();
        host.reset();
        if (display != nullptr) XCloseDisplay(display);
    }

    // Runs the frame's idle (as the host's idle would) until done() or five seconds pass.
    bool idleUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 500; ++i) {
            XSync(display, False);
            if (panel) panel->frame->idle();
            if (host) host->pump();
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
    void moveTo(int x, int y) { xdesktop::moveTo(display, child, x, y); }
    void button(unsigned int which, bool down) { xdesktop::button(display, which, down); }
    // A key, with the modifier key `held` (NoSymbol: none) down around it.
    void key(KeySym sym, KeySym held = NoSymbol) { xdesktop::tap(display, sym, held); }
    void click(int x, int y) {
        moveTo(x, y);
        button(1, true);
        button(1, false);
    }
    long spacesAtHost() {
        host->pump();
        return std::count(host->keysPressed.begin(), host->keysPressed.end(), KeySym{XK_space});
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
    std::unique_ptr<xdesktop::DawWindow> host;
    ::Window child = 0;
    std::unique_ptr<Panel> panel;
};

TEST_P(X11WindowTest, WindowShowsTheHeadlessRender) {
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

TEST_P(X11WindowTest, SyntheticMouseAndKeysChangeTheControls) {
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
TEST_P(X11WindowTest, TextFieldTakesTheKeysOfANativeEditBox) {
    ASSERT_TRUE(idleUntil([&] { return screenDifferences() == 0; }));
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
                           // A window manager that focuses on click holds each press until it has
                           // handled it, while keys pass at once: type once the double click has
                           // selected the text, as a user would. Openbox now and then lets no client
                           // have a second press that came while it still held the first, so the second
                           // click follows once the first has arrived (well within the double-click
                           // time); on a machine so busy that it does not, the user double-clicks again.
                           for (int attempt = 0; attempt < 3; ++attempt) {
                               std::this_thread::sleep_for(
                                   std::chrono::milliseconds(600));  // apart from any click before
                               const std::uint32_t before = panel->frame->getPressTime();
                               click(130, 67);
                               idleUntil([&] { return panel->frame->getPressTime() != before; });
                               click(130, 67);
                               int idled = 0;
                               if (idleUntil([&] {
                                       return panel->text->getEditing().hasSelection() || ++idled == 150;
                                   }) &&
                                   panel->text->getEditing().hasSelection())
                                   break;
                           }
                           key(XK_w);
                       }),
              "w");
}

// Keys the panel does not use are the host's: with the pointer merely over the panel (the window takes
// no keys then), and after a click that gave a control the keyboard (the window passes them on).
TEST_P(X11WindowTest, UnusedKeysReachTheHostWindow) {
    ASSERT_TRUE(idleUntil([&] { return screenDifferences() == 0; }));
    moveTo(180, 90);  // over the panel's ground
    key(XK_space);
    EXPECT_TRUE(idleUntil([&] { return spacesAtHost() == 1; })) << "over the panel: " << spacesAtHost();

    click(40, 40);  // a click on the knob gives it the keyboard
    ASSERT_TRUE(idleUntil([&] { return panel->frame->getFocusView() == panel->knob; }));
    key(XK_Up);
    EXPECT_TRUE(idleUntil([&] { return panel->knob->getValue() == 0.375f; })) << panel->knob->getValue();
    key(XK_space);
    EXPECT_TRUE(idleUntil([&] { return spacesAtHost() == 2; }))
        << "after a click on the knob: " << spacesAtHost();
    EXPECT_EQ(panel->knob->getValue(), 0.375f);

    click(130, 20);  // and after a click on the switch
    ASSERT_TRUE(idleUntil([&] { return panel->toggle->getValue() == 1.f; }));
    key(XK_space);
    EXPECT_TRUE(idleUntil([&] { return spacesAtHost() == 3; }))
        << "after a click on the switch: " << spacesAtHost();
}

// The focus rules after a click gave the knob the keyboard. Another top-level window (a dialog of the
// host, another application) taking the focus is a real loss: the knob lets go, and once the host has
// the focus back its arrows are the host's. The window manager focusing the host's window while the
// pointer stays over the panel (its answer to the click on us) is not: the knob keeps its keys.
TEST_P(X11WindowTest, FocusTakenByAnotherWindowIsLostAndByTheHostUnderThePointerIsNot) {
    ASSERT_TRUE(idleUntil([&] { return screenDifferences() == 0; }));
    click(40, 40);
    ASSERT_TRUE(idleUntil([&] { return panel->frame->getFocusView() == panel->knob; }));

    ASSERT_TRUE(host->takeFocus());  // the pointer is still over the knob
    EXPECT_TRUE(idleUntil([&] {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        return focus == child;
    })) << "the focus was not taken back from the host's window";
    key(XK_Up);
    EXPECT_TRUE(idleUntil([&] { return panel->knob->getValue() == 0.375f; })) << panel->knob->getValue();
    EXPECT_EQ(std::count(host->keysPressed.begin(), host->keysPressed.end(), KeySym{XK_Up}), 0);

    {
        // Away from the pointer, which stays over the knob; it maps itself and takes the focus.
        xdesktop::DawWindow dialog(display, 120, 80, 700, 500);
        ASSERT_TRUE(dialog.hasFocus());
        EXPECT_TRUE(idleUntil([&] { return panel->frame->getFocusView() == nullptr; }))
            << "the knob kept the keyboard after another window took the focus";
    }
    ASSERT_TRUE(host->takeFocus());
    moveTo(40, 40);
    key(XK_Up);
    EXPECT_TRUE(idleUntil([&] {
        return std::count(host->keysPressed.begin(), host->keysPressed.end(), KeySym{XK_Up}) == 1;
    })) << "the arrow did not reach the host";
    EXPECT_EQ(panel->knob->getValue(), 0.375f);
}

// The host's own X errors reach the handler it installed, after our window opened and closed.
TEST_P(X11WindowTest, HostsOwnErrorsReachItsHandlerAfterThePanelClosed) {
    panel.reset();
    HostErrorWatch hostErrors(display);
    panel = std::make_unique<Panel>(host->handle());
    ASSERT_TRUE(idleUntil([&] { return screenDifferences() == 0; }));
    click(40, 40);
    ASSERT_TRUE(idleUntil([&] { return panel->frame->getFocusView() == panel->knob; }));
    panel.reset();
    EXPECT_EQ(hostErrors.errors(), 0);
    XMapWindow(display, host->id() + 1000000);  // no such window
    EXPECT_EQ(hostErrors.errors(), 1);
}

// The keyboard is the host's unless a view has a use for it: a click on the switch leaves the host its
// focus; a knob's arrows last while the pointer stays over the panel, and when it leaves the host has
// the focus and its keys again; a text field being typed into keeps the keys wherever the pointer goes.
TEST_P(X11WindowTest, KeyboardGoesBackToTheHostUnlessAViewUsesIt) {
    ASSERT_TRUE(idleUntil([&] { return screenDifferences() == 0; }));
    click(130, 20);  // the switch
    ASSERT_TRUE(idleUntil([&] { return panel->toggle->getValue() == 1.f; }));
    EXPECT_TRUE(host->hasFocus()) << "a click on the switch took the host's focus";

    click(40, 40);  // the knob
    ASSERT_TRUE(idleUntil([&] { return panel->frame->getFocusView() == panel->knob; }));
    EXPECT_FALSE(host->hasFocus());
    moveTo(250, 150);  // off the panel, over the host's window
    EXPECT_TRUE(idleUntil([&] { return host->hasFocus(); })) << "the host did not get the focus back";
    EXPECT_EQ(panel->frame->getFocusView(), nullptr);
    key(XK_Up);
    EXPECT_TRUE(idleUntil(
        [&] { return std::count(host->keysPressed.begin(), host->keysPressed.end(), KeySym{XK_Up}) == 1; }));
    EXPECT_EQ(panel->knob->getValue(), 0.25f);

    panel->text->setText("abc");
    click(130, 67);
    ASSERT_TRUE(idleUntil([&] { return panel->text->isEditing(); }));
    moveTo(250, 150);
    key(XK_7);
    key(XK_Return);
    EXPECT_TRUE(idleUntil([&] { return !panel->text->isEditing(); }));
    EXPECT_EQ(panel->text->getTextString(), "7");
}

// A click still queued when the host hides its window: the focus request it leads to would fail
// (BadMatch), and Xlib's default handler would end the host.
TEST_P(X11WindowTest, HostHidingItsWindowWithAClickQueuedRaisesNoError) {
    ASSERT_TRUE(idleUntil([&] { return screenDifferences() == 0; }));
    HostErrorWatch hostErrors(display);
    moveTo(40, 40);
    button(1, true);
    button(1, false);
    host->setMapped(false);
    XSync(display, False);
    for (int i = 0; i < 5; ++i) {
        panel->frame->idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    host->setMapped(true);
    panel->knob->setValue(0.5f);
    EXPECT_TRUE(idleUntil([&] { return screenDifferences() == 0; })) << "the window no longer draws";
    EXPECT_EQ(hostErrors.errors(), 0);
}

// A host may move the view that holds the editor into another window (a docked view taken out into a
// window of its own): the panel keeps drawing and a click still gives a control the keyboard.
TEST_P(X11WindowTest, HostMovingTheEditorIntoAnotherWindowKeepsThePanelWorking) {
    HostErrorWatch hostErrors(display);
    const ::Window view = XCreateSimpleWindow(display, host->id(), 0, 0, 200, 100, 0, 0, 0);
    XMapWindow(display, view);
    XSync(display, False);
    panel = std::make_unique<Panel>(reinterpret_cast<void*>(static_cast<std::uintptr_t>(view)));
    child = static_cast<::Window>(reinterpret_cast<std::uintptr_t>(panel->frame->getSystemWindow()));
    ASSERT_TRUE(idleUntil([&] { return screenDifferences() == 0; }));
    xdesktop::DawWindow window(display, 400, 300);
    XReparentWindow(display, view, window.id(), 20, 20);
    XSync(display, False);
    panel->knob->setValue(0.5f);
    EXPECT_TRUE(idleUntil([&] { return screenDifferences() == 0; })) << "the window no longer draws";
    click(40, 40);
    ASSERT_TRUE(idleUntil([&] { return panel->frame->getFocusView() == panel->knob; }));
    key(XK_Up);
    EXPECT_TRUE(idleUntil([&] { return panel->knob->getValue() == 0.625f; })) << panel->knob->getValue();
    panel.reset();
    XDestroyWindow(display, view);
    EXPECT_EQ(hostErrors.errors(), 0);
}

// A host may destroy its window, and ours with it, before it closes the editor: drawing and closing then
// must raise no X error that reaches the process's handler (Xlib's default one ends the process).

TEST_P(X11WindowTest, HostWindowDestroyedBeforeCloseRaisesNoError) {
    HostErrorWatch hostErrors(display);
    host.reset();  // destroys the host's window
    panel->knob->setValue(0.9f);
    panel->frame->idle();  // presents into the destroyed window
    panel->knob->setValue(0.1f);
    panel->frame->idle();
    panel.reset();  // closes: destroys a window that no longer exists
    EXPECT_EQ(hostErrors.errors(), 0);
}

TEST_P(X11WindowTest, UnknownParentWindowGivesNoWindow) {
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

INSTANTIATE_TEST_SUITE_P(Desktops, X11WindowTest, ::testing::Values(Desktop::bare, Desktop::openbox),
                         xdesktop::DesktopNamer());

}  // namespace
