// The edition with editor's meter outputs: the VU needle's ballistics filter and the peak, run in the
// audio thread as the VST edition runs them for its editor, and handed out as control output ports.
// The peak port holds the highest level of the window being filled and of the window before it, so a
// host that reads its outputs less often than every run (a UI updated 25 times a second) still sees
// every peak for at least one whole window.
#pragma once

#include <atomic>
#include <cstdint>

#include "dsp/meter/meter_feed.h"
#include "dsp/meter/vu_ballistics.h"

namespace ferrox::lv2 {

class MeterOutputs final : public VuMeterInput {
  public:
    void setSampleRate(double sampleRate);

    // The feed for one run: the processor steps the filter and raises the run's peak.
    MeterFeed* beginRun();
    // The filter output and the held peak after a run of `frames` frames.
    void endRun(std::uint32_t frames, float* vuLevel, float* peakLevel);

    void addSample(double level) override { addSamples(&level, 1); }
    // As the VST editor's meter: a non-finite level is cleared from the history after the call.
    void addSamples(const double* levels, int count) override {
        for (int i = 0; i < count; ++i) filter.step(levels[i]);
        filter.clearNonFiniteHistory();
    }

    double level() const { return filter.y1; }

  private:
    VuBallistics filter;
    MeterFeed feed;
    std::atomic<double> runPeak{0.0};
    double windowPeak = 0.0;
    double previousWindowPeak = 0.0;
    std::uint32_t windowFill = 0;
    std::uint32_t windowFrames = 1764;
};

}  // namespace ferrox::lv2
