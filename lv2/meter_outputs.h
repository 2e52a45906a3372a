// The edition with editor's meter outputs: the VU needle's ballistics filter and the peak, run in the
// audio thread as the VST edition runs them for its editor, and handed out as control output ports.
// To the core it is the attached editor: the machine meters into it and tells it the usable rate.
// The peak port holds the highest level of the window being filled and of the window before it, so a
// host that reads its outputs less often than every run (a UI updated 25 times a second) still sees
// every peak for at least one whole window.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/editor_link.h"
#include "dsp/meter/meter_feed.h"
#include "dsp/meter/vu_ballistics.h"

namespace ferrox::lv2 {

class MeterOutputs final : public EditorLink, public VuMeterInput {
  public:
    MeterOutputs();

    // Before a run: the run's peak starts from nothing.
    void beginRun() { runPeak.store(0.0, std::memory_order_relaxed); }
    // The filter output and the held peak after a run of `frames` frames.
    void endRun(std::uint32_t frames, float* vuLevel, float* peakLevel);

    // EditorLink. The meter settings are the UI's business: the ports carry levels only.
    MeterFeed& meterFeed() override { return feed; }
    void meterParameterChanged(ParameterId, float) override {}
    // Designs the ballistics for the rate and clears the history and the peaks.
    void setVuSampleRate(double sampleRate) override;

    // VuMeterInput. As the VST editor's meter: a non-finite level is cleared from the history after
    // the call.
    void addSamples(const double* levels, int count) override {
        for (int i = 0; i < count; ++i) filter.step(levels[i]);
        filter.clearNonFiniteHistory();
    }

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
