// The moving-needle VU meter. The audio thread feeds one level per sample, a run of them at a time
// (addSamples), through an analogue-style ballistics filter; each redraw turns the
// filtered level into a frame of the needle's film strip on the non-linear VU scale, and an optional hold
// needle shows the highest recent frame for holdTimeMs.
//
// Threads: addSamples runs on the audio thread, draw on the
// user-interface thread, setReferenceDb and setVuSampleRate on whichever thread delivers the change.
// Every value they share is a relaxed atomic word; a draw overlapping a change may mix old and new
// values for one frame, which is harmless.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "dsp/meter/meter_feed.h"
#include "dsp/meter/vu_ballistics.h"
#include "platform/gui/ccontrol.h"

namespace ferrox {

class FerroxVU : public VSTGUI::CControl, public VuMeterInput {
  public:
    static constexpr int kScalePointCount = 12;
    // The printed marks, in VU (dB relative to 0 VU).
    static constexpr std::array<double, kScalePointCount> kScaleMarksVu{-20.0, -10.0, -7.0, -5.0, -3.0, -2.0,
                                                                        -1.0,  0.0,   1.0,  2.0,  3.0,  3.5};
    using ScaleFrames = std::array<std::uint32_t, kScalePointCount>;

    // needleBitmap is retained; frames are the needle frames that point at each of kScaleMarksVu.
    FerroxVU(const VSTGUI::CRect& size, double sampleRate, VSTGUI::CBitmap* needleBitmap,
             const ScaleFrames& frames);
    ~FerroxVU() override;  // releases both bitmaps

    // A step of the ballistics filter for each of levelCount levels in order (audio thread, no
    // allocation, lock or system call), the history kept in locals and published once
    // at the end, so a draw may see a meter level up to one batch (a run of the processor) old. A
    // non-finite level is cleared from the history at the end of the call.
    void addSamples(const double* levels, int levelCount) override;
    // Shows a filter output computed elsewhere (a plug-in format whose processor runs the ballistics
    // and hands out the result) as if the meter's own filter had produced it.
    void showMeterLevel(double level);
    // Sets the level that reads 0 VU: a sine of peak referenceDb dBFS.
    void setReferenceDb(double referenceDb);
    // Redesigns the ballistics filter for the rate and clears its history; the audio thread's next
    // step starts from a cleared history with the new design even when this overlapped a step.
    // One caller at a time.
    void setVuSampleRate(double sampleRate);
    // Retains the new hold bitmap and releases the current one; null switches the hold needle off.
    // Safe from any thread: the exchange is handed to the next draw, so a bitmap is never released
    // while draw may be using it (a request that no draw has taken yet is released here).
    void setHoldBitmap(VSTGUI::CBitmap* bitmap);

    void draw(VSTGUI::CDrawContext* context) override;
    // Only the view's dirty flag: the control never takes a value, so its value test keeps it dirty
    // and the frame redraws it at every idle.
    void setDirty(bool value = true) override;
    bool isTypeOf(const char* className) const override;

    // The needle frame for a scaled level v (filter output x kNeedleScale): linear in each interval
    // between scale marks; a level exactly on a mark belongs to the interval above it.
    std::uint32_t frameForScaledLevel(double v) const;
    // The frame that the live needle shows for the current filter output.
    std::uint32_t needleFrame() const;

    double getMeterLevel() const { return meterLevel.load(std::memory_order_relaxed); }
    double getThreshold(int index) const {
        return threshold[static_cast<std::size_t>(index)].load(std::memory_order_relaxed);
    }
    std::uint32_t getScaleFrame(int index) const { return scaleFrame[static_cast<std::size_t>(index)]; }
    VSTGUI::CBitmap* getNeedleBitmap() const { return needleBitmap; }
    // The hold bitmap as last set (the pending one until the next draw takes it over).
    VSTGUI::CBitmap* getHoldBitmap() const;
    std::uint32_t getHoldTimeMs() const { return holdTimeMs; }

    // pi / (2 sqrt 1.2): the mean of a rectified sine of peak R dBFS, scaled, reads 0.04 dB above the
    // 0 VU threshold 10^((R - 5/6) / 20).
    static constexpr double kNeedleScale = 1.433934302386369;

  private:
    // User-interface thread: takes over the latest setHoldBitmap request.
    void takeHoldRequest();
    void drawFrame(VSTGUI::CDrawContext* context, VSTGUI::CBitmap* strip, std::uint32_t index);

    // Audio thread: adopts a design that setVuSampleRate published since the last call, and with it
    // a cleared history.
    void takeDesign();

    // The filter as the audio thread runs it. It is nearly a double integrator: a history of which
    // another thread had cleared some words and not others would swing thousands of times wider
    // than its input, for seconds. So only the audio thread touches it, and it publishes its newest
    // output below for the draw.
    VuBallistics filter;
    std::uint32_t filterGeneration = 0;  // the designGeneration that `filter` runs

    // The newest filter output, as published by the audio thread's last step, or cleared by
    // setVuSampleRate.
    std::atomic<double> meterLevel{0.0};
    // The design as setVuSampleRate wrote it, consistent whenever designGeneration is even and the
    // same before and after the read.
    std::atomic<double> a1{0.0};
    std::atomic<double> a2{0.0};
    std::atomic<double> b0{0.0};
    std::atomic<double> b1{0.0};
    std::atomic<double> b2{0.0};
    std::atomic<std::uint32_t> designGeneration{0};
    std::array<std::atomic<double>, kScalePointCount> threshold;
    ScaleFrames scaleFrame{};
    VSTGUI::CBitmap* needleBitmap = nullptr;
    VSTGUI::CBitmap* holdBitmap = nullptr;  // user-interface thread only
    // null: no request; kHoldOffRequest: switch off; else a retained bitmap waiting for draw.
    std::atomic<VSTGUI::CBitmap*> holdRequest{nullptr};
    std::uint32_t holdTimeMs = 1000;
    std::uint32_t holdStart = 0;
    std::uint32_t heldFrame = 0;
};

}  // namespace ferrox
