/*
 * Starts private X servers for tests on demand, shows a host-like window on them and injects
 * pointer and key input. displayFor and displayWithDepth fill a process-wide slot on the first
 * request and reuse it afterwards, so a start that failed is answered again with the same reason
 * rather than retried. Each Server owns its child processes, made by spawn and ended by stop, and
 * an exit handler destroys the servers. The window and input functions work on a connection that
 * the caller has opened on the returned display name.
 */
#include "tests/os/x_desktop.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <thread>

namespace xdesktop {

namespace {

using Clock = std::chrono::steady_clock;

// Returns the child's pid, or -1 when fork fails, which stop ignores. keepFd is the one descriptor
// above 2 that stays open in the child; -1 keeps none. A failed exec shows only as a child that
// exits with 127, so callers must wait for a sign of readiness.
pid_t spawn(const std::vector<std::string>& command, const std::string& display, int keepFd) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    prctl(PR_SET_PDEATHSIG, SIGTERM);  // a test that aborts takes its servers with it
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    for (int fd = 3; fd < 256; ++fd)
        if (fd != keepFd) close(fd);
    std::vector<char*> args;
    for (const std::string& part : command) args.push_back(const_cast<char*>(part.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // _exit skips the exit handlers copied from the parent; with exit, this child would run the
    // one from stopAtExit and terminate servers that are already in use.
    _exit(127);
}

// 0 means never started and -1 a failed fork; passed to kill, either would signal a whole group of
// processes. The wait reaps the child and blocks until it has gone.
void stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// An Xvfb that picks a free display number itself (-displayfd), optionally with openbox on it.
class Server {
  public:
    // On success name is ":N" and why is empty; on failure name is empty and why says what went
    // wrong. The constructor does not throw for a failed start, so the destructor still ends
    // whatever did run.
    explicit Server(bool withOpenbox, int depth = 24, bool sharedMemory = true) {
        int fds[2];
        if (pipe(fds) != 0) {
            why = "no pipe";
            return;
        }
        // The server writes its number and a newline to the pipe's write end, which spawn leaves
        // open under the same descriptor number. With -noreset it keeps running unchanged when its
        // last client disconnects.
        std::vector<std::string> command = {"Xvfb",      "-displayfd", std::to_string(fds[1]),
                                            "-screen",   "0",          "1024x768x" + std::to_string(depth),
                                            "-nolisten", "tcp",        "-noreset"};
        if (!sharedMemory) command.insert(command.end(), {"-extension", "MIT-SHM"});
        xvfb = spawn(command, "", fds[1]);
        // While the parent held its own copy of the write end, read could not report end of file,
        // and an Xvfb that exits early would cost the full 20 seconds.
        close(fds[1]);
        std::string number;
        pollfd wait{fds[0], POLLIN, 0};
        const auto giveUp = Clock::now() + std::chrono::seconds(20);
        // The number may arrive in pieces, so only the newline marks it complete: "9" and then
        // "9\n" give ":99". Polling in 100 ms slices lets the deadline be checked in between.
        while (Clock::now() < giveUp && number.find('\n') == std::string::npos) {
            if (poll(&wait, 1, 100) <= 0) continue;
            char chunk[16];
            const ssize_t got = read(fds[0], chunk, sizeof chunk);
            if (got <= 0) break;
            number.append(chunk, static_cast<std::size_t>(got));
        }
        close(fds[0]);
        if (number.find('\n') == std::string::npos) {
            why = "Xvfb did not start (apt-get install xvfb)";
            return;
        }
        name = ":" + number.substr(0, number.find('\n'));
        if (withOpenbox && !startOpenbox()) {
            why = "openbox did not start on " + name + " (apt-get install openbox)";
            // The empty name marks the failure for callers; Xvfb itself runs on until the
            // destructor.
            name.clear();
        }
    }
    ~Server() {
        // The window manager goes first, while its server still exists.
        stop(openbox);
        stop(xvfb);
    }

    std::string name;
    std::string why;

  private:
    bool startOpenbox() {
        openbox = spawn({"openbox", "--sm-disable"}, name, -1);
        Display* display = XOpenDisplay(name.c_str());
        if (display == nullptr) return false;
        // Openbox sets _NET_SUPPORTING_WM_CHECK on the root window once it manages windows (it owns
        // the selection WM_S0 earlier, before it takes map requests).
        const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
        bool running = false;
        for (const auto giveUp = Clock::now() + std::chrono::seconds(20);
             !running && Clock::now() < giveUp;) {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            // A missing property also returns Success, with a count of 0, so both conditions are
            // needed.
            if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType,
                                   &type, &format, &count, &after, &data) == Success &&
                count > 0)
                running = true;
            if (data != nullptr) XFree(data);
            if (!running) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        XCloseDisplay(display);
        return running;
    }

    pid_t xvfb = 0;
    pid_t openbox = 0;
};

std::unique_ptr<Server> servers[2];
std::unique_ptr<Server> depthServers[4];  // 16, 24, 30 bits; 24 bits without MIT-SHM

// The static initialiser registers the handler once, however often this is called.
void stopAtExit() {
    static const bool registered = std::atexit([] {
                                       for (auto& server : servers) server.reset();
                                       for (auto& server : depthServers) server.reset();
                                   }) == 0;
    (void)registered;
}

}  // namespace

const char* desktopName(Desktop desktop) { return desktop == Desktop::openbox ? "openbox" : "bare"; }

std::string displayFor(Desktop desktop, std::string& why) {
    // The display the program was started with, read before any test points DISPLAY elsewhere.
    static const std::string given = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
    // Here no server is started and why keeps whatever the caller had in it.
    if (desktop == Desktop::bare && !given.empty()) return given;
    stopAtExit();
    std::unique_ptr<Server>& server = servers[desktop == Desktop::openbox ? 1 : 0];
    if (!server) server = std::make_unique<Server>(desktop == Desktop::openbox);
    why = server->why;
    return server->name;
}

std::string displayWithDepth(int depth, bool sharedMemory, std::string& why) {
    // Depth 24 maps to slot 1 with shared memory and to slot 3 without; depth 16 without it gives
    // -1 and is refused, as is an unlisted depth.
    const int slot = !sharedMemory ? (depth == 24 ? 3 : -1)
                     : depth == 16 ? 0
                     : depth == 24 ? 1
                     : depth == 30 ? 2
                                   : -1;
    if (slot < 0) {
        why = "no server of depth " + std::to_string(depth);
        return "";
    }
    stopAtExit();
    if (!depthServers[slot]) depthServers[slot] = std::make_unique<Server>(false, depth, sharedMemory);
    why = depthServers[slot]->why;
    return depthServers[slot]->name;
}

// The connection is borrowed and must outlive the window. The hints are set before mapping because
// a window manager reads them when it handles the map request.
DawWindow::DawWindow(Display* connection, int width, int height, int x, int y) : display(connection) {
    const int screen = DefaultScreen(display);
    window = XCreateSimpleWindow(display, RootWindow(display, screen), x, y, static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), 0, BlackPixel(display, screen),
                                 WhitePixel(display, screen));
    XStoreName(display, window, "DAW");
    if (XSizeHints* place = XAllocSizeHints()) {
        place->flags = USPosition;
        place->x = x;
        place->y = y;
        XSetWMNormalHints(display, window, place);
        XFree(place);
    }
    if (XWMHints* hints = XAllocWMHints()) {
        hints->flags = InputHint | StateHint;
        hints->input = True;
        hints->initial_state = NormalState;
        XSetWMHints(display, window, hints);
        XFree(hints);
    }
    XSelectInput(display, window, KeyPressMask | KeyReleaseMask | StructureNotifyMask | FocusChangeMask);
    XMapWindow(display, window);
    waitMapped();
    takeFocus();
}

