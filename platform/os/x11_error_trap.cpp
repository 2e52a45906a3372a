#include "platform/os/x11_error_trap.h"

namespace ferrox::os {

namespace {

// The user-interface thread's traps: the innermost connection, the depth, and the handler to restore
// when the outermost trap ends.
Display* trappedDisplay = nullptr;
int trapDepth = 0;
int trappedErrors = 0;
XErrorHandler handlerBeforeTraps = nullptr;

int trapError(Display* connection, XErrorEvent* error) {
    if (connection == trappedDisplay) {
        ++trappedErrors;
        return 0;
    }
    return handlerBeforeTraps != nullptr ? handlerBeforeTraps(connection, error) : 0;
}

}  // namespace

X11ErrorTrap::X11ErrorTrap(Display* connection) : display(connection), outerDisplay(trappedDisplay) {
    if (trapDepth++ == 0) handlerBeforeTraps = XSetErrorHandler(trapError);
    trappedDisplay = display;
    XSync(display, False);  // every request on this connection is ours: earlier errors are caught too
    errorsBefore = trappedErrors;
}

X11ErrorTrap::~X11ErrorTrap() {
    XSync(display, False);
    trappedDisplay = outerDisplay;
    if (--trapDepth == 0) {
        XSetErrorHandler(handlerBeforeTraps);
        handlerBeforeTraps = nullptr;
    }
}

int X11ErrorTrap::errors() {
    XSync(display, False);
    return trappedErrors - errorsBefore;
}

}  // namespace ferrox::os
