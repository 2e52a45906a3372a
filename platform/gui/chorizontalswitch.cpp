#include "platform/gui/chorizontalswitch.h"

#include <cstring>

#include "platform/gui/cbitmap.h"

namespace VSTGUI {

CHorizontalSwitch::CHorizontalSwitch(const CRect& rect, CControlListener* controlListener, long controlTag,
                                     long frames, CCoord frameHeight, long positions, CBitmap* bitmap,
                                     const CPoint& drawOffset)
    : CSwitchBase(rect, controlListener, controlTag, frames, frameHeight, positions, bitmap, drawOffset) {}

CHorizontalSwitch::~CHorizontalSwitch() = default;

CCoord CHorizontalSwitch::offsetAlong(const CPoint& where) const { return where.x - size.left; }

double CHorizontalSwitch::extent() const {
    return getBackground() != nullptr ? static_cast<double>(getBackground()->getWidth()) : 0.0;
}

bool CHorizontalSwitch::isTypeOf(const char* className) const {
    if (className != nullptr && std::strcmp(className, "CHorizontalSwitch") == 0) return true;
    return CSwitchBase::isTypeOf(className);
}

}  // namespace VSTGUI
