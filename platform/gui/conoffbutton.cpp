/*
 * Draws one half of an image for the value and toggles that value on a left press. The press is
 * finished inside onMouseDown: its answer makes the frame track no drag, so no move or up follows.
 * The listener runs between beginEdit and endEdit, and the style picks whether idle work comes
 * before or after it.
 */
#include "platform/gui/conoffbutton.h"

#include <cstring>

#include "platform/gui/cbitmap.h"
#include "platform/gui/cdrawcontext.h"

namespace VSTGUI {

COnOffButton::COnOffButton(const CRect& rect, CControlListener* controlListener, long controlTag,
                           CBitmap* bitmap, long buttonStyle)
    : CControl(rect, controlListener, controlTag, bitmap), style(buttonStyle) {}

COnOffButton::~COnOffButton() = default;

void COnOffButton::draw(CDrawContext* context) {
    const float shown = getValue();
    if (getBackground() != nullptr) {
        // An image 64 pixels high is read from row 32 down when on, and from row 0 when off.
        const CPoint source(0, showsOn(shown) ? getBackground()->getHeight() / 2 : 0);
        if (getTransparency())
            getBackground()->drawTransparent(context, size, source);
        else
            getBackground()->draw(context, size, source);
    }
    drawn(shown);
}

CMouseEventResult COnOffButton::onMouseDown(CPoint& where, long buttons) {
    (void)where;
    if (!getMouseEnabled() || (buttons & kLButton) == 0) return kMouseEventNotHandled;
    CDrawContext* context = frameContext();
    if (modifierClickTaken(context, buttons)) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    // The cast truncates, so 1.0 goes to 0 and 0.4 goes to 1.
    setValue(static_cast<long>(getValue()) != 0 ? 0.f : 1.f);
    if (style == kPreListenerUpdate) doIdleStuff();
    // Reported whether or not a redraw already took the change: a click always toggles.
    beginEdit();
    if (getListener() != nullptr) getListener()->valueChanged(context, this);
    endEdit();
    if (style == kPostListenerUpdate) doIdleStuff();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool COnOffButton::isTypeOf(const char* className) const {
    if (className != nullptr && std::strcmp(className, "COnOffButton") == 0) return true;
    return CControl::isTypeOf(className);
}

}  // namespace VSTGUI
