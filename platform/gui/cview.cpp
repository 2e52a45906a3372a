/*
 * Supplies the defaults that subclasses override: a press runs through mouse() and ends there,
 * while keys, the wheel, moves and releases are declined. The view owns one counted reference to
 * its background, taken in setBackground and given back on replacement or destruction. The frame
 * pointer is not counted, and it is checked for null before each use here.
 */
#include "platform/gui/cview.h"

#include <cstring>

#include "platform/gui/cbitmap.h"
#include "platform/gui/cdrawcontext.h"
#include "platform/gui/cframe.h"

namespace VSTGUI {

CView::CView(const CRect& rect) : size(rect) {}

CView::~CView() {
    if (background != nullptr) background->forget();
}

void CView::draw(CDrawContext* context) {
    if (background != nullptr) background->draw(context, size, CPoint(0, 0));
    setDirty(false);
}

void CView::mouse(CDrawContext* context, CPoint& where, long buttons) {
    (void)context;
    (void)where;
    (void)buttons;
}

long CView::onKeyDown(const CKeyCode& keyCode) {
    (void)keyCode;
    return -1;
}

bool CView::onWheel(const CPoint& where, float notches, long buttons) {
    (void)where;
    (void)notches;
    (void)buttons;
    return false;
}

bool CView::isDirty() const { return dirty.load(std::memory_order_relaxed); }

// Relaxed order is enough for a lone flag, but seeing it set does not make other data written by
// the same thread visible.
void CView::setDirty(bool value) { dirty.store(value, std::memory_order_relaxed); }

void CView::getMouseLocation(CDrawContext* context, CPoint& point) {
    (void)context;
    // Without a frame, point keeps the value the caller passed in.
    if (frame != nullptr) point = frame->getCurrentMouseLocation();
}

bool CView::isTypeOf(const char* className) const {
    return className != nullptr && std::strcmp(className, "CView") == 0;
}

CMouseEventResult CView::onMouseDown(CPoint& where, long buttons) {
    // The result of the press is fixed whatever mouse() does, so a view that has to follow a drag
    // overrides onMouseDown itself.
    mouse(frame != nullptr ? frame->getDrawContext() : nullptr, where, buttons);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CMouseEventResult CView::onMouseMoved(CPoint& where, long buttons) {
    (void)where;
    (void)buttons;
    return kMouseEventNotHandled;
}

CMouseEventResult CView::onMouseUp(CPoint& where, long buttons) {
    (void)where;
    (void)buttons;
    return kMouseEventNotHandled;
}

long CView::getMouseButtons() const { return frame != nullptr ? frame->getCurrentMouseButtons() : 0; }

void CView::setBackground(CBitmap* bitmap) {
    // Setting the same image again changes neither its count nor the dirty flag.
    if (bitmap == background) return;
    if (bitmap != nullptr) bitmap->remember();
    if (background != nullptr) background->forget();
    background = bitmap;
    setDirty(true);
}

}  // namespace VSTGUI
