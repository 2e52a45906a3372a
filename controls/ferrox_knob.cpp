/*
 * Maps travel from the press point to a value through one factor fixed at the press.
 */
#include "controls/ferrox_knob.h"

#include <cstring>

namespace ferrox {

using namespace VSTGUI;

void FerroxKnob::startDrag(const CPoint& where, long /*buttons*/) {
    first = where;
    entry = getValue();
    coefficient = (getMax() - getMin()) / dragRange;
}

void FerroxKnob::dragTo(const CPoint& where, long /*buttons*/) {
    // With a range of 0 to 1 and dragRange 400, 30 pixels right and 10 up add 40 * 0.0025 = 0.1.
    moveKnob(*this, static_cast<float>(travel(first, where)) * coefficient + entry, getListener(),
             frameContext());
}

bool FerroxKnob::isTypeOf(const char* className) const {
    if (className != nullptr && std::strcmp(className, "FerroxKnob") == 0) return true;
    return CAnimKnob::isTypeOf(className);
}

}  // namespace ferrox
