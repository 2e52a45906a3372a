#include "dsp/lane_chain.h"

#include "dsp/lane_meter_run.h"

#if defined(FERROX_HAS_SECTION_LANES)

#include <immintrin.h>

#include <type_traits>

#include "dsp/erf.h"
#include "dsp/erf_paths.h"
#include "dsp/hiss_generator.h"

namespace ferrox {

namespace {

using namespace lanes;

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

// How a block meters: not at all (or by addSamples for a meter that lends no filter), or by stepping
// the VU filter the meter lends, in SSE2 lanes or, where the CPU has AVX, four lanes.
enum class LentVu { none, sse2, avx };

// The levels of a run's n frames, with the feed-forward sums of a lent VU filter.
template <LentVu vuPath, typename Taps>
void meterLevels(const MeterFeed& meter, const VuBallistics* vu, __m128d& previous, const Taps& taps,
                 std::int32_t n, MeterRun& run) {
#if defined(FERROX_LANE_AVX)
    if constexpr (vuPath == LentVu::avx) {
        levelRunAvx(meter, *vu, previous, run, n, taps);
        return;
    }
#endif
    levelRun<vuPath != LentVu::none>(meter, vu, previous, run, 0, n, taps);
}

// Input gain, record shelves and hiss for n frames into run (left/right interleaved).
template <bool hissOn, typename Sample>
void recordSide(ShelfLanes& recordLow, ShelfLanes& recordHigh, const BlockGains& gains, const Sample* inL,
                const Sample* inR, std::int32_t n, const double* hissRun, double* run) {
    const __m128d inputGain = _mm_set1_pd(gains.input);
    ShelfLanes low = recordLow;
    ShelfLanes high = recordHigh;
    for (std::int32_t i = 0; i < n; ++i) {
        __m128d x = mul(loadFrame(inL + i, inR + i), inputGain);
        x = low.lowShelf(x);
        x = high.highShelf(x);
        if constexpr (hissOn) x = add(x, _mm_load_pd(hissRun + 2 * i));
        _mm_store_pd(run + 2 * i, x);
    }
    recordLow = low;
    recordHigh = high;
}

// Head-bump high-pass and peak of the n saturated frames in run, in place; with a lent VU filter
// (withVu) also the feedback of the filter's steps for the `pending` run. The peak section's
// feedback is a chain as long as the VU filter's, so the two chains run side by side; in a loop of
// its own, or beside the shelves' shorter chains, the VU filter's would set the pace.
template <bool withVu>
inline void headBumpSide(HighPassLanes& bumpHighPass, PeakLanes& bumpPeak, double* run, std::int32_t n,
                         [[maybe_unused]] VuBallistics* vu, [[maybe_unused]] const MeterRun& pending) {
    HighPassLanes highPass = bumpHighPass;
    PeakLanes peak = bumpPeak;
    std::int32_t i = 0;
    if constexpr (withVu) {
        VuFeedback feedback(*vu);
        const std::int32_t both = n < pending.frames ? n : pending.frames;
        for (; i < both; ++i) {
            _mm_store_pd(run + 2 * i, peak.process(highPass.process(_mm_load_pd(run + 2 * i))));
            feedback.step(pending.feedForward[i]);
        }
        for (std::int32_t j = i; j < pending.frames; ++j) feedback.step(pending.feedForward[j]);
    }
    for (; i < n; ++i) _mm_store_pd(run + 2 * i, peak.process(highPass.process(_mm_load_pd(run + 2 * i))));
    bumpHighPass = highPass;
    bumpPeak = peak;
}

#if defined(FERROX_LANE_AVX)

// The peak section's lanes with the lent VU filter in lane 2; lane 3 idles with zero coefficients.
FERROX_AVX_FUNCTION inline __m256d withVuLane(__m128d peak, double vu) {
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(peak), _mm_set_sd(vu), 1);
}
FERROX_AVX_FUNCTION inline double vuLane(__m256d v) { return _mm_cvtsd_f64(_mm256_extractf128_pd(v, 1)); }

// The peak section's feedback and the VU filter's as one four-lane step: each lane forms
// (sums - a1 y1) - a2 y2 as its scalar step does. The VU filter's sums come in lane 2, with the next
// one in lane 3, where it does no harm.
struct PeakVuLanes {
    __m256d a1, a2, y1, y2;

