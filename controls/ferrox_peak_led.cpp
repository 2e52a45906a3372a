/*
 * Draws one of two strip frames and keeps the hold timing inside draw itself, so the LED's state
 * advances only when it is redrawn.
 */
#include "controls/ferrox_peak_led.h"

#include <cstring>

#include "platform/gui/cbitmap.h"
#include "platform/gui/cdrawcontext.h"
#include "platform/os/tick_count.h"

namespace ferrox {

using namespace VSTGUI;

FerroxPeakLed::FerroxPeakLed(const CRect& rect, CBitmap* bitmap)
    : CControl(rect, nullptr, 0, nullptr), lastOnTick(os::tickCountMs()) {
    setBackground(bitmap);
    setDirty(true);
}

FerroxPeakLed::~FerroxPeakLed() = default;

void FerroxPeakLed::draw(CDrawContext* context) {
    CBitmap* const strip = getBackground();
    // Leaves before the reset below, so without a bitmap the peak and the dirty flag stay as they
    // are.
    if (strip == nullptr) return;
    CPoint source(0, 0);
    const std::uint32_t now = os::tickCountMs();
    if (peakLevel.load(std::memory_order_relaxed) > 1.0) {
        lastOnTick = now;
        lit = true;
        source.y = size.height();
    } else if (lit && now - lastOnTick < onTimeMs) {  // unsigned: a wrap of the counter is harmless
        source.y = size.height();
    } else {
        // The tick moves on in the dark too, so the test above needs lit to tell a recent over
        // from a recent dark redraw.
        lastOnTick = now;
        lit = false;
    }
    peakLevel.store(0.0, std::memory_order_relaxed);
    if (getTransparency())
        strip->drawTransparent(context, size, source);
    else
        strip->draw(context, size, source);
    setDirty(false);
}

void FerroxPeakLed::setDirty(bool value) { CView::setDirty(value); }

bool FerroxPeakLed::isTypeOf(const char* className) const {
    if (className != nullptr && std::strcmp(className, "FerroxPeakLed") == 0) return true;
    return CControl::isTypeOf(className);
}

}  // namespace ferrox
