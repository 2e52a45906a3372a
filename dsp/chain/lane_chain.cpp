#include "dsp/chain/lane_chain.h"

#include "dsp/chain/section_lanes.h"

#if defined(FERROX_HAS_SECTION_LANES)

#include <emmintrin.h>

#include "dsp/chain/hiss_generator.h"
#include "dsp/math/erf.h"
#include "dsp/math/erf_paths.h"

namespace ferrox {

namespace {

using namespace lanes;

// Frames per run: each stage of a run works through buffers of 2 * runFrames doubles on the stack.
constexpr std::int32_t runFrames = chainRunFrames;

// Two steps of the hiss sequence in one, so that the frame's two draws come from the state at once.
constexpr std::uint32_t hissMultiplier2 = hissMultiplier * hissMultiplier;
constexpr std::uint32_t hissIncrement2 = hissIncrement * hissMultiplier + hissIncrement;

// The frame's two draws of drawHiss(), widened: the left from one step on, the right from two steps on.
inline __m128d hissPair(std::uint32_t& state) {
    const std::uint32_t first = state * hissMultiplier + hissIncrement;
    const std::uint32_t second = state * hissMultiplier2 + hissIncrement2;
    state = second;
    const __m128i steps = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(first)),
                                             _mm_cvtsi32_si128(static_cast<int>(second)));
    const __m128i bits = _mm_or_si128(_mm_srli_epi32(steps, 9), _mm_set1_epi32(0x40000000));
    const __m128 draws = _mm_mul_ps(_mm_sub_ps(_mm_castsi128_ps(bits), _mm_set1_ps(3.0f)), _mm_set1_ps(0.5f));
    return _mm_cvtps_pd(draws);
}

inline __m128d loadFrame(const double* l, const double* r) { return _mm_loadh_pd(_mm_load_sd(l), r); }
inline __m128d loadFrame(const float* l, const float* r) {
    return _mm_cvtps_pd(_mm_unpacklo_ps(_mm_load_ss(l), _mm_load_ss(r)));
}

inline void storeFrame(double* l, double* r, __m128d v) {
    _mm_store_sd(l, v);
    _mm_storeh_pd(r, v);
}
inline void storeFrame(float* l, float* r, __m128d v) {
    const __m128 f = _mm_cvtpd_ps(v);  // rounds each lane as a scalar conversion does
    _mm_store_ss(l, f);
    _mm_store_ss(r, _mm_shuffle_ps(f, f, 1));
}

// Each stage below runs over a whole run with its sections copied into locals (stores into the run
// buffers may alias the callers' copies, which would otherwise keep every state in memory). Short
// stages keep few frames' worth of dependent operations waiting, so the out-of-order core overlaps
// successive frames; in one loop over the whole chain it mostly waits on each frame's long chain.

// The run's hiss, draw times amplitude, for n frames.
inline void hissSide(std::uint32_t& hissState, const BlockGains& gains, double* hissRun, std::int32_t n) {
    const __m128d hissAmplitude = _mm_set1_pd(gains.hissAmplitude);
    std::uint32_t hiss = hissState;
    for (std::int32_t i = 0; i < n; ++i) _mm_store_pd(hissRun + 2 * i, mul(hissPair(hiss), hissAmplitude));
    hissState = hiss;
}

// The saturation of a run: erfArray, or its SSE2 path alone.
using Saturation = void (*)(const double*, double*, int);

// Input gain, record shelves and hiss for n frames into run (left/right interleaved); with keepInput
// also the input values, widened, into inputTaps for the meter.
template <bool hissOn, bool keepInput, typename Sample>
void recordSide(ShelfLanes& recordLow, ShelfLanes& recordHigh, const BlockGains& gains, const Sample* inL,
                const Sample* inR, std::int32_t n, const double* hissRun, double* run,
                [[maybe_unused]] double* inputTaps) {
    const __m128d inputGain = _mm_set1_pd(gains.input);
    ShelfLanes low = recordLow;
    ShelfLanes high = recordHigh;
    for (std::int32_t i = 0; i < n; ++i) {
        const __m128d in = loadFrame(inL + i, inR + i);
        if constexpr (keepInput) _mm_store_pd(inputTaps + 2 * i, in);
        __m128d x = mul(in, inputGain);
        x = low.lowShelf(x);
        x = high.highShelf(x);
        if constexpr (hissOn) x = add(x, _mm_load_pd(hissRun + 2 * i));
        _mm_store_pd(run + 2 * i, x);
    }
    recordLow = low;
    recordHigh = high;
}

// Head-bump high-pass and peak of the n saturated frames in run, in place.
inline void headBumpSide(HighPassLanes& bumpHighPass, PeakLanes& bumpPeak, double* run, std::int32_t n) {
    HighPassLanes highPass = bumpHighPass;
    PeakLanes peak = bumpPeak;
    for (std::int32_t i = 0; i < n; ++i) {
        _mm_store_pd(run + 2 * i, peak.process(highPass.process(_mm_load_pd(run + 2 * i))));
    }
    bumpHighPass = highPass;
    bumpPeak = peak;
}

