// What both knob drags do with a press before they start: ignore it when the knob is disabled or the
// left button is not down, offer a modified click to the listener, and let a Ctrl-click restore the
// default value.
#pragma once

#include "platform/gui/ccontrol.h"

namespace ferrox {

enum class KnobPress {
    ignored,   // disabled, or no left button: the press is not the knob's
    consumed,  // the listener took the modified click, or a Ctrl-click restored the default
    drag,      // an ordinary press: the drag starts
};

// buttons -1 is replaced by the knob's getMouseButtons (the value the drag must then start from).
KnobPress classifyKnobPress(VSTGUI::CControl& knob, VSTGUI::CDrawContext* context, long& buttons);

}  // namespace ferrox
