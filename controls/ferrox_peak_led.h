// The clip indicator. The audio thread raises peakLevel to the highest metered level; each redraw
// lights the LED when that peak went above full scale (1.0), keeps it lit until onTimeMs after the
// last redraw that saw an over, and resets peakLevel. The background bitmap is a two-frame strip:
// frame 0 dark, frame 1 lit, each as high as the control.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/gui/ccontrol.h"

namespace ferrox {

class FerroxPeakLed : public VSTGUI::CControl {
  public:
    // The bitmap becomes the control's background (retained).
    FerroxPeakLed(const VSTGUI::CRect& size, VSTGUI::CBitmap* bitmap);
    ~FerroxPeakLed() override;

    void draw(VSTGUI::CDrawContext* context) override;
    // Only the view's dirty flag: the control never takes a value, so its value test keeps it dirty
    // and the frame redraws it at every idle.
    void setDirty(bool value = true) override;
    bool isTypeOf(const char* className) const override;

    bool isLit() const { return lit; }
    std::uint32_t getOnTimeMs() const { return onTimeMs; }

    // Highest metered level since the last redraw: raised by the audio thread (compare, then store),
    // read and reset by draw; relaxed loads and stores of the whole word.
    std::atomic<double> peakLevel{0.0};

  private:
    std::uint32_t onTimeMs = 300;
    std::uint32_t lastOnTick = 0;
    bool lit = false;
};

}  // namespace ferrox
