// One level into a meter, as the processor's metering step hands over a run of one frame.
#pragma once

#include "dsp/meter/meter_feed.h"

namespace ferrox_test {

inline void addLevel(ferrox::VuMeterInput& meter, double level) { meter.addSamples(&level, 1); }

}  // namespace ferrox_test