DawWindow::~DawWindow() {
    XDestroyWindow(display, window);
    XSync(display, False);
}

void* DawWindow::handle() const { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window)); }

// Waits up to about 5 seconds (250 times 20 ms) and repeats the map request every 25th attempt,
// roughly twice a second. IsViewable also requires the ancestors to be mapped, such as a window
// manager's frame.
bool DawWindow::waitMapped() {
    for (int attempt = 0; attempt < 250; ++attempt) {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, window, &attributes);
        if (attributes.map_state == IsViewable) return true;
        // A window manager that is just starting may drop a map request that came too early: ask again.
        if (attempt % 25 == 24) XMapWindow(display, window);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Drains the whole connection's queue, so events for other windows on it are discarded too. Index
// 0 looks up the unshifted symbol: Shift+A is recorded as XK_a.
void DawWindow::pump() {
    XSync(display, False);
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == KeyPress && event.xkey.window == window)
            keysPressed.push_back(XLookupKeysym(&event.xkey, 0));
    }
}

// True only for this very window; focus on a child of it counts as false.
bool DawWindow::hasFocus() {
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus == window;
}

bool DawWindow::takeFocus() {
    for (const auto giveUp = Clock::now() + std::chrono::seconds(5); Clock::now() < giveUp;) {
        // The X server answers with an error if the window is not viewable, which is why the
        // constructor calls waitMapped first.
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        XSync(display, False);
        // A window manager may still be busy mapping the window and hand the focus around once more.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        if (hasFocus()) return true;
    }
    return false;
}

void DawWindow::setMapped(bool mapped) {
    if (mapped) {
        XMapWindow(display, window);
        waitMapped();
    } else {
        XUnmapWindow(display, window);
    }
    XSync(display, False);
}

// XTest takes root coordinates. With the window's origin at (40, 40) on the root, the point (10,
// 5) becomes (50, 45), wherever a frame has shifted the window.
void moveTo(Display* display, ::Window window, int x, int y) {
    int rootX = 0, rootY = 0;
    ::Window unused;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &unused);
    XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
    XSync(display, False);
}

// Press and release are separate calls, so a drag is a press, some moveTo calls and a release.
void button(Display* display, unsigned int which, bool down) {
    XTestFakeButtonEvent(display, which, down ? True : False, CurrentTime);
    XSync(display, False);
}

// The modifier goes down first and up last, so both events of the key carry its state.
void tap(Display* display, KeySym key, KeySym held) {
    const KeyCode modifier = held != NoSymbol ? XKeysymToKeycode(display, held) : 0;
    if (modifier != 0) XTestFakeKeyEvent(display, modifier, True, CurrentTime);
    const KeyCode code = XKeysymToKeycode(display, key);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    if (modifier != 0) XTestFakeKeyEvent(display, modifier, False, CurrentTime);
    XSync(display, False);
}

}  // namespace xdesktop
