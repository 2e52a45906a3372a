// What the horizontal and vertical switches share: a film strip of subPixmaps frames, iMaxPositions
// positions, value v showing frame floor((positions - 1) x v + 0.5) (or the frame a position rule
// picks), and a drag that follows the mouse for as long as the buttons and modifiers stay as they
// were at the click.
#pragma once

#include "platform/gui/ccontrol.h"

namespace VSTGUI {

class CSwitchBase : public CControl {
  public:
    // The switches' constructor (the class is abstract: only they are made).
    CSwitchBase(const CRect& size, CControlListener* listener, long tag, long subPixmaps,
                CCoord heightOfOneImage, long maxPositions, CBitmap* background,
                const CPoint& offset = CPoint(0, 0));
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, long buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, long buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, long buttons) override;
    bool isTypeOf(const char* className) const override;

    // How a value picks its position where the value's owner decides it (a parameter's own
    // thresholds): owner is handed back, the result is limited to the frames. Without one, the
    // nearest position.
    using PositionRule = long (*)(const void* owner, float value);
    void setPositionRule(PositionRule rule, const void* owner) {
        positionRule = rule;
        ruleOwner = owner;
    }
    // The frame index that draw shows for a value.
    long frameForValue(float value) const;
    long getNumSubPixmaps() const { return subPixmaps; }
    CCoord getHeightOfOneImage() const { return heightOfOneImage; }
    long getMaxPositions() const { return maxPositions; }

  protected:
    ~CSwitchBase() override;

    // The mouse's offset from the leading edge, and the extent that the positions divide.
    virtual CCoord offsetAlong(const CPoint& where) const = 0;
    virtual double extent() const = 0;

  private:
    void followMouse(const CPoint& where);

    long subPixmaps;
    CCoord heightOfOneImage;
    long maxPositions;
    CPoint offset;
    PositionRule positionRule = nullptr;
    const void* ruleOwner = nullptr;
    bool tracking = false;
    long anchorButtons = 0;
};

}  // namespace VSTGUI
