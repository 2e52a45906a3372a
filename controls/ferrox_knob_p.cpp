/*
 * Moves the value by a whole number of steps counted from an anchor, which startDrag sets at the
 * press and dragTo sets again when the buttons change.
 */
#include "controls/ferrox_knob_p.h"

#include <cmath>
#include <cstring>

namespace ferrox {

using namespace VSTGUI;

void FerroxKnobP::startDrag(const CPoint& where, long buttons) {
    const float scale = (buttons & kShift) != 0 ? 10.f : 1.f;
    anchorButtons = buttons;
    pixelsPerStep = dragRange / stepCount;  // Shift refines the step, not the travel per step
    // In value units, so stepCount steps span a range of 0 to 1; stepCount must not be zero.
    step = 1.f / (stepCount * scale);
    first = where;
    entry = getValue();
    if (linkedKnob != nullptr) {
        linkedStep = 1.f / (linkedKnob->stepCount * scale);
        linkedEntry = linkedKnob->getValue();
    }
}

void FerroxKnobP::dragTo(const CPoint& where, long buttons) {
    if (buttons != anchorButtons) {
        startDrag(where, buttons);  // re-anchor: the drag goes on from here with the new steps
        return;
    }
    // With dragRange 400 and stepCount 100 a step takes 4 pixels: travel 7 gives 1 and travel -3
    // gives 0, as truncation goes toward the anchor.
    const float n = std::trunc(static_cast<float>(travel(first, where)) / pixelsPerStep);
    CDrawContext* context = frameContext();
    moveKnob(*this, n * step + entry, getListener(), context);
    if (linkedKnob != nullptr && (buttons & kAlt) != 0)
        moveKnob(*linkedKnob, linkedEntry - n * linkedStep, getListener(), context);
}

bool FerroxKnobP::isTypeOf(const char* className) const {
    if (className != nullptr && std::strcmp(className, "FerroxKnobP") == 0) return true;
    return CAnimKnob::isTypeOf(className);
}

}  // namespace ferrox