    FERROX_AVX_FUNCTION __m128d step(HighPassLanes& highPass, PeakLanes& peak, const double* frame,
                                     const double* vuSums) {
        const __m128d sums = peak.feedForward(highPass.process(_mm_load_pd(frame)));
        const __m256d four = _mm256_insertf128_pd(_mm256_castpd128_pd256(sums), _mm_loadu_pd(vuSums), 1);
        const __m256d y = _mm256_sub_pd(_mm256_sub_pd(four, _mm256_mul_pd(a1, y1)), _mm256_mul_pd(a2, y2));
        y2 = y1;
        y1 = y;
        return _mm256_castpd256_pd128(y);
    }
};

// headBumpSide<true> with the VU filter's feedback in the peak section's steps, which then cost no
// more operations than without it.
FERROX_AVX_FUNCTION void headBumpSideAvx(HighPassLanes& bumpHighPass, PeakLanes& bumpPeak, double* run,
                                         std::int32_t n, VuBallistics& vu, const MeterRun& pending) {
    HighPassLanes highPass = bumpHighPass;
    PeakLanes peak = bumpPeak;
    const std::int32_t both = n < pending.frames ? n : pending.frames;
    std::int32_t i = 0;
    if (both > 0) {
        PeakVuLanes lanes{withVuLane(peak.a1, vu.a1), withVuLane(peak.a2, vu.a2), withVuLane(peak.y1, vu.y1),
                          withVuLane(peak.y2, vu.y2)};
        for (; i < both - 1; ++i) {
            _mm_store_pd(run + 2 * i, lanes.step(highPass, peak, run + 2 * i, pending.feedForward + i));
        }
        vu.y3 = vuLane(lanes.y2);  // the output before the last two, which the last step leaves in y2 and y1
        _mm_store_pd(run + 2 * i, lanes.step(highPass, peak, run + 2 * i, pending.feedForward + i));
        ++i;
        peak.y1 = _mm256_castpd256_pd128(lanes.y1);
        peak.y2 = _mm256_castpd256_pd128(lanes.y2);
        vu.y1 = vuLane(lanes.y1);
        vu.y2 = vuLane(lanes.y2);
    }
    {
        VuFeedback feedback(vu);
        for (std::int32_t j = i; j < pending.frames; ++j) feedback.step(pending.feedForward[j]);
    }
    for (; i < n; ++i) _mm_store_pd(run + 2 * i, peak.process(highPass.process(_mm_load_pd(run + 2 * i))));
    bumpHighPass = highPass;
    bumpPeak = peak;
}

#endif

// Reproduce shelves and output gain of the n frames in run; writes the outputs, and when `keep` the
// output values back into run for the meter.
template <bool keep, typename Sample>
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
        if constexpr (keep) _mm_store_pd(run + 2 * i, y);
    }
    reproduceLow = low;
    reproduceHigh = high;
}

// The metering of a run whose levels are in `run`: its steps of the VU meter, unless a lent filter
// made them already, and the block's highest level raised to the run's. Emptied for the next run.
inline void meterRun(MeterFeed& meter, VuBallistics* vu, MeterRun& run, double& highest) {
    if (vu == nullptr) meter.vuMeter->addSamples(run.levels(), run.frames);
    if (run.highest > highest) highest = run.highest;
    run.highest = -HUGE_VAL;
    run.frames = 0;
}

