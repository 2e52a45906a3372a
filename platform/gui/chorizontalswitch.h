// A switch whose positions lie side by side: position = offset from the left edge divided by
// (image width / positions), truncated.
#pragma once

#include "platform/gui/cswitchbase.h"

namespace VSTGUI {

class CHorizontalSwitch : public CSwitchBase {
  public:
    using CSwitchBase::CSwitchBase;

    bool isTypeOf(const char* className) const override;

  protected:
    CCoord offsetAlong(const CPoint& where) const override;
    double extent() const override;
};

}  // namespace VSTGUI
