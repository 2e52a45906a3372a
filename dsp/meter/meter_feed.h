// The audio thread's narrow view of the editor's meters.
//
// How metering flows. The machine (core/tape_machine.h) asks its attached EditorLink for this feed once
// and hands it to every block. While the feed's controls are ready, the processor ends each frame with a
// metering step (meter_step.h): the level of the input or the output pair ("VU Path", read per block;
// the left channel alone when monoMetering) goes to vuMeter, whose ballistics filter runs right there
// on the audio thread, and the highest level raises *peakLevel. In the VST edition the targets are the
// editor's needle and LED, which draw at the host's idle; in the LV2 plug-in they are its meter outputs,
// which the host carries as two output ports to the UI, whose editor shows them (showMeterOutputs).
// "VU Ref" and "VU Hold" never reach the processor: a change goes to the editor through one call,
// EditorLink::meterParameterChanged, and so does the sample rate the filter is designed for.
//
// Lifetime: the editor sets controlsReady last when it opens (release) and clears it first when it
// closes, then waits until inMeteringStep is 0 before it destroys the targets; the audio thread raises
// inMeteringStep before it reads controlsReady.
#pragma once

#include <atomic>

namespace ferrox {

class VuMeterInput {
  public:
    // The levels of `count` consecutive frames, oldest first; nothing when count <= 0. The processor
    // hands over a run of frames at a time, so a meter with a recursive filter can keep its history
    // in registers for the whole run instead of making one call and one memory round trip per frame.
    virtual void addSamples(const double* levels, int count) = 0;

  protected:
    ~VuMeterInput() = default;
};

struct MeterFeed {
    std::atomic<bool> monoMetering{false};
    std::atomic<int> controlsReady{0};   // editor: set last on open (release), cleared first on close
    std::atomic<int> inMeteringStep{0};  // audio thread: 1 while it may use the targets
    VuMeterInput* vuMeter = nullptr;     // valid only while controlsReady
    std::atomic<double>* peakLevel = nullptr;
};

}  // namespace ferrox
