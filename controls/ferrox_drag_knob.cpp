/*
 * Runs one drag from press to release on behalf of the subclasses. An accepted press calls
 * startDrag, opens the edit and sets dragging; from then on press, move and release all go through
 * follow, which hands new points to dragTo and closes the edit once the left button is up.
 */
#include "controls/ferrox_drag_knob.h"

namespace ferrox {

using namespace VSTGUI;

FerroxDragKnob::~FerroxDragKnob() = default;

CMouseEventResult FerroxDragKnob::onMouseDown(CPoint& where, long buttons) {
    if (buttons == -1) buttons = getMouseButtons();
    if (dragging) {  // the frame sends a change of buttons during a drag as a move, but be sure
        follow(where, buttons);
        return kMouseEventHandled;
    }
    if (!getMouseEnabled() || (buttons & kLButton) == 0) return kMouseEventNotHandled;
    CDrawContext* context = frameContext();
    if (modifierClickTaken(context, buttons)) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    // Only exactly Ctrl + left button: Ctrl+Shift is an ordinary drag.
    if (checkDefaultValue(context, buttons)) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    startDrag(where, buttons);
    beginEdit();
    dragging = true;
    // Differs from any press point but (-1, -1) itself, so the follow below also passes the press
    // to dragTo.
    last = CPoint(-1, -1);
    follow(where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult FerroxDragKnob::onMouseMoved(CPoint& where, long buttons) {
    if (!dragging) return kMouseEventNotHandled;
    follow(where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult FerroxDragKnob::onMouseUp(CPoint& where, long buttons) {
    if (!dragging) return kMouseEventNotHandled;
    // Masking the left button out makes follow end the drag whatever the event reports.
    follow(where, buttons & ~kLButton);
    return kMouseEventHandled;
}

void FerroxDragKnob::follow(const CPoint& where, long buttons) {
    if (where != last) {
        last = where;
        dragTo(where, buttons);
    }
    doIdleStuff();
    // Tested after dragTo, so a value set at the release point still falls inside the edit.
    if ((buttons & kLButton) == 0) {
        dragging = false;
        endEdit();
    }
}

void FerroxDragKnob::moveKnob(CControl& knob, float value, CControlListener* listener,
                              CDrawContext* context) {
    const float before = knob.getValue();
    knob.setValue(value);
    knob.bounceValue();
    // Compared after bounceValue: at a maximum of 1.0, a request for 1.3 comes back to 1.0 and
    // sends nothing.
    if (listener != nullptr && knob.getValue() != before) listener->valueChanged(context, &knob);
}

}  // namespace ferrox
