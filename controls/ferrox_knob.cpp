#include "controls/ferrox_knob.h"

#include <cstring>

#include "controls/knob_press.h"

namespace ferrox {

using namespace VSTGUI;

FerroxKnob::FerroxKnob(const CRect& rect, CControlListener* controlListener, long controlTag, long frames,
                       CCoord frameHeight, CBitmap* bitmap, const CPoint& drawOffset)
    : CAnimKnob(rect, controlListener, controlTag, frames, frameHeight, bitmap, drawOffset) {}

FerroxKnob::~FerroxKnob() = default;

CMouseEventResult FerroxKnob::onMouseDown(CPoint& where, long buttons) {
    if (dragging) {  // the frame sends a change of buttons during a drag as a move, but be sure
        follow(where, buttons == -1 ? getMouseButtons() : buttons);
        return kMouseEventHandled;
    }
    switch (classifyKnobPress(*this, frameContext(), buttons)) {
        case KnobPress::ignored:
            return kMouseEventNotHandled;
        case KnobPress::consumed:
            return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        case KnobPress::drag:
            break;
    }
    first = where;
    entry = getValue();
    coefficient = (getMax() - getMin()) / dragRange;
    beginEdit();
    dragging = true;
    last = CPoint(-1, -1);
    follow(where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult FerroxKnob::onMouseMoved(CPoint& where, long buttons) {
    if (!dragging) return kMouseEventNotHandled;
    follow(where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult FerroxKnob::onMouseUp(CPoint& where, long buttons) {
    if (!dragging) return kMouseEventNotHandled;
    follow(where, buttons & ~kLButton);
    return kMouseEventHandled;
}

void FerroxKnob::follow(const CPoint& where, long buttons) {
    if (where != last) {
        last = where;
        const int d = (where.x - first.x) + (first.y - where.y);
        setValue(static_cast<float>(d) * coefficient + entry);
        bounceValue();
        reportIfDirty(frameContext());
    }
    doIdleStuff();
    if ((buttons & kLButton) == 0) {
        dragging = false;
        endEdit();
    }
}

bool FerroxKnob::isTypeOf(const char* className) const {
    if (className != nullptr && std::strcmp(className, "FerroxKnob") == 0) return true;
    return CAnimKnob::isTypeOf(className);
}

}  // namespace ferrox
