// X11 back-end: a child window of the host's window on a display connection of our own. Input is
// read from that connection when the frame pumps it (from the editor's idle); no thread of ours.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <bitset>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/os/window.h"
#include "platform/os/x11_connection.h"
#include "platform/os/x11_presenter.h"

namespace ferrox::os {

namespace {

long flagsFromState(unsigned int state) {
    long flags = 0;
    if (state & Button1Mask) flags |= kInputLeft;
    if (state & Button2Mask) flags |= kInputMiddle;
    if (state & Button3Mask) flags |= kInputRight;
    if (state & ShiftMask) flags |= kInputShift;
    if (state & ControlMask) flags |= kInputControl;
    if (state & Mod1Mask) flags |= kInputAlt;
    return flags;
}

long flagForButton(unsigned int button) {
    switch (button) {
        case Button1:
            return kInputLeft;
        case Button2:
            return kInputMiddle;
        case Button3:
            return kInputRight;
        default:
            return 0;
    }
}

using VSTGUI::VirtualKey;

VirtualKey virtualKeyFor(KeySym sym) {
    switch (sym) {
        case XK_BackSpace:
            return VirtualKey::kBack;
        case XK_Tab:
            return VirtualKey::kTab;
        case XK_Return:
            return VirtualKey::kReturn;
        case XK_KP_Enter:
            return VirtualKey::kEnter;
        case XK_Escape:
            return VirtualKey::kEscape;
        case XK_Delete:
        case XK_KP_Delete:
            return VirtualKey::kDelete;
        case XK_Home:
        case XK_KP_Home:
            return VirtualKey::kHome;
        case XK_End:
        case XK_KP_End:
            return VirtualKey::kEnd;
        case XK_Left:
        case XK_KP_Left:
            return VirtualKey::kLeft;
        case XK_Right:
        case XK_KP_Right:
            return VirtualKey::kRight;
        case XK_Up:
        case XK_KP_Up:
            return VirtualKey::kUp;
        case XK_Down:
        case XK_KP_Down:
            return VirtualKey::kDown;
        case XK_Page_Up:
            return VirtualKey::kPageUp;
        case XK_Page_Down:
            return VirtualKey::kPageDown;
        default:
            return VirtualKey::kNone;
    }
}

// Keyboard. The child window selects key events only while a view wants keys; otherwise they go up
// the window tree to the host as if we were not there. While keys are wanted the child holds the focus,
// and keys no view uses are sent on to the window that had the focus before (or the parent).
//
// Focus. A window manager focuses the host's top-level window on a click into it, and X reports a
// pointer-focus FocusOut whenever our own request moves the focus onto the child; both arrive as
// FocusOut while the user is in the middle of using the panel. So a FocusOut is only a hint: at the end
// of the pump the actual focus decides. Still ours: nothing happened. Moved to an ancestor of ours while
// the pointer is over the panel (the click that focused the host's window was a click on us): take it
// back. Anywhere else: the focus is lost.
class X11Window final : public Window {
  public:
    X11Window(std::unique_ptr<X11Connection> ours, ::Window child, ::Window parentWindow, int w, int h,
              WindowEventSink& eventSink)
        : connection(std::move(ours)),
          display(connection->display()),
          window(child),
          parent(parentWindow),
          width_(w),
          height_(h),
          sink(eventSink),
          presenter(*connection, window, w, h) {}

    ~X11Window() override {
        X11ErrorScope scope;
        noteGoneWindow();
        if (!windowGone && holdsFocus()) giveFocusBack();
        if (!windowGone) XDestroyWindow(display, window);
        // The connection closes after these requests; their errors are still its own.
    }

    // No round trip: an error of the image request (the host destroyed its window) comes with a later
    // reply or event and marks the window gone.
    void present(const Surface& surface, int x, int y, int w, int h) override {
        noteGoneWindow();
        if (windowGone) return;
        X11ErrorScope scope;
        presenter.present(surface, x, y, w, h);
    }

    // Reads what has arrived without waiting for the server (no round trip).
    void pumpEvents() override {
        X11ErrorScope scope;
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (presenter.takeCompletion(event)) continue;
            if (event.xany.window != window) continue;
            if (event.type == DestroyNotify) windowGone = true;  // the host destroyed its window
            dispatch(event);
        }
        noteGoneWindow();
        if (focusOutSeen) {
            focusOutSeen = false;
            settleFocus();
        }
    }

