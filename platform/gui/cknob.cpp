/*
 * Draws a handle bitmap on a circle around the view's centre and turns mouse, wheel and key input
 * into value changes. A press stores the starting point and value and opens an edit; moves compute
 * the value afresh from that start, and the release closes the edit. Wheel and arrow keys share
 * stepValue, which opens and closes an edit of its own.
 */
#include "platform/gui/cknob.h"

#include <cmath>
#include <cstring>

#include "platform/gui/cbitmap.h"
#include "platform/gui/cdrawcontext.h"

namespace VSTGUI {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr float kLinearDragPixels = 200.f;
}  // namespace

CKnob::CKnob(const CRect& rect, CControlListener* controlListener, long controlTag, CBitmap* bitmap,
             CBitmap* handleBitmap, const CPoint& drawOffset)
    : CControl(rect, controlListener, controlTag, bitmap), offset(drawOffset) {
    setHandleBitmap(handleBitmap);
}

CKnob::~CKnob() {
    if (handle != nullptr) handle->forget();
}

// The knob holds one reference to the handle, dropped here on replacement or in the destructor.
// Null removes the handle.
void CKnob::setHandleBitmap(CBitmap* bitmap) {
    if (bitmap == handle) return;
    if (bitmap != nullptr) bitmap->remember();
    if (handle != nullptr) handle->forget();
    handle = bitmap;
    setDirty(true);
}

void CKnob::draw(CDrawContext* context) {
    // Read once, so the value passed to drawn is the one the handle was painted for.
    const float shown = getValue();
    if (getBackground() != nullptr) getBackground()->draw(context, size, offset);
    if (handle != nullptr) {
        CPoint p;
        pointForValue(shown, p);
        // The point is relative to the view, so the view's corner is added, and half the handle's
        // size is taken off to centre it there.
        const CCoord left = size.left + p.x - handle->getWidth() / 2;
        const CCoord top = size.top + p.y - handle->getHeight() / 2;
        handle->draw(context, CRect(left, top, left + handle->getWidth(), top + handle->getHeight()));
    }
    drawn(shown);
}

void CKnob::valueToPoint(CPoint& point) const { pointForValue(getValue(), point); }

void CKnob::pointForValue(float value, CPoint& point) const {
    const double radius = getWidth() / 2.0;
    // Value 0 gives 225 degrees (lower left), 0.5 gives 90 (top) and 1 gives -45 (lower right). In
    // a 40 by 40 view, 0.5 yields the point (20, 0); the sine is subtracted because y grows
    // downwards.
    const double angle = (225.0 - static_cast<double>(value) * 270.0) * kPi / 180.0;
    point.x = static_cast<CCoord>(std::lround(getWidth() / 2.0 + radius * std::cos(angle)));
    point.y = static_cast<CCoord>(std::lround(getHeight() / 2.0 - radius * std::sin(angle)));
}

CMouseEventResult CKnob::onMouseDown(CPoint& where, long buttons) {
    if (!getMouseEnabled() || (buttons & kLButton) == 0) return kMouseEventNotHandled;
    CDrawContext* context = frameContext();
    // Both of these clicks are complete in themselves: they return before an edit is opened, so no
    // release has to close one.
    if (modifierClickTaken(context, buttons)) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    if (checkDefaultValue(context, buttons)) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    dragging = true;
    dragStart = where;
    dragEntry = getValue();
    dragButtons = buttons;
    beginEdit();
    return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseMoved(CPoint& where, long buttons) {
    if (!dragging) return kMouseEventNotHandled;
    // The button is already up, so the drag ends here and the edit still gets its endEdit.
    if ((buttons & kLButton) == 0) return onMouseUp(where, buttons);
    if ((buttons & kShift) != (dragButtons & kShift)) {
        // A change of the fine mode continues from here instead of jumping.
        dragStart = where;
        dragEntry = getValue();
        dragButtons = buttons;
    }
    const float pixels = (buttons & kShift) != 0 ? kLinearDragPixels * 10.f : kLinearDragPixels;
    const int travel = (where.x - dragStart.x) + (dragStart.y - where.y);
    const float before = getValue();
    // Travel of 30 right and 20 up is 50 pixels, a quarter of the range, or a fortieth with Shift.
    // Since the sum starts from dragEntry, travel beyond an end stop must be undone before the
    // value moves again.
    setValue(dragEntry + static_cast<float>(travel) * (getMax() - getMin()) / pixels);
    bounceValue();
    reportIfChanged(frameContext(), before);
    return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseUp(CPoint& where, long buttons) {
    (void)where;
    (void)buttons;
    if (!dragging) return kMouseEventNotHandled;
    dragging = false;
    endEdit();
    return kMouseEventHandled;
}

void CKnob::stepValue(float delta) {
    const float before = getValue();
    setValue(before + delta);
    bounceValue();
    // At an end stop the clamped value equals the old one, and no edit is opened.
    if (getValue() != before) {
        beginEdit();
        reportIfChanged(frameContext(), before);
        endEdit();
    }
}

bool CKnob::onWheel(const CPoint& where, float notches, long buttons) {
    (void)where;
    if (!getMouseEnabled()) return false;
    const float step = (buttons & kShift) != 0 ? getWheelInc() * 0.1f : getWheelInc();
    stepValue(notches * step);
    return true;
}

long CKnob::onKeyDown(const CKeyCode& keyCode) {
    float direction = 0.f;
    switch (keyCode.virt) {
        case VirtualKey::kUp:
        case VirtualKey::kRight:
            direction = 1.f;
            break;
        case VirtualKey::kDown:
        case VirtualKey::kLeft:
            direction = -1.f;
            break;
        default:
            // Any other key is left unhandled, with the value untouched.
            return -1;
    }
    const float step = (keyCode.modifiers & kShift) != 0 ? getWheelInc() * 0.1f : getWheelInc();
    stepValue(direction * step);
    return 1;
}

bool CKnob::isTypeOf(const char* className) const {
    if (className != nullptr && std::strcmp(className, "CKnob") == 0) return true;
    return CControl::isTypeOf(className);
}

}  // namespace VSTGUI
