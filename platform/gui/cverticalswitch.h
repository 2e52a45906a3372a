// A switch whose positions lie one above the other: position = offset from the top edge divided by
// (frame height / positions), truncated.
#pragma once

#include "platform/gui/cswitchbase.h"

namespace VSTGUI {

class CVerticalSwitch : public CSwitchBase {
  public:
    using CSwitchBase::CSwitchBase;

    bool isTypeOf(const char* className) const override;

  protected:
    CCoord offsetAlong(const CPoint& where) const override;
    double extent() const override;
};

}  // namespace VSTGUI
