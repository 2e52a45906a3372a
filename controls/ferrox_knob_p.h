// A film-strip knob that drags in whole steps: 1/stepCount of the range per dragRange/stepCount pixels
// of combined travel (rightward plus upward), counted from the value at the click. Shift makes the
// steps ten times finer; with Alt, linkedKnob moves by as many of its own steps the opposite way.
// A change of buttons or modifiers during the drag re-anchors at the current point and values, so
// the drag goes on with the new step size without a jump. Only the dragged knob's edit is begun and
// ended; the linked knob's changes reach this knob's listener as value changes of the linked knob.
#pragma once

#include "controls/ferrox_drag_knob.h"

namespace ferrox {

class FerroxKnobP : public FerroxDragKnob {
  public:
    using FerroxDragKnob::FerroxDragKnob;

    bool isTypeOf(const char* className) const override;

    FerroxKnobP* linkedKnob = nullptr;  // not owned
    float dragRange = 400.f;            // pixels of combined travel for all stepCount steps
    float stepCount = 1.f;

  protected:
    void startDrag(const VSTGUI::CPoint& where, long buttons) override;
    void dragTo(const VSTGUI::CPoint& where, long buttons) override;

  private:
    long anchorButtons = 0;
    VSTGUI::CPoint first;
    float entry = 0.f;
    float pixelsPerStep = 0.f;
    float step = 0.f;
    float linkedEntry = 0.f;
    float linkedStep = 0.f;
};

}  // namespace ferrox
