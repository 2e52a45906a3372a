#include "dsp/lane_chain.h"

#include "dsp/section_lanes.h"

#if defined(FERROX_HAS_SECTION_LANES)

#include <emmintrin.h>

#include <type_traits>

#include "dsp/erf.h"
#include "dsp/hiss_generator.h"

namespace ferrox {

namespace {

using namespace lanes;

// Frames per run: the record side of a run fills a buffer of 2 * runFrames doubles on the stack.
constexpr std::int32_t runFrames = 32;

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

// A run's meter levels, oldest first, after two slots for the two levels before them; the highest
// of them (NaNs left out); and, when the processor steps a lent VU filter, the filter's feed-forward
// sums (b0 x + b1 x1) + b2 x2 for them, the part of its step that does not wait on its outputs.
struct alignas(16) MeterRun {
    double history[2 + runFrames];
    double feedForward[runFrames];
    double highest = -HUGE_VAL;
    std::int32_t frames = 0;

    double* levels() { return history + 2; }
};

// The levels of a run's n frames, two frames to a register (lane 0 the earlier); load(i, lefts,
// rights) loads frames i and i + 1, loadLast(i, lefts, rights) frame i into lane 0. `previous` holds
// the two levels before the run and afterwards its last two. MAXPD keeps its second operand when
// either is NaN or the two are equal, which is `if (level > highest) highest = level` lane by lane;
// levels are never negative, so the highest of all does not depend on the order of comparison, and
// two partial maxima keep the comparisons from forming one chain.
template <bool withVu, typename Load, typename LoadLast>
void levelRun(const MeterFeed& meter, const VuBallistics* vu, __m128d& previous, MeterRun& run, std::int32_t n,
              Load load, LoadLast loadLast) {
    const bool mono = meter.monoMetering.load(std::memory_order_relaxed);
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
    const __m128d half = _mm_set1_pd(0.5);
    const auto level = [&](__m128d lefts, __m128d rights) {
        const __m128d l = _mm_and_pd(lefts, magnitude);
        return mono ? l : mul(add(_mm_and_pd(rights, magnitude), l), half);
    };
    [[maybe_unused]] __m128d b0, b1, b2;
    if constexpr (withVu) {
        b0 = _mm_set1_pd(vu->b0);
        b1 = _mm_set1_pd(vu->b1);
        b2 = _mm_set1_pd(vu->b2);
    }
    double* levels = run.levels();
    __m128d prev = previous;
    _mm_store_pd(run.history, prev);
    // The feed-forward sums of the frames in v, whose two levels before are in prev.
    const auto feedForward = [&](__m128d v) {
        const __m128d x1 = _mm_shuffle_pd(prev, v, 1);  // prev's lane 1, v's lane 0
        return add(add(mul(b0, v), mul(b1, x1)), mul(b2, prev));
    };
    __m128d highestA = _mm_set1_pd(run.highest), highestB = highestA;
    const auto two = [&](std::int32_t i, __m128d& highest) {
        __m128d l, r;
        load(i, l, r);
        const __m128d v = level(l, r);
        _mm_store_pd(levels + i, v);
        highest = _mm_max_pd(v, highest);
        if constexpr (withVu) _mm_store_pd(run.feedForward + i, feedForward(v));
        prev = v;
    };
    std::int32_t i = 0;
    for (; i + 3 < n; i += 4) {
        two(i, highestA);
        two(i + 2, highestB);
    }
    if (i + 1 < n) {
        two(i, highestA);
        i += 2;
    }
    if (i < n) {
        __m128d l, r;
        loadLast(i, l, r);
        const __m128d v = _mm_unpacklo_pd(level(l, r), _mm_setzero_pd());
        _mm_store_sd(levels + i, v);
        highestB = _mm_max_pd(_mm_unpacklo_pd(v, v), highestB);
        if constexpr (withVu) _mm_store_sd(run.feedForward + i, feedForward(v));
        prev = _mm_shuffle_pd(prev, v, 1);
    }
    previous = prev;
    const __m128d highest = _mm_max_pd(highestA, highestB);
    const double lane0 = left(highest), lane1 = right(highest);
    run.highest = lane0 > lane1 ? lane0 : lane1;
    run.frames = n;
}

inline __m128d loadTwo(const double* p) { return _mm_loadu_pd(p); }
inline __m128d loadTwo(const float* p) {
    // MOVQ, which takes any alignment: two floats are only 4-byte aligned.
    return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}
inline __m128d loadOne(const double* p) { return _mm_load_sd(p); }
inline __m128d loadOne(const float* p) { return _mm_cvtps_pd(_mm_load_ss(p)); }

// Levels of the n frames whose channels are l and r.
template <bool withVu, typename Sample>
void channelLevels(const MeterFeed& meter, const VuBallistics* vu, __m128d& previous, const Sample* l,
                   const Sample* r, std::int32_t n, MeterRun& run) {
    levelRun<withVu>(
        meter, vu, previous, run, n,
        [l, r](std::int32_t i, __m128d& lefts, __m128d& rights) {
            lefts = loadTwo(l + i);
            rights = loadTwo(r + i);
        },
        [l, r](std::int32_t i, __m128d& lefts, __m128d& rights) {
            lefts = loadOne(l + i);
            rights = loadOne(r + i);
        });
}

// Levels of the n frames in `frames` (left/right interleaved).
template <bool withVu>
void pairLevels(const MeterFeed& meter, const VuBallistics* vu, __m128d& previous, const double* frames,
                std::int32_t n, MeterRun& run) {
    levelRun<withVu>(
        meter, vu, previous, run, n,
        [frames](std::int32_t i, __m128d& lefts, __m128d& rights) {
            const __m128d a = _mm_load_pd(frames + 2 * i), b = _mm_load_pd(frames + 2 * i + 2);
            lefts = _mm_unpacklo_pd(a, b);
            rights = _mm_unpackhi_pd(a, b);
        },
        [frames](std::int32_t i, __m128d& lefts, __m128d& rights) {
            lefts = _mm_load_pd(frames + 2 * i);
            rights = _mm_unpackhi_pd(lefts, lefts);
        });
}

// The feedback half of the VU filter's steps, y = (ff - a1 y1) - a2 y2, for the feed-forward sums of
// a run.
class VuFeedback {
public:
    explicit VuFeedback(VuBallistics& vu) : vu_(vu), a1_(vu.a1), a2_(vu.a2), y1_(vu.y1), y2_(vu.y2), y3_(vu.y3) {}
    ~VuFeedback() {
        vu_.y1 = y1_;
        vu_.y2 = y2_;
        vu_.y3 = y3_;
    }
    VuFeedback(const VuFeedback&) = delete;
    VuFeedback& operator=(const VuFeedback&) = delete;

