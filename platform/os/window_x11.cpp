// X11 back-end: a child window of the host's window on a display connection of our own. Input is
// read from that connection when the frame pumps it (from the editor's idle); no thread of ours.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdint>
#include <vector>

#include "platform/os/window.h"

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

// X errors on our own connection must not reach Xlib's default handler, which ends the host's process:
// a host may hand a stale window id, or destroy its window (and ours with it) before it closes the
// editor. Every group of our requests runs inside an ErrorTrap, which ends with a round trip so that no
// error of ours arrives later; errors of any other connection go on to the handler installed before.
Display* trappedDisplay = nullptr;
XErrorHandler handlerBeforeTrap = nullptr;
int trappedErrors = 0;
int trapError(Display* connection, XErrorEvent* error) {
    if (connection == trappedDisplay) {
        ++trappedErrors;
        return 0;
    }
    return handlerBeforeTrap != nullptr ? handlerBeforeTrap(connection, error) : 0;
}

class ErrorTrap {
  public:
    explicit ErrorTrap(Display* connection) : display(connection) {
        XSync(display, False);
        trappedDisplay = display;
        trappedErrors = 0;
        handlerBeforeTrap = XSetErrorHandler(trapError);
    }
    ~ErrorTrap() {
        XSync(display, False);
        XSetErrorHandler(handlerBeforeTrap);
        trappedDisplay = nullptr;
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;
    int errors() {
        XSync(display, False);
        return trappedErrors;
    }

  private:
    Display* display;
};

int shiftOf(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1u) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

class X11Window final : public Window {
  public:
    X11Window(Display* connection, ::Window child, int w, int h, WindowEventSink& eventSink)
        : display(connection), window(child), width_(w), height_(h), sink(eventSink) {
        ErrorTrap trap(display);
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, window, &attributes);
        visual = attributes.visual;
        depth = attributes.depth;
        direct = visual->red_mask == 0xff0000u && visual->green_mask == 0xff00u && visual->blue_mask == 0xffu;
        gc = XCreateGC(display, window, 0, nullptr);
    }

    ~X11Window() override {
        {
            ErrorTrap trap(display);
            XFreeGC(display, gc);
            if (!windowGone) XDestroyWindow(display, window);
        }
        XCloseDisplay(display);
    }

    void present(const Surface& surface, int x, int y, int w, int h) override {
        if (windowGone || surface.pixels == nullptr || w <= 0 || h <= 0 || x < 0 || y < 0 ||
            x + w > surface.width || y + h > surface.height)
            return;
        staging.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        for (int row = 0; row < h; ++row) {
            const std::uint32_t* from =
                surface.pixels + static_cast<std::size_t>(y + row) * static_cast<std::size_t>(surface.width) +
                x;
            std::uint32_t* to = &staging[static_cast<std::size_t>(row) * static_cast<std::size_t>(w)];
            for (int col = 0; col < w; ++col) to[col] = convert(from[col]);
        }
        XImage* image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                                     reinterpret_cast<char*>(staging.data()), static_cast<unsigned>(w),
                                     static_cast<unsigned>(h), 32, w * 4);
        if (image == nullptr) return;
        image->byte_order = LSBFirst;  // our words as this machine stores them; Xlib swaps if needed
        {
            ErrorTrap trap(display);
            XPutImage(display, window, gc, image, 0, 0, x, y, static_cast<unsigned>(w),
                      static_cast<unsigned>(h));
            if (trap.errors() != 0) windowGone = true;
        }
        image->data = nullptr;  // staging stays ours
        XDestroyImage(image);
    }

    void pumpEvents() override {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.xany.window != window) continue;
            if (event.type == DestroyNotify) windowGone = true;  // the host destroyed its window
            dispatch(event);
        }
    }

    void* nativeHandle() const override {
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window));
    }
    int width() const override { return width_; }
    int height() const override { return height_; }

  private:
    std::uint32_t convert(std::uint32_t pixel) const {
        if (direct) return pixel;
        const std::uint32_t r = (pixel >> 16) & 0xffu, g = (pixel >> 8) & 0xffu, b = pixel & 0xffu;
        auto place = [](std::uint32_t value, unsigned long mask) -> std::uint32_t {
            const int shift = shiftOf(mask);
            const unsigned long bits = mask >> shift;
            return static_cast<std::uint32_t>(((value * bits + 127u) / 255u) << shift);
        };
        return place(r, visual->red_mask) | place(g, visual->green_mask) | place(b, visual->blue_mask);
    }

    void dispatch(XEvent& event) {
        switch (event.type) {
            case ButtonPress: {
                const XButtonEvent& e = event.xbutton;
                if (e.button == Button4 || e.button == Button5) {
                    sink.windowWheel(e.x, e.y, e.button == Button4 ? 1.f : -1.f, flagsFromState(e.state));
                    break;
                }
                const long flag = flagForButton(e.button);
                if (flag == 0) break;
                XSetInputFocus(display, window, RevertToParent, e.time);
                sink.windowMouseDown(e.x, e.y, flagsFromState(e.state) | flag);
                break;
            }
            case ButtonRelease: {
                const XButtonEvent& e = event.xbutton;
                const long flag = flagForButton(e.button);
                if (flag != 0) sink.windowMouseUp(e.x, e.y, flagsFromState(e.state) & ~flag);
                break;
            }
            case MotionNotify:
                sink.windowMouseMoved(event.xmotion.x, event.xmotion.y, flagsFromState(event.xmotion.state));
                break;
            case KeyPress: {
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
                if (key.virt != VirtualKey::kNone || key.character != 0) sink.windowKeyDown(key);
                break;
            }
            case FocusOut:
                if (event.xfocus.mode == NotifyNormal) sink.windowFocusLost();
                break;
            case Expose:
                if (event.xexpose.count == 0) sink.windowExposed();
                break;
            default:
                break;
        }
    }

    Display* display;
    ::Window window;
    int width_;
    int height_;
    WindowEventSink& sink;
    Visual* visual = nullptr;
    int depth = 24;
    bool direct = true;
    GC gc = nullptr;
    std::vector<std::uint32_t> staging;
    bool windowGone = false;
};

}  // namespace

std::unique_ptr<Window> createChildWindow(void* parent, int width, int height, WindowEventSink& sink) {
    if (parent == nullptr || width <= 0 || height <= 0) return nullptr;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return nullptr;
    const ::Window parentWindow = static_cast<::Window>(reinterpret_cast<std::uintptr_t>(parent));

    ::Window child = 0;
    int errors = 0;
    {
        ErrorTrap trap(display);
        XWindowAttributes parentAttributes{};
        const Status known = XGetWindowAttributes(display, parentWindow, &parentAttributes);
        if (known != 0 && trap.errors() == 0) {
            child = XCreateSimpleWindow(display, parentWindow, 0, 0, static_cast<unsigned>(width),
                                        static_cast<unsigned>(height), 0, 0, 0);
            XSelectInput(display, child,
                         ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                             KeyPressMask | FocusChangeMask | StructureNotifyMask);
            XMapWindow(display, child);
        }
        errors = trap.errors();
    }
    if (child == 0 || errors != 0) {
        XCloseDisplay(display);
        return nullptr;
    }
    return std::make_unique<X11Window>(display, child, width, height, sink);
}

}  // namespace ferrox::os
