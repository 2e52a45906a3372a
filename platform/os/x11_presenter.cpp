/*
 * Keeps a copy of the pixels last sent, compares each new surface with it, converts the differing
 * rectangle through per-channel tables and hands it to the X server. Construction settles the
 * visual, the tables and the size, then tries once for a shared image. After a shared put, that
 * image is off limits until the caller feeds the server's completion event to takeCompletion;
 * until then present goes through the staging buffer. No X11ErrorScope is opened here, so callers
 * need one open around construction, present and destruction.
 */
#include "platform/os/x11_presenter.h"

#include <X11/Xutil.h>
#include <X11/extensions/shm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace ferrox::os {

namespace {

// Counts the zero bits below the field: 0xf800 gives 11. The test for zero keeps an empty mask
// from looping forever; it gives 0, and fillLevels then fills its table with zeros.
int shiftOf(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1u) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// The value of each 8-bit level in the field `mask` of a pixel, rounded to the field's resolution.
void fillLevels(std::uint32_t (&levels)[256], unsigned long mask) {
    const int shift = shiftOf(mask);
    const unsigned long top = mask >> shift;  // the field's largest value: 31 for 5 bits, 1023 for 10
    // Adding 127 before dividing by 255 rounds to nearest: level 128 in a 5-bit field is (3968 +
    // 127) / 255 = 16, and 255 reaches exactly 31.
    for (unsigned level = 0; level < 256; ++level)
        levels[level] = static_cast<std::uint32_t>(((level * top + 127u) / 255u) << shift);
}

}  // namespace

X11Presenter::X11Presenter(X11Connection& ours, ::Window shownWindow, int w, int h)
    : connection(ours), display(ours.display()), window(shownWindow), width(w), height(h) {
    XWindowAttributes attributes{};
    // A window that cannot be queried, such as a stale id, falls back to the screen's default
    // visual, so the tables can still be built.
    if (XGetWindowAttributes(display, window, &attributes) != 0 && attributes.visual != nullptr) {
        visual = attributes.visual;
        depth = attributes.depth;
    } else {
        visual = DefaultVisual(display, DefaultScreen(display));
        depth = DefaultDepth(display, DefaultScreen(display));
    }
    fillLevels(redLevels, visual->red_mask);
    fillLevels(greenLevels, visual->green_mask);
    fillLevels(blueLevels, visual->blue_mask);
    gc = XCreateGC(display, window, 0, nullptr);
    shown.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u);
    // Comes last because it needs the visual, depth and size set above.
    attachSharedImage();
}

X11Presenter::~X11Presenter() {
    if (shared != nullptr) {
        std::lock_guard<std::mutex> hold(X11Connection::extensionCalls());
        XShmDetach(display, &segment);
        shmdt(segment.shmaddr);
        shared->data = nullptr;
        XDestroyImage(shared);
    }
    XFreeGC(display, gc);
}

void X11Presenter::attachSharedImage() {
    std::lock_guard<std::mutex> hold(X11Connection::extensionCalls());
    if (XShmQueryExtension(display) == False) return;
    // Created without data: the segment's size depends on bytes_per_line, which Xlib works out
    // with any row padding. Each early return leaves shared null, which sends present down the
    // XPutImage path.
    XImage* image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment,
                                    static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (image == nullptr) return;
    segment.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * image->height,
                           IPC_CREAT | 0600);
    if (segment.shmid < 0) {
        XDestroyImage(image);
        return;
    }
    segment.shmaddr = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    segment.readOnly = True;
    bool attached = false;
    if (segment.shmaddr != reinterpret_cast<char*>(-1)) {
        image->data = segment.shmaddr;
        // A server on another machine cannot reach our memory and refuses (BadAccess).
        const unsigned long request = connection.nextSerial();
        XShmAttach(display, &segment);
        // The attach has no reply of its own, so the round trip brings any refusal in before
        // failedSince is asked. It also ensures the server has handled the attach before the id is
        // removed below.
        connection.sync();
        attached = !connection.failedSince(request);
    }
    shmctl(segment.shmid, IPC_RMID, nullptr);  // freed once both sides let go
    if (!attached) {
        if (segment.shmaddr != reinterpret_cast<char*>(-1)) shmdt(segment.shmaddr);
        image->data = nullptr;
        XDestroyImage(image);
        return;
    }
    shared = image;
    completionEvent = XShmGetEventBase(display) + ShmCompletion;
}

// Answers false for other events, leaving them to the caller.
bool X11Presenter::takeCompletion(const XEvent& event) {
    if (shared == nullptr || event.type != completionEvent) return false;
    sharedBusy = false;
    return true;
}

