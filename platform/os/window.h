// A window that shows a pixel surface and reports mouse, wheel and keyboard input. The toolkit's frame
// draws into its own surface and hands finished areas to present(); every back-end (X11, Win32,
// headless) is driven the same way.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/os/key_code.h"

namespace ferrox::os {

// Button and modifier bits as the back-ends report them (the toolkit uses the same values).
enum InputFlags : long {
    kInputLeft = 1 << 0,
    kInputMiddle = 1 << 1,
    kInputRight = 1 << 2,
    kInputShift = 1 << 3,
    kInputControl = 1 << 4,
    kInputAlt = 1 << 5,
    kInputApple = 1 << 6,
};

// Receives the input of a window. Coordinates are pixels relative to the window's top left; buttons
// is the state after the event (a press includes the pressed button, a release no longer has it).
class WindowEventSink {
  public:
    virtual void windowMouseDown(int x, int y, long buttons) = 0;
    // The time of the press that windowMouseDown reports next, in milliseconds on the system's event
    // clock (wrapping), told by a back-end whose events carry it: a press is timed when the user made
    // it, not when a busy host got round to it. Without it a press is timed when it is handled.
    virtual void windowPressTime(std::uint32_t /*milliseconds*/) {}
    virtual void windowMouseMoved(int x, int y, long buttons) = 0;
    virtual void windowMouseUp(int x, int y, long buttons) = 0;
    virtual void windowWheel(int x, int y, float notches, long buttons) = 0;
    // A key pressed while the keyboard is wanted, as the toolkit's key code (modifiers in InputFlags
    // bits); true when a view used it.
    virtual bool windowKeyDown(const VSTGUI::CKeyCode& key) = 0;
    // The keyboard focus went elsewhere for real (not a pointer crossing, a grab, or a focus change that
    // the click on this window itself caused).
    virtual void windowFocusLost() = 0;
    // The pointer left the window with no button held (also at the release that ends a drag outside).
    // Told by back-ends whose host toolkit ignores keys passed on to it (X11: GTK 3 hosts).
    virtual void windowPointerLeft() {}
    virtual void windowExposed() = 0;  // the window lost its contents: present everything again
    // The window's screen changed its scale (Windows: WM_DPICHANGED); the frame's owner draws anew at
    // the new one at its next idle.
    virtual void windowScaleChanged() {}

  protected:
    ~WindowEventSink() = default;
};

struct Surface {
    const std::uint32_t* pixels = nullptr;  // 0xAARRGGBB, rows top first
    int width = 0;
    int height = 0;
};

class Window {
  public:
    virtual ~Window() = default;
    // Shows the area (x, y, w, h) of the surface, which has the window's size.
    virtual void present(const Surface& surface, int x, int y, int w, int h) = 0;
    // Delivers pending input to the sink (X11 reads its queue here; Win32 delivers from its window
    // procedure instead and does nothing here). Never blocks.
    virtual void pumpEvents() = 0;
    // Whether a view wants the keyboard. While it does, the window holds the keyboard focus and hands
    // the sink every key; keys the sink does not use go on to the host's window. While it does not,
    // keys are not taken at all, so the host's shortcuts work with the pointer over the panel; the focus
    // goes back to the window that had it before.
    virtual void setKeyboardWanted(bool wanted) = 0;
    // The native window: X11 Window id, HWND, or null when headless.
    virtual void* nativeHandle() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
};

// A child window of the host's window `parent` (X11 Window id or HWND); null when it cannot be made
// (no display, bad parent) or on a system without a back-end.
std::unique_ptr<Window> createChildWindow(void* parent, int width, int height, WindowEventSink& sink);

}  // namespace ferrox::os
