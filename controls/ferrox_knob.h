// A film-strip knob with a continuous linear drag: dragRange pixels of combined travel (rightward
// plus upward) cover the whole value range, always measured from the click point, so dragging past
// an end and back loses no motion. Wheel, keys and drawing are CAnimKnob's.
#pragma once

#include "controls/ferrox_drag_knob.h"

namespace ferrox {

class FerroxKnob : public FerroxDragKnob {
  public:
    using FerroxDragKnob::FerroxDragKnob;

    bool isTypeOf(const char* className) const override;

    float dragRange = 400.f;  // pixels of combined travel for the whole range

  protected:
    void startDrag(const VSTGUI::CPoint& where, long buttons) override;
    void dragTo(const VSTGUI::CPoint& where, long buttons) override;

  private:
    VSTGUI::CPoint first;
    float entry = 0.f;
    float coefficient = 0.f;
};

}  // namespace ferrox
