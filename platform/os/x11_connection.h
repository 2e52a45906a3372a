// A display connection of our own. X errors on it must never reach Xlib's default handler, which ends
// the host's process: a host may hand a stale window id, unmap its window while a click of ours is
// still queued, or destroy its window (and ours with it) before it closes the editor.
//
// Xlib reads a connection only inside calls on it, so an error of ours can only arrive while our code
// calls Xlib. Every such group of calls runs inside an X11ErrorScope: while any scope is open, on any
// thread, our handler is the process's X error handler; it keeps the errors of our connections and
// hands every other connection's errors to the handler that was installed before. When the last scope
// ends, that handler is put back, so no handler of ours is left behind when the library unloads.
//
// Errors are not waited for: an error arrives with a later reply or event, so a caller notes the serial
// of its request and asks about it after a round trip that it makes anyway (or, where it must know at
// once, after sync()).
#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <mutex>

namespace ferrox::os {

class X11Connection {
  public:
    // $DISPLAY, or null when it cannot be opened.
    static std::unique_ptr<X11Connection> open();
    ~X11Connection();  // closes the display inside a scope: its last errors are still ours
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    Display* display() const { return display_; }
    // The serial that the next request will carry.
    unsigned long nextSerial() const { return NextRequest(display_); }
    // Whether an error of a request from `serial` on has arrived so far.
    bool failedSince(unsigned long serial) const;
    // Whether an error has arrived that says the window or drawable `resource` no longer exists.
    bool resourceGone(XID resource) const;
    // A round trip: every error of the requests made so far has arrived afterwards.
    void sync() { XSync(display_, False); }

    // Held around every call of libXext's MIT-SHM client and around closing a display: its list of
    // displays is not safe from connections of several threads at once (seen as double frees).
    static std::mutex& extensionCalls();

  private:
    explicit X11Connection(Display* display);

    Display* display_;
};

// Our handler installed for the scope's lifetime (see above). Scopes nest and overlap across threads.
class X11ErrorScope {
  public:
    X11ErrorScope();
    ~X11ErrorScope();
    X11ErrorScope(const X11ErrorScope&) = delete;
    X11ErrorScope& operator=(const X11ErrorScope&) = delete;
};

}  // namespace ferrox::os