    void step(double feedForward) {
        const double y = feedForward - a1_ * y1_ - a2_ * y2_;
        y3_ = y2_;
        y2_ = y1_;
        y1_ = y;
    }

private:
    VuBallistics& vu_;
    const double a1_, a2_;
    double y1_, y2_, y3_;
};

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
template <MeterTaps taps, bool hissOn, bool withVu, typename Sample>
void runRuns(ChannelSections& sections, std::uint32_t& hiss, const BlockGains& gains, Sample* const* inputs,
             Sample* const* outputs, std::int32_t frames, MeterFeed* meter, VuBallistics* vu) {
    constexpr bool metering = taps != MeterTaps::none;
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
        if constexpr (taps == MeterTaps::input) channelLevels<withVu>(*meter, vu, previousLevels, inL, inR, n, current);
        if constexpr (hissOn) hissSide(hiss, gains, hissRun, n);
        recordSide<hissOn>(recordLow, recordHigh, gains, inL, inR, n, hissRun, run);
        erfArray(run, run, 2 * n);
        headBumpSide<withVu>(bumpHighPass, bumpPeak, run, n, vu, *pending);
        if constexpr (metering) meterRun(*meter, vu, *pending, highest);
        // The output values metered are the doubles before any conversion to the host's samples: for
        // 32-bit outputs they are kept in run.
        constexpr bool keep = taps == MeterTaps::output && !std::is_same_v<Sample, double>;
        reproduceSide<keep>(reproduceLow, reproduceHigh, gains, run, outputs[0] + start, outputs[1] + start, n);
        if constexpr (keep) pairLevels<withVu>(*meter, vu, previousLevels, run, n, current);
        if constexpr (taps == MeterTaps::output && !keep) {
            channelLevels<withVu>(*meter, vu, previousLevels, outputs[0] + start, outputs[1] + start, n, current);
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
void runWithMeter(ChannelSections& sections, std::uint32_t& hiss, const BlockGains& gains, Sample* const* inputs,
                  Sample* const* outputs, std::int32_t frames, MeterFeed* meter) {
    if constexpr (taps != MeterTaps::none) {
        if (VuBallistics* vu = meter->vuMeter->beginBallistics()) {
            runRuns<taps, hissOn, true>(sections, hiss, gains, inputs, outputs, frames, meter, vu);
            meter->vuMeter->endBallistics();
            return;
        }
    }
    runRuns<taps, hissOn, false>(sections, hiss, gains, inputs, outputs, frames, meter, nullptr);
}

}  // namespace

template <MeterTaps taps, typename Sample>
void runLaneChain(ChannelSections& sections, std::uint32_t& hiss, const BlockGains& gains, Sample* const* inputs,
                  Sample* const* outputs, std::int32_t frames, MeterFeed* meter) {
    if (gains.hissOn) {
        runWithMeter<taps, true>(sections, hiss, gains, inputs, outputs, frames, meter);
    } else {
        runWithMeter<taps, false>(sections, hiss, gains, inputs, outputs, frames, meter);
    }
}

}  // namespace ferrox

#else

#include "dsp/scalar_chain.h"

namespace ferrox {

template <MeterTaps taps, typename Sample>
void runLaneChain(ChannelSections& sections, std::uint32_t& hiss, const BlockGains& gains, Sample* const* inputs,
                  Sample* const* outputs, std::int32_t frames, MeterFeed* meter) {
    runScalarChain<taps>(sections, hiss, gains, inputs, outputs, frames, meter);
}

}  // namespace ferrox

#endif

namespace ferrox {

#define FERROX_LANE_CHAIN(taps, Sample)                                                                          \
    template void runLaneChain<taps, Sample>(ChannelSections&, std::uint32_t&, const BlockGains&, Sample* const*, \
                                             Sample* const*, std::int32_t, MeterFeed*);
FERROX_LANE_CHAIN(MeterTaps::none, float)
FERROX_LANE_CHAIN(MeterTaps::input, float)
FERROX_LANE_CHAIN(MeterTaps::output, float)
FERROX_LANE_CHAIN(MeterTaps::none, double)
FERROX_LANE_CHAIN(MeterTaps::input, double)
FERROX_LANE_CHAIN(MeterTaps::output, double)
#undef FERROX_LANE_CHAIN

}  // namespace ferrox
