// What both film-strip knobs do with the mouse: a press that is not theirs is ignored, a modified
// click is offered to the listener, a Ctrl-click restores the default, and any other press starts a
// drag that begins the edit, follows every new mouse point and ends the edit when the left button is
// released. Subclasses say only where the drag anchors and what a point makes of the value.
#pragma once

#include "platform/gui/canimknob.h"

namespace ferrox {

class FerroxDragKnob : public VSTGUI::CAnimKnob {
  public:
    using VSTGUI::CAnimKnob::CAnimKnob;
    ~FerroxDragKnob() override;

    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, long buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, long buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, long buttons) override;

    bool isDragging() const { return dragging; }

  protected:
    // The press that starts a drag, before the edit begins.
    virtual void startDrag(const VSTGUI::CPoint& where, long buttons) = 0;
    // A mouse point that differs from the previous one, with the buttons of its event.
    virtual void dragTo(const VSTGUI::CPoint& where, long buttons) = 0;

    // Rightward plus upward pixels from `from` to `to`.
    static int travel(const VSTGUI::CPoint& from, const VSTGUI::CPoint& to) {
        return (to.x - from.x) + (from.y - to.y);
    }
    // Sets knob's value, limited to its range, and tells `listener` when that changed it: every value
    // reaches the host, also one too small to show another sub-image.
    static void moveKnob(VSTGUI::CControl& knob, float value, VSTGUI::CControlListener* listener,
                         VSTGUI::CDrawContext* context);

  private:
    void follow(const VSTGUI::CPoint& where, long buttons);

    bool dragging = false;
    VSTGUI::CPoint last;
};

}  // namespace ferrox