void X11Presenter::convertInto(XImage& image, const Surface& surface, int x, int y, int w, int h) const {
    const int bytes = image.bits_per_pixel / 8;
    const bool msbFirst = image.byte_order == MSBFirst;
    // The shared image spans the window, so the area keeps its position there; the staging image
    // holds just the area and starts at 0, 0.
    const int atX = &image == shared ? x : 0, atY = &image == shared ? y : 0;
    for (int row = 0; row < h; ++row) {
        const std::uint32_t* from =
            surface.pixels + static_cast<std::size_t>(y + row) * static_cast<std::size_t>(surface.width) + x;
        auto* to = reinterpret_cast<unsigned char*>(image.data) +
                   static_cast<std::size_t>(atY + row) * static_cast<std::size_t>(image.bytes_per_line) +
                   static_cast<std::size_t>(atX) * static_cast<std::size_t>(bytes);
        for (int col = 0; col < w; ++col, to += bytes) {
            const std::uint32_t pixel = from[col];
            const std::uint32_t value = redLevels[(pixel >> 16) & 0xffu] | greenLevels[(pixel >> 8) & 0xffu] |
                                        blueLevels[pixel & 0xffu];
            // Written byte by byte in the image's own order, whatever this machine's: 0x8000 at 16
            // bits becomes 80 00 for MSBFirst and 00 80 otherwise.
            for (int b = 0; b < bytes; ++b)
                to[b] = static_cast<unsigned char>(value >> (8 * (msbFirst ? bytes - 1 - b : b)));
        }
    }
}

bool X11Presenter::changedPart(const Surface& surface, int& x, int& y, int& w, int& h) const {
    // Left and right start crossed, so the first differing row sets both. With x = 10 and w = 5,
    // changes at columns 11 and 13 give x = 11, w = 3.
    int top = -1, bottom = -1, left = x + w, right = x - 1;
    for (int row = y; row < y + h; ++row) {
        const std::size_t start = static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + x;
        const std::uint32_t* now = surface.pixels + start;
        const std::uint32_t* was = shown.data() + start;
        if (std::memcmp(now, was, static_cast<std::size_t>(w) * sizeof(std::uint32_t)) == 0) continue;
        if (top < 0) top = row;
        bottom = row;
        // The scans need no bounds check: memcmp has just found a difference in this row, so both
        // stop on one.
        int first = 0, last = w - 1;
        while (now[first] == was[first]) ++first;
        while (now[last] == was[last]) --last;
        left = std::min(left, x + first);
        right = std::max(right, x + last);
    }
    if (top < 0) return false;
    x = left;
    y = top;
    w = right - left + 1;
    h = bottom - top + 1;
    return true;
}

void X11Presenter::present(const Surface& surface, int x, int y, int w, int h) {
    if (surface.pixels == nullptr || surface.width != width || surface.height != height || w <= 0 || h <= 0 ||
        x < 0 || y < 0 || x + w > width || y + h > height)
        return;
    if (!shownValid) {
        x = 0;
        y = 0;
        w = width;
        h = height;
    } else if (!changedPart(surface, x, y, w, h)) {
        return;
    }
    // Writing into the shared image while the server may still read it could show a mix of two
    // frames, hence the staging route when busy.
    if (shared != nullptr && !sharedBusy) {
        convertInto(*shared, surface, x, y, w, h);
        std::lock_guard<std::mutex> hold(X11Connection::extensionCalls());
        // The final True requests the completion event that clears sharedBusy.
        XShmPutImage(display, window, gc, shared, x, y, x, y, static_cast<unsigned>(w),
                     static_cast<unsigned>(h), True);
        sharedBusy = true;
    } else {
        XImage* image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                                     static_cast<unsigned>(w), static_cast<unsigned>(h), 32, 0);
        if (image == nullptr) return;
        staging.resize(static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(h));
        image->data = staging.data();
        convertInto(*image, surface, x, y, w, h);
        XPutImage(display, window, gc, image, 0, 0, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
        // XDestroyImage would otherwise free the vector's memory.
        image->data = nullptr;  // staging stays ours
        XDestroyImage(image);
    }
    XFlush(display);
    // Recorded only once the area is sent: the early return for a failed image leaves the copy as
    // it was, so the next present finds the same difference and tries again.
    for (int row = y; row < y + h; ++row) {
        const std::size_t start = static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + x;
        std::memcpy(shown.data() + start, surface.pixels + start,
                    static_cast<std::size_t>(w) * sizeof(std::uint32_t));
    }
    shownValid = true;
}

}  // namespace ferrox::os
