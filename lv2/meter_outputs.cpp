/*
 * Turns what the machine meters during a run into two port values. Between beginRun and endRun
 * levels pass through the feed into the filter and runPeak; endRun then publishes the needle level
 * and a peak held over two windows.
 */
#include "lv2/meter_outputs.h"

namespace ferrox::lv2 {

namespace {
// 40 ms: longer than the update period of a host's UI at 25 frames a second.
constexpr double kPeakWindowSeconds = 0.04;
}  // namespace

MeterOutputs::MeterOutputs() {
    feed.controlsReady.store(1, std::memory_order_relaxed);
    feed.vuMeter = this;
    feed.peakLevel = &runPeak;
}

void MeterOutputs::setVuSampleRate(double sampleRate) {
    filter.design = designVuBallistics(sampleRate);
    filter.clearHistory();
    const double frames = sampleRate * kPeakWindowSeconds;
    // At 44100 Hz this gives 1764 frames. The bounds keep the cast within 32 bits, and a rate
    // outside them, or a not-a-number, gives a window of one frame.
    windowFrames = frames >= 1.0 && frames < 4.0e9 ? static_cast<std::uint32_t>(frames) : 1u;
    windowPeak = previousWindowPeak = 0.0;
    windowFill = 0;
}

void MeterOutputs::endRun(std::uint32_t frames, float* vuLevel, float* peakLevel) {
    const double peak = runPeak.load(std::memory_order_relaxed);
    if (peak > windowPeak) windowPeak = peak;
    const double held = windowPeak > previousWindowPeak ? windowPeak : previousWindowPeak;
    windowFill += frames;
    // Windows close on run boundaries: with runs of 512 frames, 1764 is passed after the fourth,
    // at 2048. `held` was taken before this shift, so the closing run still reports both windows.
    if (windowFill >= windowFrames) {
        previousWindowPeak = windowPeak;
        windowPeak = 0.0;
        windowFill = 0;
    }
    if (vuLevel != nullptr) *vuLevel = static_cast<float>(filter.y1);
    if (peakLevel != nullptr) *peakLevel = static_cast<float>(held);
}

}  // namespace ferrox::lv2
