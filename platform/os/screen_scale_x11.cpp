// The desktop's scale on X11: what GTK and Qt applications of the same session use.
#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cstdlib>

#include "platform/os/screen_scale.h"

namespace ferrox::os {

namespace {

// The display's resource database (xrdb) as its server holds it, read once per process: hosts ask for
// the size often, and a connection per ask would be one too many. A session's Xft.dpi rarely changes;
// a host started afterwards sees the new one.
double desktopXftScale() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 0.0;
    const double factor = xftScaleOf(XResourceManagerString(display));
    XCloseDisplay(display);
    return factor;
}

}  // namespace

double xftScaleOf(const char* resources) {
    if (resources == nullptr) return 0.0;
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    if (database == nullptr) return 0.0;
    double factor = 0.0;
    char* type = nullptr;
    XrmValue value{};
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr)
        factor = parseScaleFactor(value.addr) / 96.0;
    XrmDestroyDatabase(database);
    return factor;
}

double screenScale(void* /*parentWindow*/) {
    if (const double chosen = parseScaleFactor(std::getenv("FERROX_UI_SCALE")); chosen > 0.0) return chosen;
    static const double xft = desktopXftScale();
    if (xft > 0.0) return xft;
    if (const double gdk = parseScaleFactor(std::getenv("GDK_SCALE")); gdk > 0.0) return gdk;
    return 1.0;
}

}  // namespace ferrox::os
