// The audio thread's narrow view of the editor's meters. The editor sets controlsReady last when it
// opens (release) and clears it first when it closes, then waits until inMeteringStep is 0 before it
// destroys the targets; the audio thread raises inMeteringStep before it reads controlsReady.
#pragma once

#include <atomic>

namespace ferrox {

class VuMeterInput {
  public:
    virtual void addSample(double level) = 0;
    // The levels of `count` consecutive frames, oldest first; nothing when count <= 0. The processor
    // hands over a run of frames at a time, so a meter with a recursive filter can keep its history
    // in registers for the whole run instead of making one call and one memory round trip per frame.
    virtual void addSamples(const double* levels, int count) {
        for (int i = 0; i < count; ++i) addSample(levels[i]);
    }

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
