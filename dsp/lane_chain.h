// The chain with both channels in SSE2 lanes (lane 0 left, lane 1 right), the saturation over short
// runs of frames: the record side of a run goes into a small buffer, erfArray saturates the whole
// buffer, then the reproduce side finishes each frame. Every lane computes its channel's scalar
// operations in the same order, so the output equals runScalarChain's to the bit. Without SSE2 it is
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
