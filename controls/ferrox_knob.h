// A film-strip knob with a continuous linear drag: dragRange pixels of combined travel (rightward
// plus upward) cover the whole value range, always measured from the click point, so dragging past
// an end and back loses no motion. Wheel, keys and drawing are CAnimKnob's.
#pragma once

#include "platform/gui/canimknob.h"

namespace ferrox {

class FerroxKnob : public VSTGUI::CAnimKnob {
  public:
    FerroxKnob(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, long tag, long subPixmaps,
               VSTGUI::CCoord heightOfOneImage, VSTGUI::CBitmap* background,
               const VSTGUI::CPoint& offset = VSTGUI::CPoint(0, 0));
    ~FerroxKnob() override;

    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, long buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, long buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, long buttons) override;
    bool isTypeOf(const char* className) const override;

    bool isDragging() const { return dragging; }

    float dragRange = 400.f;  // pixels of combined travel for the whole range

  private:
    // One step of the drag: the event's point and buttons; ends the drag when the left button is up.
    void follow(const VSTGUI::CPoint& where, long buttons);

    bool dragging = false;
    VSTGUI::CPoint first;
    VSTGUI::CPoint last;
    float entry = 0.f;
    float coefficient = 0.f;
};

}  // namespace ferrox
