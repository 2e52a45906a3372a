// The audio thread's narrow view of the editor's meters. The editor sets controlsReady last when it
// opens (release) and clears it first when it closes, then waits until inMeteringStep is 0 before it
// destroys the targets; the audio thread raises inMeteringStep before it reads controlsReady.
#pragma once

#include <atomic>

namespace ferrox {

// A VU meter's ballistics filter as the audio thread runs it: design, and the history of its last
// three inputs and outputs, newest first.
struct VuBallistics {
    double b0 = 0.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double x1 = 0.0, x2 = 0.0, x3 = 0.0, y1 = 0.0, y2 = 0.0, y3 = 0.0;

    void step(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x3 = x2;
        x2 = x1;
        x1 = x;
        y3 = y2;
        y2 = y1;
        y1 = y;
    }
    void clearHistory() { x1 = x2 = x3 = y1 = y2 = y3 = 0.0; }
};

class VuMeterInput {
  public:
    virtual void addSample(double level) = 0;
    // The levels of `count` consecutive frames, oldest first; nothing when count <= 0. The processor
    // hands over a run of frames at a time, so a meter with a recursive filter can keep its history
    // in registers for the whole run instead of making one call and one memory round trip per frame.
    virtual void addSamples(const double* levels, int count) {
        for (int i = 0; i < count; ++i) addSample(levels[i]);
    }
    // For a meter that is a VuBallistics filter: the filter, its design brought up to date, for the
    // processor to step itself for the frames of one block, beside its own sections, then
    // endBallistics to publish the result; nullptr for a meter that only takes levels. The filter's
    // chain of dependent operations costs its full latency in a loop of its own, and next to nothing
    // beside independent work.
    virtual VuBallistics* beginBallistics() { return nullptr; }
    virtual void endBallistics() {}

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
