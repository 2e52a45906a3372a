// A knob drawn from a vertical film strip of subPixmaps frames of heightOfOneImage pixels: the value
// shows frame trunc(value x (subPixmaps - 1) x h) snapped down to a multiple of h (0 below 0).
// Its dirty test ignores value changes too small to move the handle point (CKnob::valueToPoint).
#pragma once

#include "platform/gui/cknob.h"

namespace VSTGUI {

class CAnimKnob : public CKnob {
  public:
    CAnimKnob(const CRect& size, CControlListener* listener, long tag, long subPixmaps,
              CCoord heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint(0, 0));
    ~CAnimKnob() override;

    void draw(CDrawContext* context) override;
    bool isDirty() const override;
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
    CPoint lastDrawnPoint{-1, -1};
};

}  // namespace VSTGUI
