/*
 * Keeps a control's value in one atomic and the value last shown in another; a difference between
 * the two makes the control dirty even when no flag was set. A user's edit goes through beginEdit,
 * a change of value, reportIfChanged and endEdit, so the editor sees the change bracketed and the
 * listener hears of it only when the value moved. The atomics are relaxed because each carries a
 * lone number and orders no other data.
 */
#include "platform/gui/ccontrol.h"

#include <cstring>

#include "platform/gui/cframe.h"

namespace VSTGUI {

CControl::CControl(const CRect& rect, CControlListener* controlListener, long controlTag, CBitmap* bitmap)
    : CView(rect), listener(controlListener), tag(controlTag) {
    if (bitmap != nullptr) setBackground(bitmap);
}

CControl::~CControl() = default;

bool CControl::isDirty() const {
    return CView::isDirty() ||
           currentValue.load(std::memory_order_relaxed) != drawnValue.load(std::memory_order_relaxed);
}

void CControl::setDirty(bool dirtyNow) {
    CView::setDirty(dirtyNow);
    // With a current value of 0.25 the forced mark is -1, and with -1 it is 0, so the two differ
    // either way.
    const float current = currentValue.load(std::memory_order_relaxed);
    if (dirtyNow) {
        // Any value other than the current one makes the next test true.
        drawnValue.store(current != -1.f ? -1.f : 0.f, std::memory_order_relaxed);
    } else {
        drawnValue.store(current, std::memory_order_relaxed);
    }
}

bool CControl::isTypeOf(const char* className) const {
    if (className != nullptr && std::strcmp(className, "CControl") == 0) return true;
    return CView::isTypeOf(className);
}

CControlListener* CControl::getListener() const {
    return getFrame() != nullptr && getFrame()->isClosed() ? nullptr : listener;
}

void CControl::doIdleStuff() {
    if (getFrame() != nullptr) getFrame()->doIdleStuff();
}

void CControl::setValue(float newValue) { currentValue.store(newValue, std::memory_order_relaxed); }

float CControl::getValue() const { return currentValue.load(std::memory_order_relaxed); }

void CControl::beginEdit() {
    CFrame* owner = getFrame();
    if (owner == nullptr) return;
    // Focus moves first, so a view that loses it gets looseFocus before the editor hears of this
    // edit.
    owner->setFocusView(this);
    if (owner->getEditor() != nullptr) owner->getEditor()->beginEdit(tag);
}

void CControl::endEdit() {
    CFrame* owner = getFrame();
    if (owner != nullptr && owner->getEditor() != nullptr) owner->getEditor()->endEdit(tag);
}

void CControl::bounceValue() {
    const float current = getValue();
    if (current > vmax)
        setValue(vmax);
    else if (current < vmin)
        setValue(vmin);
}

bool CControl::checkDefaultValue(CDrawContext* context, long buttons) {
    if (buttons != (kControl | kLButton)) return false;
    beginEdit();
    // Taken before the change for reportIfChanged to compare with; if the value already was the
    // default, the listener hears nothing but the edit is still opened and closed.
    const float before = getValue();
    setValue(defaultValue);
    reportIfChanged(context, before);
    endEdit();
    return true;
}

bool CControl::modifierClickTaken(CDrawContext* context, long buttons) {
    CControlListener* taker = getListener();
    if (taker == nullptr || (buttons & kModifiersMask) == 0) return false;
    return taker->controlModifierClicked(context, this, buttons) != 0;
}

void CControl::reportIfChanged(CDrawContext* context, float before) {
    if (CControlListener* told = getListener(); told != nullptr && getValue() != before)
        told->valueChanged(context, this);
}

void CControl::drawn(float shownValue) {
    // setDirty(false) records the current value, which may have moved since the draw read it, so
    // the second store must follow. Shown 0.3 with 0.4 now current leaves the control dirty.
    setDirty(false);
    drawnValue.store(shownValue, std::memory_order_relaxed);
}

CDrawContext* CControl::frameContext() const {
    return getFrame() != nullptr ? getFrame()->getDrawContext() : nullptr;
}

}  // namespace VSTGUI
