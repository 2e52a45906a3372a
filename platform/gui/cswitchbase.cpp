#include "platform/gui/cswitchbase.h"

#include <cmath>
#include <cstring>

#include "platform/gui/cbitmap.h"
#include "platform/gui/cdrawcontext.h"

namespace VSTGUI {

CSwitchBase::CSwitchBase(const CRect& rect, CControlListener* controlListener, long controlTag, long frames,
                         CCoord frameHeight, long positions, CBitmap* bitmap, const CPoint& drawOffset)
    : CControl(rect, controlListener, controlTag, bitmap),
      subPixmaps(frames),
      heightOfOneImage(frameHeight),
      maxPositions(positions),
      offset(drawOffset) {}

CSwitchBase::~CSwitchBase() = default;

long CSwitchBase::frameForValue(float v) const {
    if (positionRule != nullptr) {
        const long index = positionRule(ruleOwner, v);
        return index < 0 ? 0 : (index < subPixmaps - 1 ? index : subPixmaps - 1);
    }
    const float position = std::floor(static_cast<float>(maxPositions - 1) * v + 0.5f);
    if (!(position > 0.f)) return 0;
    const long index =
        position < static_cast<float>(subPixmaps - 1) ? static_cast<long>(position) : subPixmaps - 1;
    return index < 0 ? 0 : index;
}

void CSwitchBase::draw(CDrawContext* context) {
    const float shown = getValue();
    if (getBackground() != nullptr) {
        const CPoint source(offset.x,
                            offset.y + static_cast<CCoord>(frameForValue(shown)) * heightOfOneImage);
        if (getTransparency())
            getBackground()->drawTransparent(context, size, source);
        else
            getBackground()->draw(context, size, source);
    }
    drawn(shown);
}

void CSwitchBase::followMouse(const CPoint& where) {
    // An image 120 pixels wide with 4 positions has a span of 30, so offset 70 picks position 2
    // and value 2/3. Fewer than two positions would make the divisor below zero or negative.
    const double span = extent() / static_cast<double>(maxPositions);
    if (!(span > 0.0) || maxPositions < 2) return;  // no image: no positions to pick
    const long position = static_cast<long>(static_cast<double>(offsetAlong(where)) / span);
    const float before = getValue();
    setValue(static_cast<float>(position) / static_cast<float>(maxPositions - 1));
    // The mouse may be outside the image: offset 130 in that example gives 4/3, which has to be
    // brought back into range before it is reported.
    bounceValue();
    reportIfChanged(frameContext(), before);
    doIdleStuff();
}

CMouseEventResult CSwitchBase::onMouseDown(CPoint& where, long buttons) {
    if (!getMouseEnabled() || (buttons & kLButton) == 0) return kMouseEventNotHandled;
    CDrawContext* context = frameContext();
    if (modifierClickTaken(context, buttons)) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    if (checkDefaultValue(context, buttons)) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    // Opened before followMouse, so the change made by the press itself falls inside the edit.
    beginEdit();
    tracking = true;
    anchorButtons = buttons;
    followMouse(where);
    return kMouseEventHandled;
}

CMouseEventResult CSwitchBase::onMouseMoved(CPoint& where, long buttons) {
    if (!tracking) return kMouseEventNotHandled;
    // A button or modifier change ends the drag without following the mouse to this last point.
    if (buttons != anchorButtons) return onMouseUp(where, buttons);
    followMouse(where);
    return kMouseEventHandled;
}

CMouseEventResult CSwitchBase::onMouseUp(CPoint& where, long buttons) {
    (void)where;
    (void)buttons;
    if (!tracking) return kMouseEventNotHandled;
    tracking = false;
    endEdit();
    return kMouseEventHandled;
}

bool CSwitchBase::isTypeOf(const char* className) const { return CControl::isTypeOf(className); }

}  // namespace VSTGUI
