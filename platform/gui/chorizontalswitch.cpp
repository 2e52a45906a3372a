/*
 * Turns a mouse point into a distance from the left edge and gives the image width as the range
 * that CSwitchBase divides into positions.
 */
#include "platform/gui/chorizontalswitch.h"

#include <cstring>

#include "platform/gui/cbitmap.h"

namespace VSTGUI {

CCoord CHorizontalSwitch::offsetAlong(const CPoint& where) const { return where.x - size.left; }

// Zero without an image, which makes followMouse return before changing the value.
double CHorizontalSwitch::extent() const {
    return getBackground() != nullptr ? static_cast<double>(getBackground()->getWidth()) : 0.0;
}

bool CHorizontalSwitch::isTypeOf(const char* className) const {
    if (className != nullptr && std::strcmp(className, "CHorizontalSwitch") == 0) return true;
    return CSwitchBase::isTypeOf(className);
}

}  // namespace VSTGUI