// Reproduce shelves and output gain of the n frames in run; writes the outputs, and with keepOutput
// the output values, before any rounding to the host's samples, back into run for the meter.
template <bool keepOutput, typename Sample>
void reproduceSide(ShelfLanes& reproduceLow, ShelfLanes& reproduceHigh, const BlockGains& gains, double* run,
                   Sample* outL, Sample* outR, std::int32_t n) {
    const __m128d outputGain = _mm_set1_pd(gains.output);
    ShelfLanes low = reproduceLow;
    ShelfLanes high = reproduceHigh;
    for (std::int32_t i = 0; i < n; ++i) {
        __m128d y = _mm_load_pd(run + 2 * i);
        y = low.lowShelf(y);
        y = high.highShelf(y);
        y = mul(y, outputGain);
        storeFrame(outL + i, outR + i, y);
        if constexpr (keepOutput) _mm_store_pd(run + 2 * i, y);
    }
    reproduceLow = low;
    reproduceHigh = high;
}

// The chain over runs of runFrames frames, each run's metering steps after its outputs are written,
// in batches of the scalar chain's size; each run ends by clearing non-finite memories.
template <MeterTaps taps, bool hissOn, typename Sample>
void runChainInRuns(ChannelSections& sections, std::uint32_t& hiss, const BlockGains& gains,
                    Sample* const* inputs, Sample* const* outputs, std::int32_t frames, MeterFeed* meter,
                    Saturation saturate) {
    static_assert(runFrames == meterBatchFrames, "a run's metering is one batch");
    constexpr bool meterInput = taps == MeterTaps::input;
    constexpr bool meterOutput = taps == MeterTaps::output;
    ShelfLanes recordLow(sections.recordLow);
    ShelfLanes recordHigh(sections.recordHigh);
    HighPassLanes bumpHighPass(sections.bumpHighPass);
    PeakLanes bumpPeak(sections.bumpPeak);
    ShelfLanes reproduceLow(sections.reproduceLow);
    ShelfLanes reproduceHigh(sections.reproduceHigh);
    alignas(16) double run[2 * runFrames];
    alignas(16) double hissRun[hissOn ? 2 * runFrames : 2];
    alignas(16) double inputTaps[meterInput ? 2 * runFrames : 2];

    // All of a run's inputs are read before any of its outputs is written; an output buffer that is
    // an input buffer is therefore read before it is overwritten, frame by frame as in the scalar chain.
    for (std::int32_t start = 0; start < frames; start += runFrames) {
        const std::int32_t n = frames - start < runFrames ? frames - start : runFrames;
        if constexpr (hissOn) hissSide(hiss, gains, hissRun, n);
        recordSide<hissOn, meterInput>(recordLow, recordHigh, gains, inputs[0] + start, inputs[1] + start, n,
                                       hissRun, run, inputTaps);
        saturate(run, run, 2 * n);
        headBumpSide(bumpHighPass, bumpPeak, run, n);
        reproduceSide<meterOutput>(reproduceLow, reproduceHigh, gains, run, outputs[0] + start,
                                   outputs[1] + start, n);
        if constexpr (meterInput) meterSteps(*meter, inputTaps, n);
        if constexpr (meterOutput) meterSteps(*meter, run, n);
        for (ShelfLanes* shelf : {&recordLow, &recordHigh, &reproduceLow, &reproduceHigh})
            shelf->clearNonFiniteState();
        bumpHighPass.clearNonFiniteState();
        bumpPeak.clearNonFiniteState();
    }

    recordLow.storeState(sections.recordLow);
    recordHigh.storeState(sections.recordHigh);
    bumpHighPass.storeState(sections.bumpHighPass);
    bumpPeak.storeState(sections.bumpPeak);
    reproduceLow.storeState(sections.reproduceLow);
    reproduceHigh.storeState(sections.reproduceHigh);
}

}  // namespace

template <MeterTaps taps, typename Sample>
void runLaneChain(ChannelSections& sections, std::uint32_t& hiss, const BlockGains& gains,
                  Sample* const* inputs, Sample* const* outputs, std::int32_t frames, MeterFeed* meter,
                  LaneWidth width) {
    const Saturation saturate = width == LaneWidth::widest ? erfArray : erf_detail::erfArrayBaseline;
    if (gains.hissOn) {
        runChainInRuns<taps, true>(sections, hiss, gains, inputs, outputs, frames, meter, saturate);
    } else {
        runChainInRuns<taps, false>(sections, hiss, gains, inputs, outputs, frames, meter, saturate);
    }
}

}  // namespace ferrox

#else

#include "dsp/chain/scalar_chain.h"

namespace ferrox {

template <MeterTaps taps, typename Sample>
void runLaneChain(ChannelSections& sections, std::uint32_t& hiss, const BlockGains& gains,
                  Sample* const* inputs, Sample* const* outputs, std::int32_t frames, MeterFeed* meter,
                  LaneWidth) {
    runScalarChain<taps>(sections, hiss, gains, inputs, outputs, frames, meter);
}

}  // namespace ferrox

#endif

namespace ferrox {

#define FERROX_LANE_CHAIN(taps, Sample)                                                                \
    template void runLaneChain<taps, Sample>(ChannelSections&, std::uint32_t&, const BlockGains&,      \
                                             Sample* const*, Sample* const*, std::int32_t, MeterFeed*, \
                                             LaneWidth);
FERROX_LANE_CHAIN(MeterTaps::none, float)
FERROX_LANE_CHAIN(MeterTaps::input, float)
FERROX_LANE_CHAIN(MeterTaps::output, float)
FERROX_LANE_CHAIN(MeterTaps::none, double)
FERROX_LANE_CHAIN(MeterTaps::input, double)
FERROX_LANE_CHAIN(MeterTaps::output, double)
#undef FERROX_LANE_CHAIN

}  // namespace ferrox
