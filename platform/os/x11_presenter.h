// Sends a window's pixels to the X server in the window's own visual: Xlib's bits per pixel for its
// depth (16, 24 or 30-bit TrueColor alike) and its colour masks. Only the part of an area that differs
// from what the server already shows is sent, and nothing when nothing differs. Through MIT-SHM where
// the server offers it to us (a local server); plain XPutImage otherwise (a remote one), and also while
// the server has not yet finished with the last shared image.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <vector>

#include "platform/os/window.h"
#include "platform/os/x11_connection.h"

namespace ferrox::os {

class X11Presenter {
  public:
    X11Presenter(X11Connection& connection, ::Window window, int width, int height);
    ~X11Presenter();
    X11Presenter(const X11Presenter&) = delete;
    X11Presenter& operator=(const X11Presenter&) = delete;

    // Shows the area (x, y, w, h) of the surface, which has the window's size.
    void present(const Surface& surface, int x, int y, int w, int h);
    // The window lost its contents: the next present sends its whole area.
    void forgetShown() { shownValid = false; }
    // True for the server's note that it has read the shared image (the event is then used up).
    bool takeCompletion(const XEvent& event);
    bool usesSharedMemory() const { return shared != nullptr; }

  private:
    void attachSharedImage();
    // Writes the area of the surface into image's pixels at the same place.
    void convertInto(XImage& image, const Surface& surface, int x, int y, int w, int h) const;
    // The smallest part of the area that differs from what is shown; false when nothing does.
    bool changedPart(const Surface& surface, int& x, int& y, int& w, int& h) const;

    X11Connection& connection;
    Display* display;
    ::Window window;
    int width;
    int height;
    Visual* visual = nullptr;
    int depth = 24;
    GC gc = nullptr;
    // The pixel value of each 8-bit level of red, green and blue in the visual.
    std::uint32_t redLevels[256] = {};
    std::uint32_t greenLevels[256] = {};
    std::uint32_t blueLevels[256] = {};

    std::vector<std::uint32_t> shown;  // what the server shows, as surface pixels
    bool shownValid = false;

    XShmSegmentInfo segment{};
    XImage* shared = nullptr;  // the window's whole size, in shared memory
    int completionEvent = -1;
    bool sharedBusy = false;  // the server may still be reading it
    std::vector<char> staging;
};

}  // namespace ferrox::os
