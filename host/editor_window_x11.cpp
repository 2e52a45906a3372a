// The editor command's window on X11: a top-level window of a fixed size on a display connection of
// its own; the window manager's close button ends the run.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "host/editor_window.h"
#include "host/host_error.h"

namespace ferrox {

namespace {

// One colour of a true-colour pixel, scaled to 8 bits.
unsigned char channel(unsigned long pixel, unsigned long mask) {
    // A mask of 0 has no set bit for the loop below to stop at.
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) ++shift;
    const unsigned long maximum = mask >> shift;
    const unsigned long value = (pixel & mask) >> shift;
    // With a mask of 0xF800 the shift is 11 and the maximum 31: a field of 16 gives 16 * 255 / 31
    // = 131, and a full field of 31 gives 255.
    return static_cast<unsigned char>(value * 255u / maximum);
}

}  // namespace

struct EditorWindow::Native {
    Display* display = nullptr;
    ::Window window = 0;
    Atom deleteAtom = 0;
    // pump() clears this and nothing sets it again, so once it has answered false it keeps doing
    // so.
    bool open = true;
    // Text that pump() gathers until takeTypedKeys() hands it over.
    std::string typed;
};

EditorWindow::EditorWindow(const std::string& title, int width, int height)
    : native(std::make_unique<Native>()), width_(width), height_(height) {
    Native& n = *native;
    n.display = XOpenDisplay(nullptr);
    if (n.display == nullptr) throw HostError("cannot open the X display (is DISPLAY set?)");
    const int screen = DefaultScreen(n.display);
    n.window = XCreateSimpleWindow(n.display, RootWindow(n.display, screen), 0, 0,
                                   static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                                   BlackPixel(n.display, screen), BlackPixel(n.display, screen));
    XStoreName(n.display, n.window, title.c_str());
    if (XSizeHints* hints = XAllocSizeHints()) {
        // Equal minimum and maximum sizes ask the window manager to keep the size fixed; capture()
        // reads exactly width_ x height_ pixels.
        hints->flags = PMinSize | PMaxSize;
        hints->min_width = hints->max_width = width;
        hints->min_height = hints->max_height = height;
        XSetWMNormalHints(n.display, n.window, hints);
        XFree(hints);
    }
    // With this protocol registered, the close button arrives as a ClientMessage that pump()
    // recognises by the atom, and the connection stays usable for an orderly end.
    n.deleteAtom = XInternAtom(n.display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(n.display, n.window, &n.deleteAtom, 1);
    // Selected before the window is mapped, or the MapNotify awaited below could be missed. The
    // same mask brings the DestroyNotify that pump() looks for.
    XSelectInput(n.display, n.window, StructureNotifyMask | KeyPressMask);
    XMapWindow(n.display, n.window);
    // Wait (at most two seconds) until the window is on the screen.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (bool mapped = false; !mapped && std::chrono::steady_clock::now() < giveUp;) {
        // XNextEvent blocks on an empty queue, so it is called only while events are pending;
        // otherwise the time limit could not take effect.
        while (XPending(n.display) > 0) {
            XEvent event;
            XNextEvent(n.display, &event);
            mapped = mapped || event.type == MapNotify;
        }
        if (!mapped) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Waits until the server has handled every request so far, so the window id from handle() is
    // also valid for a client on another connection.
    XSync(n.display, False);
}

EditorWindow::~EditorWindow() {
    // Destroying a window destroys its children too, so an editor opened in it has to be closed
    // before this runs.
    XDestroyWindow(native->display, native->window);
    XCloseDisplay(native->display);
}

void* EditorWindow::handle() const {
    // The pointer only carries the numeric window id and must not be dereferenced.
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(native->window));
}

bool EditorWindow::pump() {
    Native& n = *native;
    while (XPending(n.display) > 0) {
        XEvent event;
        XNextEvent(n.display, &event);
        // For a window manager protocol message, the first data item holds the atom of the
        // protocol meant.
        if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == n.deleteAtom)
            n.open = false;
        if (event.type == DestroyNotify && event.xdestroywindow.window == n.window) n.open = false;
        if (event.type == KeyPress) {
            char text[8];
            KeySym key = 0;
            const int length = XLookupString(&event.xkey, text, sizeof text, &key, nullptr);
            // XLookupString adds no terminating zero, so the length decides what is appended; keys
            // without text, such as Shift, give 0.
            if (length > 0) n.typed.append(text, static_cast<std::size_t>(length));
        }
    }
    return n.open;
}

std::string EditorWindow::takeTypedKeys() {
    std::string typed;
    // The swap hands the text over and leaves the stored string empty, so no key is reported
    // twice.
    typed.swap(native->typed);
    return typed;
}

std::vector<unsigned char> EditorWindow::capture() {
    Native& n = *native;
    XSync(n.display, False);
    XImage* image = XGetImage(n.display, n.window, 0, 0, static_cast<unsigned>(width_),
                              static_cast<unsigned>(height_), AllPlanes, ZPixmap);
    if (image == nullptr) throw HostError("cannot read the window's pixels");
    std::vector<unsigned char> rgb;
    rgb.reserve(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 3);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            // The masks come from the image itself, so the colour layout is not assumed to be 8
            // bits per channel.
            rgb.push_back(channel(pixel, image->red_mask));
            rgb.push_back(channel(pixel, image->green_mask));
            rgb.push_back(channel(pixel, image->blue_mask));
        }
    }
    XDestroyImage(image);
    return rgb;
}

}  // namespace ferrox
