#include "controls/ferrox_knob_p.h"

#include <cmath>
#include <cstring>

#include "controls/knob_press.h"

namespace ferrox {

using namespace VSTGUI;

FerroxKnobP::FerroxKnobP(const CRect& rect, CControlListener* controlListener, long controlTag, long frames,
                         CCoord frameHeight, CBitmap* bitmap, const CPoint& drawOffset)
    : CAnimKnob(rect, controlListener, controlTag, frames, frameHeight, bitmap, drawOffset) {}

FerroxKnobP::~FerroxKnobP() = default;

CMouseEventResult FerroxKnobP::onMouseDown(CPoint& where, long buttons) {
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
    anchor(where, buttons);
    beginEdit();
    dragging = true;
    last = CPoint(-1, -1);
    follow(where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult FerroxKnobP::onMouseMoved(CPoint& where, long buttons) {
    if (!dragging) return kMouseEventNotHandled;
    follow(where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult FerroxKnobP::onMouseUp(CPoint& where, long buttons) {
    if (!dragging) return kMouseEventNotHandled;
    follow(where, buttons & ~kLButton);
    return kMouseEventHandled;
}

void FerroxKnobP::anchor(const CPoint& where, long buttons) {
    const float scale = (buttons & kShift) != 0 ? 10.f : 1.f;
    anchorButtons = buttons;
    pixelsPerStep = dragRange / stepCount;  // Shift refines the step, not the travel per step
    step = 1.f / (stepCount * scale);
    first = where;
    entry = getValue();
    if (linkedKnob != nullptr) {
        linkedStep = 1.f / (linkedKnob->stepCount * scale);
        linkedEntry = linkedKnob->getValue();
    }
}

void FerroxKnobP::follow(const CPoint& where, long buttons) {
    if (where != last) {
        last = where;
        if (buttons == anchorButtons) {
            const int d = (where.x - first.x) + (first.y - where.y);
            const float n = std::trunc(static_cast<float>(d) / pixelsPerStep);
            CDrawContext* context = frameContext();
            setValue(n * step + entry);
            bounceValue();
            reportIfDirty(context);
            if (linkedKnob != nullptr && (buttons & kAlt) != 0) {
                linkedKnob->setValue(linkedEntry - n * linkedStep);
                linkedKnob->bounceValue();
                if (linkedKnob->isDirty() && getListener() != nullptr)
                    getListener()->valueChanged(context, linkedKnob);
            }
        } else {
            anchor(where, buttons);
        }
    }
    doIdleStuff();
    if ((buttons & kLButton) == 0) {
        dragging = false;
        endEdit();
    }
}

bool FerroxKnobP::isTypeOf(const char* className) const {
    if (className != nullptr && std::strcmp(className, "FerroxKnobP") == 0) return true;
    return CAnimKnob::isTypeOf(className);
}

}  // namespace ferrox
