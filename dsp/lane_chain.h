// The chain with both channels in SSE2 lanes (lane 0 left, lane 1 right), the saturation over short
// runs of frames: the record side of a run goes into a small buffer, erfArray saturates the whole
// buffer, then the head bump and the reproduce side finish each frame. Every lane computes its
// channel's scalar operations in the same order, so the output equals runScalarChain's to the bit.
// The meter sees the same levels in the same order within the same call as from runScalarChain: a
// run's levels are taken after its outputs are written, and a lent VU filter is stepped through them
// during the next run's head bump (the last run's at the end of the block). Without SSE2 this is
// runScalarChain.
#pragma once

#include <cstdint>

#include "dsp/block_gains.h"
#include "dsp/channel_sections.h"
#include "dsp/meter_feed.h"
#include "dsp/meter_step.h"

namespace ferrox {

// Which instruction sets the chain may use: SSE2 only, or also the wider ones this CPU has (AVX for
// the saturation and the metering of a lent VU filter, in builds that carry those paths). Both give
// the same bits.
enum class LaneWidth { sse2, widest };

// Same contract as runScalarChain.
template <MeterTaps taps, typename Sample>
void runLaneChain(ChannelSections& sections, std::uint32_t& hiss, const BlockGains& gains,
                  Sample* const* inputs, Sample* const* outputs, std::int32_t frames, MeterFeed* meter,
                  LaneWidth width);

}  // namespace ferrox
