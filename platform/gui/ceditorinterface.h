// What the toolkit needs of the editor that owns a frame: the begin and end of a user's edit of a
// parameter (by control tag), idle work during a drag, and the knob mode.
#pragma once

#include "platform/gui/cbuttons.h"

namespace VSTGUI {

class CEditorInterface {
  public:
    virtual void beginEdit(long tag) = 0;
    virtual void endEdit(long tag) = 0;
    // Lets the host run its idle work while a control is being dragged.
    virtual void doIdleStuff() = 0;
    virtual long getKnobMode() const = 0;

  protected:
    ~CEditorInterface() = default;
};

}  // namespace VSTGUI
