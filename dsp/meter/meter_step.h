// The metering step that ends every frame while the editor's controls exist.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>

#include "dsp/meter/meter_feed.h"

namespace ferrox {

// Which pair of a frame's values the meter reads; none when no metering step runs in the block.
enum class MeterTaps { none, input, output };

// Most frames whose metering steps meterSteps makes in one go.
constexpr std::int32_t meterBatchFrames = 32;

inline double meterLevel(const MeterFeed& meter, double left, double right) {
    return meter.monoMetering.load(std::memory_order_relaxed) ? std::fabs(left)
                                                              : (std::fabs(right) + std::fabs(left)) * 0.5;
}

// The meterLevel of each of n frames, taps interleaved left, right; returns the highest of them,
// leaving NaNs out (-infinity when there is none). Partial maxima over even and odd frames keep the
// comparisons from forming one long chain; the highest of a set does not depend on their order.
inline double meterLevels(const MeterFeed& meter, const double* taps, std::int32_t n, double* levels) {
    double highestEven = -HUGE_VAL, highestOdd = -HUGE_VAL;
    std::int32_t i = 0;
    for (; i + 1 < n; i += 2) {
        const double even = meterLevel(meter, taps[2 * i], taps[2 * i + 1]);
        const double odd = meterLevel(meter, taps[2 * i + 2], taps[2 * i + 3]);
        levels[i] = even;
        levels[i + 1] = odd;
        if (even > highestEven) highestEven = even;
        if (odd > highestOdd) highestOdd = odd;
    }
    if (i < n) {
        const double last = meterLevel(meter, taps[2 * i], taps[2 * i + 1]);
        levels[i] = last;
        if (last > highestEven) highestEven = last;
    }
    return highestOdd > highestEven ? highestOdd : highestEven;
}

// The peak after a run of levels whose highest is `highest`: raised only by a strictly greater level,
// so a NaN never raises it.
inline void raisePeak(MeterFeed& meter, double highest) {
    if (highest > meter.peakLevel->load(std::memory_order_relaxed)) {
        meter.peakLevel->store(highest, std::memory_order_relaxed);
    }
}

// The metering steps of n frames (n <= meterBatchFrames), taps interleaved left, right; `meter` has
// its targets (the caller checked controlsReady and the pointers for the block). The VU meter takes
// the n levels in one call, then the peak rises to the highest of them: the same as n steps made
// back to back, with no redraw of the LED between them.
inline void meterSteps(MeterFeed& meter, const double* taps, std::int32_t n) {
    if (n <= 0) return;
    double levels[meterBatchFrames];
    const double highest = meterLevels(meter, taps, n, levels);
    meter.vuMeter->addSamples(levels, n);
    raisePeak(meter, highest);
}

}  // namespace ferrox
