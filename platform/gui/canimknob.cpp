/*
 * Chooses a frame of the background strip from the knob's value, and uses the same calculation to
 * tell whether a redraw is due. Drawing and setDirty(false) record the frame's offset in
 * lastDrawnOffset; isDirty compares that with the offset of the current value, so a stored value
 * needs no explicit flag to get drawn.
 */
#include "platform/gui/canimknob.h"

#include <cstring>

#include "platform/gui/cbitmap.h"
#include "platform/gui/cdrawcontext.h"

namespace VSTGUI {

CAnimKnob::CAnimKnob(const CRect& rect, CControlListener* controlListener, long controlTag, long frames,
                     CCoord frameHeight, CBitmap* bitmap, const CPoint& drawOffset)
    : CKnob(rect, controlListener, controlTag, bitmap, nullptr, drawOffset),
      subPixmaps(frames),
      heightOfOneImage(frameHeight) {}

CAnimKnob::~CAnimKnob() = default;

CCoord CAnimKnob::frameOffsetForValue(float v) const {
    // This also keeps the modulo at the end from dividing by zero.
    if (heightOfOneImage <= 0 || subPixmaps <= 1) return 0;
    if (inverseBitmap) v = 1.f - v;
    if (!(v >= 0.f)) return 0;  // below 0 (or not a number): the first sub-image
    // With 5 frames of 40 pixels, last is 160: 0.6 scales to 96 and snaps to 80, the third frame,
    // while 0.99 still gives 120, so the last frame needs a full 1.
    const CCoord last = heightOfOneImage * static_cast<CCoord>(subPixmaps - 1);
    const float scaled = v * static_cast<float>(last);
    if (!(scaled < static_cast<float>(last))) return last;
    const CCoord y = static_cast<CCoord>(scaled);
    return y - y % heightOfOneImage;
}

void CAnimKnob::draw(CDrawContext* context) {
    // Read once, so the frame drawn and the frame recorded belong to the same value.
    const float shown = getValue();
    if (getBackground() != nullptr) {
        const CPoint source(getOffset().x, getOffset().y + frameOffsetForValue(shown));
        if (getTransparency())
            getBackground()->drawTransparent(context, size, source);
        else
            getBackground()->draw(context, size, source);
    }
    drawn(shown);
    // After drawn(), whose setDirty(false) records the current value's sub-image: a value stored
    // meanwhile by another thread keeps the knob dirty.
    lastDrawnOffset.store(frameOffsetForValue(shown), std::memory_order_relaxed);
}

void CAnimKnob::setDirty(bool value) {
    CKnob::setDirty(value);
    if (!value) lastDrawnOffset.store(frameOffsetForValue(getValue()), std::memory_order_relaxed);
}

bool CAnimKnob::isDirty() const {
    // Offsets are not negative, so the initial -1 makes a new knob dirty.
    return CView::isDirty() ||
           frameOffsetForValue(getValue()) != lastDrawnOffset.load(std::memory_order_relaxed);
}

bool CAnimKnob::isTypeOf(const char* className) const {
    if (className != nullptr && std::strcmp(className, "CAnimKnob") == 0) return true;
    return CKnob::isTypeOf(className);
}

}  // namespace VSTGUI