// The chain over runs of runFrames frames. When metering, a run's levels are metered during the
// next run (the VU filter's feedback in its head-bump loop when the meter lends its filter, else
// through addSamples after it), and the last run's at the end.
template <MeterTaps taps, bool hissOn, LentVu vuPath, typename Sample>
void runRuns(ChannelSections& sections, std::uint32_t& hiss, const BlockGains& gains, Sample* const* inputs,
             Sample* const* outputs, std::int32_t frames, MeterFeed* meter, VuBallistics* vu,
             Saturation saturate) {
    constexpr bool metering = taps != MeterTaps::none;
    constexpr bool withVu = vuPath != LentVu::none;
    ShelfLanes recordLow(sections.recordLow);
    ShelfLanes recordHigh(sections.recordHigh);
    HighPassLanes bumpHighPass(sections.bumpHighPass);
    PeakLanes bumpPeak(sections.bumpPeak);
    ShelfLanes reproduceLow(sections.reproduceLow);
    ShelfLanes reproduceHigh(sections.reproduceHigh);
    alignas(16) double run[2 * runFrames];
    alignas(16) double hissRun[hissOn ? 2 * runFrames : 2];
    // This run's meter levels, and the previous run's, whose metering is still to come.
    MeterRun meterRuns[metering ? 2 : 1];
    MeterRun* pending = &meterRuns[metering ? 1 : 0];
    [[maybe_unused]] double highest = -HUGE_VAL;  // the block's, for the peak at its end
    // The two levels before the next run's: the VU filter's input history.
    [[maybe_unused]] __m128d previousLevels = withVu ? pair(vu->x2, vu->x1) : _mm_setzero_pd();

    // All of a run's inputs are read before any of its outputs is written; an output buffer that is
    // an input buffer is therefore read before it is overwritten, frame by frame as in the scalar chain.
    for (std::int32_t start = 0, k = 0; start < frames; start += runFrames, k ^= metering ? 1 : 0) {
        const std::int32_t n = frames - start < runFrames ? frames - start : runFrames;
        MeterRun& current = meterRuns[k];
        const Sample* inL = inputs[0] + start;
        const Sample* inR = inputs[1] + start;
        if constexpr (taps == MeterTaps::input) {
            meterLevels<vuPath>(*meter, vu, previousLevels, PlanarTaps<Sample>{inL, inR}, n, current);
        }
        if constexpr (hissOn) hissSide(hiss, gains, hissRun, n);
        recordSide<hissOn>(recordLow, recordHigh, gains, inL, inR, n, hissRun, run);
        saturate(run, run, 2 * n);
#if defined(FERROX_LANE_AVX)
        if constexpr (vuPath == LentVu::avx) {
            headBumpSideAvx(bumpHighPass, bumpPeak, run, n, *vu, *pending);
        } else
#endif
        {
            headBumpSide<withVu>(bumpHighPass, bumpPeak, run, n, vu, *pending);
        }
        if constexpr (metering) meterRun(*meter, vu, *pending, highest);
        // The output values metered are the doubles before any conversion to the host's samples: for
        // 32-bit outputs they are kept in run.
        constexpr bool keep = taps == MeterTaps::output && !std::is_same_v<Sample, double>;
        reproduceSide<keep>(reproduceLow, reproduceHigh, gains, run, outputs[0] + start, outputs[1] + start,
                            n);
        if constexpr (keep) meterLevels<vuPath>(*meter, vu, previousLevels, InterleavedTaps{run}, n, current);
        if constexpr (taps == MeterTaps::output && !keep) {
            const PlanarTaps<Sample> written{outputs[0] + start, outputs[1] + start};
            meterLevels<vuPath>(*meter, vu, previousLevels, written, n, current);
        }
        pending = &current;
    }
    if constexpr (metering) {
        if constexpr (withVu) {
            {
                VuFeedback feedback(*vu);
                for (std::int32_t i = 0; i < pending->frames; ++i) feedback.step(pending->feedForward[i]);
            }
            const double* x = pending->history + pending->frames;  // x[1] is the block's last level
            vu->x3 = x[-1];
            vu->x2 = x[0];
            vu->x1 = x[1];
        }
        meterRun(*meter, vu, *pending, highest);
        raisePeak(*meter, highest);
    }

    recordLow.storeState(sections.recordLow);
    recordHigh.storeState(sections.recordHigh);
    bumpHighPass.storeState(sections.bumpHighPass);
    bumpPeak.storeState(sections.bumpPeak);
    reproduceLow.storeState(sections.reproduceLow);
    reproduceHigh.storeState(sections.reproduceHigh);
}

// With a meter that lends its ballistics filter, the chain steps it; otherwise the meter gets levels.
template <MeterTaps taps, bool hissOn, typename Sample>
void runWithMeter(ChannelSections& sections, std::uint32_t& hiss, const BlockGains& gains,
                  Sample* const* inputs, Sample* const* outputs, std::int32_t frames, MeterFeed* meter,
                  LaneWidth width) {
    const Saturation saturate = width == LaneWidth::widest ? erfArray : erf_detail::erfArrayBaseline;
    if constexpr (taps != MeterTaps::none) {
        if (VuBallistics* vu = meter->vuMeter->beginBallistics()) {
#if defined(FERROX_LANE_AVX)
            // __builtin_cpu_supports only tests a word that libgcc fills in at start-up
            if (width == LaneWidth::widest && __builtin_cpu_supports("avx")) {
                runRuns<taps, hissOn, LentVu::avx>(sections, hiss, gains, inputs, outputs, frames, meter, vu,
                                                   saturate);
            } else
#endif
            {
                runRuns<taps, hissOn, LentVu::sse2>(sections, hiss, gains, inputs, outputs, frames, meter, vu,
                                                    saturate);
            }
            meter->vuMeter->endBallistics();
            return;
        }
    }
    runRuns<taps, hissOn, LentVu::none>(sections, hiss, gains, inputs, outputs, frames, meter, nullptr,
                                        saturate);
}

}  // namespace

template <MeterTaps taps, typename Sample>
void runLaneChain(ChannelSections& sections, std::uint32_t& hiss, const BlockGains& gains,
                  Sample* const* inputs, Sample* const* outputs, std::int32_t frames, MeterFeed* meter,
                  LaneWidth width) {
    if (gains.hissOn) {
        runWithMeter<taps, true>(sections, hiss, gains, inputs, outputs, frames, meter, width);
    } else {
        runWithMeter<taps, false>(sections, hiss, gains, inputs, outputs, frames, meter, width);
    }
}

}  // namespace ferrox

#else

#include "dsp/scalar_chain.h"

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
