// A two-state button: the upper half of its image at value 0, the lower half (from half the image's
// height down) when the value exceeds 0.5 (or an on rule says so). A left click toggles (0 when the integer
// part of the value is non-zero, else 1).
#pragma once

#include "platform/gui/ccontrol.h"

namespace VSTGUI {

enum COnOffButtonStyle : long {
    kPreListenerUpdate = 0,   // redraw first, then tell the listener
    kPostListenerUpdate = 1,  // tell the listener first, then redraw
};

class COnOffButton : public CControl {
  public:
    COnOffButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                 long style = kPreListenerUpdate);
    ~COnOffButton() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, long buttons) override;
    bool isTypeOf(const char* className) const override;

    long getStyle() const { return style; }

    // Whether a value shows the lower half where the value's owner decides it (a parameter's own
    // threshold): owner is handed back. Without one, above 0.5.
    using OnRule = bool (*)(const void* owner, float value);
    void setOnRule(OnRule rule, const void* owner) {
        onRule = rule;
        ruleOwner = owner;
    }
    bool showsOn(float value) const { return onRule != nullptr ? onRule(ruleOwner, value) : value > 0.5f; }

  private:
    long style;
    OnRule onRule = nullptr;
    const void* ruleOwner = nullptr;
};

}  // namespace VSTGUI
