// Told by controls of changes made by the user.
#pragma once

namespace VSTGUI {

class CControl;
class CDrawContext;

class CControlListener {
  public:
    virtual ~CControlListener() = default;
    // A user change of the control's value (it passed the control's dirty test).
    virtual void valueChanged(CDrawContext* context, CControl* control) = 0;
    // A click with Shift, Control, Alt or Apple held; non-zero takes the click away from the control.
    virtual long controlModifierClicked(CDrawContext* context, CControl* control, long button) {
        (void)context;
        (void)control;
        (void)button;
        return 0;
    }
};

}  // namespace VSTGUI
