/*
 * Sorts a press into ignored, consumed or drag, and leaves starting the drag to the caller.
 */
#include "controls/knob_press.h"

namespace ferrox {

using namespace VSTGUI;

KnobPress classifyKnobPress(CControl& knob, CDrawContext* context, long& buttons) {
    if (!knob.getMouseEnabled()) return KnobPress::ignored;
    // Written through the reference, so the caller also sees the real buttons in place of -1.
    if (buttons == -1) buttons = knob.getMouseButtons();
    if ((buttons & kLButton) == 0) return KnobPress::ignored;
    CControlListener* listener = knob.getListener();
    // Asked before the default reset, which a nonzero answer prevents.
    if (listener != nullptr && (buttons & kModifiersMask) != 0 &&
        listener->controlModifierClicked(context, &knob, buttons) != 0)
        return KnobPress::consumed;
    // Only exactly Ctrl + left button: Ctrl+Shift is an ordinary drag.
    if (knob.checkDefaultValue(context, buttons)) return KnobPress::consumed;
    return KnobPress::drag;
}

}  // namespace ferrox
