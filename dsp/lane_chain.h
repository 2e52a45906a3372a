// The chain with both channels in SSE2 lanes (lane 0 left, lane 1 right), the saturation over short
// runs of frames: the record side of a run goes into a small buffer, erfArray saturates the whole
// buffer, then the head bump and the reproduce side finish each frame. Every lane computes its
// channel's scalar operations in the same order, so the output equals runScalarChain's to the bit.
// The metering steps keep their frame order and each comes after its frame's outputs are written, but
// a run's steps are made during the next run's saturation (the last run's at the end of the block),
// so the meter sees the same levels in the same order within the same call. Without SSE2 this is
// runScalarChain.
#pragma once

#include <cstdint>

#include "dsp/block_gains.h"
#include "dsp/channel_sections.h"
#include "dsp/meter_feed.h"
#include "dsp/meter_step.h"

namespace ferrox {

// Same contract as runScalarChain.
template <MeterTaps taps, typename Sample>
void runLaneChain(ChannelSections& sections, std::uint32_t& hiss, const BlockGains& gains, Sample* const* inputs,
                  Sample* const* outputs, std::int32_t frames, MeterFeed* meter);

}  // namespace ferrox
