// X errors on our own display connections must never reach Xlib's default handler, which ends the
// host's process: a host may hand a stale window id, unmap its window while a click of ours is still
// queued, or destroy its window (and ours with it) before it closes the editor. Every group of our
// requests runs inside an X11ErrorTrap; it ends with a round trip, so no error of ours arrives later.
// Errors of any other connection go on to the handler that was installed before. Traps nest.
#pragma once

#include <X11/Xlib.h>

namespace ferrox::os {

class X11ErrorTrap {
  public:
    explicit X11ErrorTrap(Display* connection);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Errors of this connection since the trap was set (after a round trip).
    int errors();

  private:
    Display* display;
    Display* outerDisplay;
    int errorsBefore;
};

}  // namespace ferrox::os
