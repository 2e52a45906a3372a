// Desktops for the X11 window tests: a private Xvfb server, bare or with Debian's openbox as its window
// manager (click to focus, as a user's desktop), a host window that behaves as a DAW's main window,
// and synthetic user input through XTest.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace xdesktop {

enum class Desktop { bare, openbox };
const char* desktopName(Desktop desktop);
// For INSTANTIATE_TEST_SUITE_P: the tests' names end in /bare and /openbox.
struct DesktopNamer {
    template <class ParamInfo>
    std::string operator()(const ParamInfo& param) const {
        return desktopName(param.param);
    }
};

// One server per kind for the whole test program, started on first use and stopped at exit. The
// bare desktop is $DISPLAY when one is set; the openbox desktop is always a server of its own, so the
// window manager never meets another client's windows. Returns the display name, or "" with `why`.
std::string displayFor(Desktop desktop, std::string& why);
// A bare server of its own whose screen has `depth` bits (16, 24, 30: TrueColor), one per kind for the
// program, stopped at exit; without MIT-SHM when `sharedMemory` is false (as a remote server is).
// Returns the display name, or "" with `why`.
std::string displayWithDepth(int depth, bool sharedMemory, std::string& why);

// A top-level window as a DAW's main window: the window manager decorates and focuses it; it asks
// for the keyboard (WM_HINTS input), holds the focus when the test starts, and records the key
// presses that reach it (its own shortcuts). The editor is opened as its child.
class DawWindow {
  public:
    // At (x, y) of the screen, where the window manager lets it be.
    DawWindow(Display* display, int width, int height, int x = 40, int y = 40);
    ~DawWindow();
    DawWindow(const DawWindow&) = delete;
    DawWindow& operator=(const DawWindow&) = delete;

    ::Window id() const { return window; }
    void* handle() const;
    // Reads the window's events; key presses land in keysPressed.
    void pump();
    bool hasFocus();
    // Gives it the focus (as a click on its title bar would) and waits until it has it.
    bool takeFocus();
    // Unmaps it (a host hiding its editor window) or maps it again.
    void setMapped(bool mapped);

    std::vector<KeySym> keysPressed;

  private:
    bool waitMapped();

    Display* display;
    ::Window window = 0;
};

// XTest input in window coordinates of `window`.
void moveTo(Display* display, ::Window window, int x, int y);
void button(Display* display, unsigned int which, bool down);
// A key, with the modifier key `held` (NoSymbol: none) down around it.
void tap(Display* display, KeySym key, KeySym held = NoSymbol);

}  // namespace xdesktop
