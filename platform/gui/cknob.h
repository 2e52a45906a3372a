// A rotary control. The toolkit's own drag is linear: rightward and upward travel raise the value,
// 200 pixels over the whole range (Shift: ten times finer). Wheel and arrow keys step by the wheel
// increment (Shift: a tenth of it); a change is reported between beginEdit and endEdit.
#pragma once

#include "platform/gui/ccontrol.h"

namespace VSTGUI {

class CKnob : public CControl {
  public:
    CKnob(const CRect& size, CControlListener* listener, long tag, CBitmap* background, CBitmap* handle,
          const CPoint& offset = CPoint(0, 0));
    ~CKnob() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, long buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, long buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, long buttons) override;
    bool onWheel(const CPoint& where, float notches, long buttons) override;
    long onKeyDown(const CKeyCode& keyCode) override;
    bool wantsKeys() const override { return true; }  // the arrows
    bool isTypeOf(const char* className) const override;

    // The handle point for the current value: the nearest whole pixel on the circle of radius half
    // the width around the centre, at 225 degrees - value x 270 degrees (0 to the right,
    // counter-clockwise), relative to the view's top left.
    virtual void valueToPoint(CPoint& point) const;

    void setHandleBitmap(CBitmap* bitmap);
    CBitmap* getHandleBitmap() const { return handle; }
    const CPoint& getOffset() const { return offset; }

  protected:
    // The handle point (as valueToPoint) for a given value.
    void pointForValue(float value, CPoint& point) const;
    // Steps the value by delta, clamps it, and reports a change between beginEdit and endEdit.
    void stepValue(float delta);

  private:
    CBitmap* handle = nullptr;
    CPoint offset;
    // Drag state of the toolkit's own linear drag.
    bool dragging = false;
    CPoint dragStart;
    float dragEntry = 0.f;
    long dragButtons = 0;
};

}  // namespace VSTGUI
