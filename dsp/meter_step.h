// The metering step that ends every frame while the editor's controls exist.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>

#include "dsp/meter_feed.h"

namespace ferrox {

// Which pair of a frame's values the meter reads; none when no metering step runs in the block.
enum class MeterTaps { none, input, output };

// Most frames whose metering steps meterSteps makes in one go.
constexpr std::int32_t meterBatchFrames = 32;

inline double meterLevel(const MeterFeed& meter, double left, double right) {
    return meter.monoMetering.load(std::memory_order_relaxed) ? std::fabs(left)
                                                               : (std::fabs(right) + std::fabs(left)) * 0.5;
}

// `meter` has its targets (the caller checked controlsReady and the pointers for the block).
inline void meterStep(MeterFeed& meter, double left, double right) {
    const double level = meterLevel(meter, left, right);
    meter.vuMeter->addSample(level);
    if (level > meter.peakLevel->load(std::memory_order_relaxed)) {
        meter.peakLevel->store(level, std::memory_order_relaxed);
    }
}

// The metering steps of n frames (n <= meterBatchFrames), taps interleaved left, right: the VU meter
// takes the n levels in one call, then the peak rises to the highest of them if that is strictly
// above it (a NaN never wins a comparison, so it never raises the peak). The same as n meterStep
// calls made back to back, with no redraw of the LED between them.
inline void meterSteps(MeterFeed& meter, const double* taps, std::int32_t n) {
    if (n <= 0) return;
    double levels[meterBatchFrames];
    double highest = -HUGE_VAL;
    for (std::int32_t i = 0; i < n; ++i) {
        const double level = meterLevel(meter, taps[2 * i], taps[2 * i + 1]);
        levels[i] = level;
        if (level > highest) highest = level;
    }
    meter.vuMeter->addSamples(levels, n);
    if (highest > meter.peakLevel->load(std::memory_order_relaxed)) {
        meter.peakLevel->store(highest, std::memory_order_relaxed);
    }
}

}  // namespace ferrox
