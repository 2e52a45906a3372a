/*
 * Gives the base switch its vertical axis: the press's distance below the view's top edge, and the
 * height of one image as the full span.
 */
#include "platform/gui/cverticalswitch.h"

#include <cstring>

namespace VSTGUI {

CCoord CVerticalSwitch::offsetAlong(const CPoint& where) const { return where.y - size.top; }

double CVerticalSwitch::extent() const { return static_cast<double>(getHeightOfOneImage()); }

bool CVerticalSwitch::isTypeOf(const char* className) const {
    if (className != nullptr && std::strcmp(className, "CVerticalSwitch") == 0) return true;
    return CSwitchBase::isTypeOf(className);
}

}  // namespace VSTGUI
