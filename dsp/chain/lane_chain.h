// The chain with both channels in SSE2 lanes (lane 0 left, lane 1 right), the saturation over short
// runs of frames: the record side of a run goes into a small buffer, erfArray saturates the whole
// buffer, then the head bump and the reproduce side finish each frame. Every lane computes its
// channel's scalar operations in the same order, so the output equals runScalarChain's to the bit.
// The meter gets the same levels in the same batches as from runScalarChain: a run is one batch,
// metered after its outputs are written. Without SSE2 this is runScalarChain.
#pragma once

#include <cstdint>

#include "dsp/chain/block_gains.h"
#include "dsp/chain/channel_sections.h"
#include "dsp/meter/meter_step.h"

namespace ferrox {

// Which instruction sets the chain may use: SSE2 only, or also the wider ones this CPU has (AVX2 for
// the saturation, in builds that carry that path). Both give the same bits.
enum class LaneWidth { sse2, widest };

// Same contract as runScalarChain.
template <MeterTaps taps, typename Sample>
void runLaneChain(ChannelSections& sections, std::uint32_t& hiss, const BlockGains& gains,
                  Sample* const* inputs, Sample* const* outputs, std::int32_t frames, MeterFeed* meter,
                  LaneWidth width);

}  // namespace ferrox
