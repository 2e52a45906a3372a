// A view with a value from min to max (0..1 by default), a tag, and a listener told of user changes.
//
// Dirty test: a control is dirty when its dirty flag is set or its value differs from the value it had
// when last drawn. setDirty(true) forces the next test true; setDirty(false) records the current value
// as drawn. A draw reads the value once and ends with drawn(value), so that a value stored meanwhile
// by another thread (host automation) keeps the control dirty until it is drawn.
#pragma once

#include <atomic>

#include "platform/gui/ccontrollistener.h"
#include "platform/gui/cview.h"

namespace VSTGUI {

class CControl : public CView {
  public:
    CControl(const CRect& size, CControlListener* listener = nullptr, long tag = 0,
             CBitmap* background = nullptr);
    ~CControl() override;

    bool isDirty() const override;
    void setDirty(bool value = true) override;
    bool isTypeOf(const char* className) const override;

    // Redraws the frame's dirty views now and lets the editor do its idle work; for use during drags.
    virtual void doIdleStuff();
    virtual void setValue(float value);
    virtual float getValue() const;
    virtual void setMin(float value) { vmin = value; }
    virtual float getMin() const { return vmin; }
    virtual void setMax(float value) { vmax = value; }
    virtual float getMax() const { return vmax; }
    virtual void setDefaultValue(float value) { defaultValue = value; }
    virtual float getDefaultValue() const { return defaultValue; }
    virtual void setTag(long value) { tag = value; }
    virtual long getTag() const { return tag; }
    // The start and end of a user's edit: take the keyboard focus, then tell the frame's editor the tag.
    virtual void beginEdit();
    virtual void endEdit();
    virtual void setWheelInc(float value) { wheelInc = value; }
    virtual float getWheelInc() const { return wheelInc; }
    // Limits the value to min..max.
    virtual void bounceValue();
    // With buttons exactly kControl + kLButton: sets the default value, reports it to the listener
    // (when that changed the value) between beginEdit and endEdit, and answers true. Otherwise false.
    virtual bool checkDefaultValue(CDrawContext* context, long buttons);

    void setListener(CControlListener* value) { listener = value; }
    // Null while the control is on a closed frame (CFrame::isClosed): its editor may be gone.
    CControlListener* getListener() const;

    // The value recorded at the last setDirty(false) (what was drawn last).
    float getOldValue() const { return drawnValue.load(std::memory_order_relaxed); }

  protected:
    // When a modifier is held, offers the click to the listener (controlModifierClicked); true when
    // the listener took it and the control must ignore the click.
    bool modifierClickTaken(CDrawContext* context, long buttons);
    // Tells the listener (valueChanged) when the value differs from `before`. The test is on the value,
    // not on what the change redraws: the listener learns every value the control takes.
    void reportIfChanged(CDrawContext* context, float before);
    // The frame's drawing context, or null when the control is not on a frame.
    CDrawContext* frameContext() const;
    // Ends a draw that showed `shownValue`: clears the dirty flag and records that value as drawn.
    void drawn(float shownValue);

  private:
    CControlListener* listener;
    long tag;
    std::atomic<float> currentValue{0.f};
    std::atomic<float> drawnValue{1.f};  // differs from the value until the first draw
    float defaultValue = 0.5f;
    float vmin = 0.f;
    float vmax = 1.f;
    float wheelInc = 0.1f;
};

}  // namespace VSTGUI
