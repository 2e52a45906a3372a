// The chain one frame and one channel at a time, exactly in the order of its stages. It is the
// reference the lane chain (lane_chain.h) must match to the bit, and the path on CPUs without SSE2.
// The metering steps keep their frame order but are made meterBatchFrames frames at a time (the rest
// at the end of the call), after those frames' outputs are written; every chainRunFrames frames, and
// at the end, non-finite memories are cleared as the lane chain clears them after each run.
#pragma once

#include <cstdint>

#include "dsp/chain/block_gains.h"
#include "dsp/chain/channel_sections.h"
#include "dsp/chain/hiss_generator.h"
#include "dsp/chain/saturation.h"
#include "dsp/meter/meter_step.h"

namespace ferrox {

// Runs `frames` (> 0) frames; `meter` is used only when taps is not none. Each frame's inputs are
// read before its outputs are written, so inputs may be the output buffers.
template <MeterTaps taps, typename Sample>
void runScalarChain(ChannelSections& s, std::uint32_t& hiss, const BlockGains& gains, Sample* const* inputs,
                    Sample* const* outputs, std::int32_t frames, MeterFeed* meter) {
    const Sample* inL = inputs[0];
    const Sample* inR = inputs[1];
    Sample* outL = outputs[0];
    Sample* outR = outputs[1];
    constexpr bool metering = taps != MeterTaps::none;
    [[maybe_unused]] double meterTaps[metering ? 2 * meterBatchFrames : 2];
    [[maybe_unused]] std::int32_t metered = 0;

    for (std::int32_t i = 0; i < frames; ++i) {
        const double tapL = static_cast<double>(inL[i]);
        const double tapR = static_cast<double>(inR[i]);

        double l = tapL * gains.input;
        double r = tapR * gains.input;
        l = s.recordLow[0].processLowShelf(l);
        r = s.recordLow[1].processLowShelf(r);
        l = s.recordHigh[0].processHighShelf(l);
        r = s.recordHigh[1].processHighShelf(r);
        if (gains.hissOn) {
            l += static_cast<double>(drawHiss(hiss)) * gains.hissAmplitude;
            r += static_cast<double>(drawHiss(hiss)) * gains.hissAmplitude;
        }
        l = saturate(l);
        r = saturate(r);
        l = s.bumpHighPass[0].process(l);
        r = s.bumpHighPass[1].process(r);
        l = s.bumpPeak[0].process(l);
        r = s.bumpPeak[1].process(r);
        l = s.reproduceLow[0].processLowShelf(l);
        r = s.reproduceLow[1].processLowShelf(r);
        l = s.reproduceHigh[0].processHighShelf(l);
        r = s.reproduceHigh[1].processHighShelf(r);
        l = l * gains.output;
        r = r * gains.output;

        outL[i] = static_cast<Sample>(l);
        outR[i] = static_cast<Sample>(r);

        if constexpr (metering) {
            meterTaps[2 * metered] = taps == MeterTaps::input ? tapL : l;
            meterTaps[2 * metered + 1] = taps == MeterTaps::input ? tapR : r;
            if (++metered == meterBatchFrames) {
                meterSteps(*meter, meterTaps, metered);
                metered = 0;
            }
        }
        if ((i + 1) % chainRunFrames == 0) clearNonFiniteStates(s);
    }
    if constexpr (metering) meterSteps(*meter, meterTaps, metered);
    if (frames % chainRunFrames != 0) clearNonFiniteStates(s);
}

}  // namespace ferrox