    void setKeyboardWanted(bool wanted) override {
        if (windowGone) {
            keyboardWanted = wanted;
            return;
        }
        X11ErrorScope scope;
        if (wanted) {
            if (!keyboardWanted) XSelectInput(display, window, kBaseEvents | KeyPressMask | KeyReleaseMask);
            keyboardWanted = true;
            takeFocus();
        } else if (keyboardWanted) {
            keyboardWanted = false;
            XSelectInput(display, window, kBaseEvents);
            takenKeys.reset();
            if (holdsFocus()) giveFocusBack();
        }
    }

    void* nativeHandle() const override {
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window));
    }
    int width() const override { return width_; }
    int height() const override { return height_; }

    static constexpr long kBaseEvents = ExposureMask | ButtonPressMask | ButtonReleaseMask |
                                        PointerMotionMask | LeaveWindowMask | FocusChangeMask |
                                        StructureNotifyMask;

  private:
    void noteGoneWindow() {
        if (!windowGone && connection->resourceGone(window)) windowGone = true;
    }

    bool holdsFocus() {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        return focus == window;
    }

    void takeFocus() {
        XWindowAttributes attributes{};
        // A window that is not viewable cannot take the focus (BadMatch): the host unmapped it.
        if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable)
            return;
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        if (focus == window) return;
        if (focus != None && focus != PointerRoot) focusBefore = focus;
        XSetInputFocus(display, window, RevertToParent, lastEventTime);
    }

    void giveFocusBack() {
        if (focusBefore != 0) {
            const unsigned long request = connection->nextSerial();
            XSetInputFocus(display, focusBefore, RevertToParent, CurrentTime);
            connection->sync();
            if (!connection->failedSince(request)) return;  // else that window is gone or hidden
        }
        XSetInputFocus(display, parent, RevertToParent, CurrentTime);
    }

    bool isAncestor(::Window candidate) {
        ::Window at = window;
        for (int level = 0; level < 64 && at != 0; ++level) {
            ::Window root = 0, up = 0;
            ::Window* children = nullptr;
            unsigned int count = 0;
            if (XQueryTree(display, at, &root, &up, &children, &count) == 0) return false;
            if (children != nullptr) XFree(children);
            if (up == candidate) return true;
            if (up == root) return false;
            at = up;
        }
        return false;
    }

    bool pointerOverWindow() {
        ::Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int mask = 0;
        if (!XQueryPointer(display, window, &root, &child, &rootX, &rootY, &x, &y, &mask)) return false;
        return x >= 0 && y >= 0 && x < width_ && y < height_;
    }

    void settleFocus() {
        if (!keyboardWanted || windowGone) return;
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        if (focus == window) return;
        if (focus != None && focus != PointerRoot && isAncestor(focus) && pointerOverWindow()) {
            XSetInputFocus(display, window, RevertToParent, CurrentTime);
            return;
        }
        sink.windowFocusLost();
    }

    // A key the panel does not use, to the host: X would have delivered it there had we not taken it.
    void forwardToHost(XEvent event) {
        const ::Window to = focusBefore != 0 ? focusBefore : parent;
        event.xkey.window = to;
        event.xkey.subwindow = 0;
        XSendEvent(display, to, True, event.type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
    }

    void dispatch(XEvent& event) {
        switch (event.type) {
            case ButtonPress: {
                const XButtonEvent& e = event.xbutton;
                lastEventTime = e.time;
                if (e.button == Button4 || e.button == Button5) {
                    sink.windowWheel(e.x, e.y, e.button == Button4 ? 1.f : -1.f, flagsFromState(e.state));
                    break;
                }
                const long flag = flagForButton(e.button);
                if (flag == 0) break;
                sink.windowPressTime(static_cast<std::uint32_t>(e.time));
                sink.windowMouseDown(e.x, e.y, flagsFromState(e.state) | flag);
                // The view that took the press keeps the keys, even when the press made the window manager
                // focus the host's window a moment earlier.
                if (keyboardWanted && !windowGone) takeFocus();
                break;
            }
            case ButtonRelease: {
                const XButtonEvent& e = event.xbutton;
                lastEventTime = e.time;
                const long flag = flagForButton(e.button);
                if (flag == 0) break;
                const long after = flagsFromState(e.state) & ~flag;
                sink.windowMouseUp(e.x, e.y, after);
                const bool outside = e.x < 0 || e.y < 0 || e.x >= width_ || e.y >= height_;
                if (outside && (after & (kInputLeft | kInputMiddle | kInputRight)) == 0 && !windowGone)
                    sink.windowPointerLeft();  // a drag ended outside: the crossing came during it
                break;
            }
            case LeaveNotify: {
                const XCrossingEvent& e = event.xcrossing;
                lastEventTime = e.time;
                // Not into a window of ours, not a grab's crossing, not in the middle of a drag.
                if (e.mode == NotifyNormal && e.detail != NotifyInferior &&
                    (e.state & (Button1Mask | Button2Mask | Button3Mask)) == 0)
                    sink.windowPointerLeft();
                break;
            }
            case MotionNotify:
                lastEventTime = event.xmotion.time;
                sink.windowMouseMoved(event.xmotion.x, event.xmotion.y, flagsFromState(event.xmotion.state));
                break;
            case KeyPress: {
                lastEventTime = event.xkey.time;
                if (!keyboardWanted) break;  // selected a moment ago and already let go
                char text[8] = {};
                KeySym sym = NoSymbol;
                const int length = XLookupString(&event.xkey, text, sizeof(text) - 1, &sym, nullptr);
                VSTGUI::CKeyCode key;
                key.virt = virtualKeyFor(sym);
                key.modifiers = flagsFromState(event.xkey.state) & ~(kInputLeft | kInputMiddle | kInputRight);
                if (key.virt == VirtualKey::kNone && length == 1 &&
                    static_cast<unsigned char>(text[0]) >= 32 && static_cast<unsigned char>(text[0]) < 127)
                    key.character = text[0];
                else if (key.virt == VirtualKey::kNone && (event.xkey.state & ControlMask) != 0 &&
                         sym >= XK_space && sym <= XK_asciitilde)
                    key.character = static_cast<int>(sym);  // Ctrl+A: the letter, not its control code
                const unsigned int code = event.xkey.keycode & 0xffu;
                const bool used =
                    (key.virt != VirtualKey::kNone || key.character != 0) && sink.windowKeyDown(key);
                if (used)
                    takenKeys.set(code);
                else
                    forwardToHost(event);
                break;
            }
            case KeyRelease: {
                const unsigned int code = event.xkey.keycode & 0xffu;
                if (takenKeys.test(code))
                    takenKeys.reset(code);
                else
                    forwardToHost(event);
                break;
            }
            case FocusOut:
                // Grabs (a window move, a menu) give the focus back when they end; a pointer-focus change
                // or one into our own subwindows is no loss either.
                if (event.xfocus.mode == NotifyNormal && event.xfocus.detail != NotifyPointer &&
                    event.xfocus.detail != NotifyInferior)
                    focusOutSeen = true;
                break;
            case Expose:
                if (event.xexpose.count == 0) {
                    presenter.forgetShown();
                    sink.windowExposed();
                }
                break;
            default:
                break;
        }
    }

    std::unique_ptr<X11Connection> connection;
    Display* display;
    ::Window window;
    ::Window parent;
    int width_;
    int height_;
    WindowEventSink& sink;
    X11Presenter presenter;
    bool windowGone = false;
    bool keyboardWanted = false;
    bool focusOutSeen = false;
    ::Window focusBefore = 0;  // who had the focus when we took it: where it goes back, and unused keys
    Time lastEventTime = CurrentTime;
    std::bitset<256> takenKeys;  // key codes whose press a view used: their releases stay here too
};

}  // namespace

std::unique_ptr<Window> createChildWindow(void* parent, int width, int height, WindowEventSink& sink) {
    if (parent == nullptr || width <= 0 || height <= 0) return nullptr;
    std::unique_ptr<X11Connection> connection = X11Connection::open();
    if (!connection) return nullptr;
    X11ErrorScope scope;
    Display* display = connection->display();
    const ::Window parentWindow = static_cast<::Window>(reinterpret_cast<std::uintptr_t>(parent));

    const unsigned long firstRequest = connection->nextSerial();
    XWindowAttributes parentAttributes{};
    if (XGetWindowAttributes(display, parentWindow, &parentAttributes) == 0) return nullptr;
    const ::Window child = XCreateSimpleWindow(display, parentWindow, 0, 0, static_cast<unsigned>(width),
                                               static_cast<unsigned>(height), 0, 0, 0);
    XSelectInput(display, child, X11Window::kBaseEvents);
    XMapWindow(display, child);
    connection->sync();
    if (child == 0 || connection->failedSince(firstRequest)) return nullptr;
    return std::make_unique<X11Window>(std::move(connection), child, parentWindow, width, height, sink);
}

}  // namespace ferrox::os
