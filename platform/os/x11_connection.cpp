#include "platform/os/x11_connection.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

namespace ferrox::os {

namespace {

// What a connection of ours has been told: the latest error, and the latest resource that an error
// said is gone.
struct ErrorRecord {
    Display* display = nullptr;
    unsigned long lastSerial = 0;
    bool any = false;
    XID goneResource = 0;
};

// The process's one registry. Xlib calls a handler without holding the display's lock, so taking
// ours there cannot deadlock with a thread that opens or ends a scope.
struct Registry {
    std::mutex lock;
    std::vector<ErrorRecord> open;
    int depth = 0;
    XErrorHandler before = nullptr;
};

// Built in static storage and never destroyed, since a scope may end during exit; its list lets go of
// its memory when the last connection closes, so a library the host unloads leaves nothing behind.
Registry& registry() {
    alignas(Registry) static unsigned char storage[sizeof(Registry)];
    static Registry* theRegistry = new (storage) Registry;
    return *theRegistry;
}

// A handler installed over ours that calls its predecessor would call us back: once is enough.
thread_local bool handingOn = false;

int keepError(Display* connection, XErrorEvent* error) {
    Registry& r = registry();
    XErrorHandler hostHandler = nullptr;
    {
        std::lock_guard<std::mutex> hold(r.lock);
        // The newest record: a closed connection's Display may be handed out again at once.
        for (auto record = r.open.rbegin(); record != r.open.rend(); ++record) {
            if (record->display != connection) continue;
            record->any = true;
            record->lastSerial = error->serial;
            if (error->error_code == BadWindow || error->error_code == BadDrawable)
                record->goneResource = error->resourceid;
            return 0;
        }
        hostHandler = r.before;
    }
    if (hostHandler == nullptr || handingOn) return 0;
    handingOn = true;
    const int answer = hostHandler(connection, error);
    handingOn = false;
    return answer;
}

template <class Answer>
auto readRecord(Display* display, Answer answer) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    for (auto record = r.open.rbegin(); record != r.open.rend(); ++record)
        if (record->display == display) return answer(*record);
    return answer(ErrorRecord{});
}

}  // namespace

X11ErrorScope::X11ErrorScope() {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    ++r.depth;
    // Also inside an open scope: a handler that the host installed since is the one to hand on to.
    const XErrorHandler previous = XSetErrorHandler(keepError);
    if (previous != keepError) r.before = previous;
}

X11ErrorScope::~X11ErrorScope() {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    if (--r.depth != 0) return;
    const XErrorHandler current = XSetErrorHandler(r.before);
    if (current != keepError) XSetErrorHandler(current);  // the host's, installed over ours: it stays
    r.before = nullptr;
}

std::unique_ptr<X11Connection> X11Connection::open() {
    X11ErrorScope scope;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return nullptr;
    return std::unique_ptr<X11Connection>(new X11Connection(display));
}

X11Connection::X11Connection(Display* display) : display_(display) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    r.open.push_back({display_});
}

std::mutex& X11Connection::extensionCalls() {
    // Constant-initialised with nothing to destroy, so a display may close during exit.
    static std::mutex calls;
    return calls;
}

X11Connection::~X11Connection() {
    X11ErrorScope scope;
    {
        std::lock_guard<std::mutex> hold(extensionCalls());
        XCloseDisplay(display_);
    }
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    // The oldest record of that Display is this one (a newer one belongs to a connection opened since).
    const auto closed = std::find_if(r.open.begin(), r.open.end(), [this](const ErrorRecord& record) {
        return record.display == display_;
    });
    if (closed != r.open.end()) r.open.erase(closed);
    if (r.open.empty()) std::vector<ErrorRecord>().swap(r.open);
}

bool X11Connection::failedSince(unsigned long serial) const {
    return readRecord(
        display_, [serial](const ErrorRecord& record) { return record.any && record.lastSerial >= serial; });
}

bool X11Connection::resourceGone(XID resource) const {
    return readRecord(display_,
                      [resource](const ErrorRecord& record) { return record.goneResource == resource; });
}

}  // namespace ferrox::os
