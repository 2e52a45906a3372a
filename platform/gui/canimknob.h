// A knob drawn from a vertical film strip of subPixmaps frames of heightOfOneImage pixels: the value
// shows frame trunc(value x (subPixmaps - 1) x h) snapped down to a multiple of h (0 below 0).
// Its dirty test is on the sub-image: a change that shows the same frame is not redrawn, every other
// is (the listener learns every change regardless, see CControl::reportIfChanged).
#pragma once

#include <atomic>

#include "platform/gui/cknob.h"

namespace VSTGUI {

class CAnimKnob : public CKnob {
  public:
    CAnimKnob(const CRect& size, CControlListener* listener, long tag, long subPixmaps,
              CCoord heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint(0, 0));
    ~CAnimKnob() override;

    void draw(CDrawContext* context) override;
    bool isDirty() const override;
    void setDirty(bool value = true) override;
    bool isTypeOf(const char* className) const override;

    // The vertical source offset that draw uses for the current value.
    CCoord frameOffsetForValue(float value) const;

    void setInverseBitmap(bool inverse) { inverseBitmap = inverse; }
    long getNumSubPixmaps() const { return subPixmaps; }
    CCoord getHeightOfOneImage() const { return heightOfOneImage; }

  private:
    long subPixmaps;
    CCoord heightOfOneImage;
    bool inverseBitmap = false;
    // The sub-image of the last draw; -1 before the first. Stored by the drawing thread, read by any.
    std::atomic<CCoord> lastDrawnOffset{-1};
};

}  // namespace VSTGUI
