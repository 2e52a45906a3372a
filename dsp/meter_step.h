// The metering step that ends every frame while the editor's controls exist.
#pragma once

#include <atomic>
#include <cmath>

#include "dsp/meter_feed.h"

namespace ferrox {

// Which pair of a frame's values the meter reads; none when no metering step runs in the block.
enum class MeterTaps { none, input, output };

// `meter` has its targets (the caller checked controlsReady and the pointers for the block).
inline void meterStep(MeterFeed& meter, double left, double right) {
    const double level = meter.monoMetering.load(std::memory_order_relaxed)
                             ? std::fabs(left)
                             : (std::fabs(right) + std::fabs(left)) * 0.5;
    meter.vuMeter->addSample(level);
    if (level > meter.peakLevel->load(std::memory_order_relaxed)) {
        meter.peakLevel->store(level, std::memory_order_relaxed);
    }
}

}  // namespace ferrox
