// The desktop's scale on X11: what GTK and Qt applications of the same session use.
#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cstdlib>

#include "platform/os/screen_scale.h"

namespace ferrox::os {

namespace {

// Xft.dpi from the RESOURCE_MANAGER property of the display's root window (xrdb), / 96; 0 when unset.
double xftScale() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 0.0;
    double factor = 0.0;
    if (const char* resources = XResourceManagerString(display)) {
        XrmInitialize();
        if (XrmDatabase database = XrmGetStringDatabase(resources)) {
            char* type = nullptr;
            XrmValue value{};
            if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr)
                factor = parseScaleFactor(value.addr) / 96.0;
            XrmDestroyDatabase(database);
        }
    }
    XCloseDisplay(display);
    return factor;
}

}  // namespace

double screenScale(void* /*parentWindow*/) {
    if (const double chosen = parseScaleFactor(std::getenv("FERROX_UI_SCALE")); chosen > 0.0) return chosen;
    if (const double xft = xftScale(); xft > 0.0) return xft;
    if (const double gdk = parseScaleFactor(std::getenv("GDK_SCALE")); gdk > 0.0) return gdk;
    return 1.0;
}

}  // namespace ferrox::os
