// The meter's share of the lane chain (lane_chain.cpp, the only file that includes this): a run's
// meter levels, two frames to an SSE2 register or four to an AVX one, with the lent VU filter's
// feed-forward sums beside them, and the filter's feedback. The AVX functions carry a target
// attribute, so they are compiled for AVX and everything they inline with them, while every other
// function, inline ones included, stays SSE2 code that runs on any x86-64 CPU.
#pragma once

#include "dsp/section_lanes.h"

#if defined(FERROX_HAS_SECTION_LANES)

#include <immintrin.h>

#include <atomic>
#include <cmath>
#include <cstdint>

#include "dsp/meter_feed.h"

#if defined(FERROX_LANE_AVX)
#define FERROX_AVX_FUNCTION __attribute__((target("avx")))
#endif

namespace ferrox::lanes {

// Frames per run: the record side of a run fills a buffer of 2 * runFrames doubles on the stack.
constexpr std::int32_t runFrames = 32;

// A run's meter levels, oldest first, after two slots for the two levels before them; the highest
// of them (NaNs left out); and, when the processor steps a lent VU filter, the filter's feed-forward
// sums (b0 x + b1 x1) + b2 x2 for them, the part of its step that does not wait on its outputs. One
// slot more than a run, so that a 128-bit load of the last sum stays inside.
struct alignas(16) MeterRun {
    double history[2 + runFrames];
    double feedForward[runFrames + 1] = {};
    double highest = -HUGE_VAL;
    std::int32_t frames = 0;

    double* levels() { return history + 2; }
};

// Where a run's metered values are: the host's two channel buffers, or a run buffer of frames with
// left and right interleaved.
template <typename Sample>
struct PlanarTaps {
    const Sample* left;
    const Sample* right;
};
struct InterleavedTaps {
    const double* frames;
};

inline __m128d loadTwo(const double* p) { return _mm_loadu_pd(p); }
inline __m128d loadTwo(const float* p) {
    // MOVQ, which takes any alignment: two floats are only 4-byte aligned.
    return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}
inline __m128d loadOne(const double* p) { return _mm_load_sd(p); }
inline __m128d loadOne(const float* p) { return _mm_cvtps_pd(_mm_load_ss(p)); }

// Frames i and i + 1, lane 0 the earlier; or frame i alone in lane 0.
template <typename Sample>
void loadPair(const PlanarTaps<Sample>& taps, std::int32_t i, __m128d& lefts, __m128d& rights) {
    lefts = loadTwo(taps.left + i);
    rights = loadTwo(taps.right + i);
}
template <typename Sample>
void loadSingle(const PlanarTaps<Sample>& taps, std::int32_t i, __m128d& lefts, __m128d& rights) {
    lefts = loadOne(taps.left + i);
    rights = loadOne(taps.right + i);
}
inline void loadPair(const InterleavedTaps& taps, std::int32_t i, __m128d& lefts, __m128d& rights) {
    const __m128d a = _mm_load_pd(taps.frames + 2 * i), b = _mm_load_pd(taps.frames + 2 * i + 2);
    lefts = _mm_unpacklo_pd(a, b);
    rights = _mm_unpackhi_pd(a, b);
}
inline void loadSingle(const InterleavedTaps& taps, std::int32_t i, __m128d& lefts, __m128d& rights) {
    lefts = _mm_load_pd(taps.frames + 2 * i);
    rights = _mm_unpackhi_pd(lefts, lefts);
}

// The larger lane of the run's partial maxima.
inline double largerLane(__m128d highest) {
    const double lane0 = left(highest), lane1 = right(highest);
    return lane0 > lane1 ? lane0 : lane1;
}

// The levels of frames [from, n) of a run into run.levels() (with from = 0 the run's first, whose two
// levels before are stored in front of them), with their feed-forward sums when withVu, the highest
// raised to theirs. `previous` holds the two levels before frame `from` and afterwards the run's last
// two. MAXPD keeps its second operand when either is NaN or the two are equal, which is `if (level >
// highest) highest = level` lane by lane; levels are never negative, so the highest of all does not
// depend on the order of comparison, and two partial maxima keep the comparisons from forming one
// chain.
template <bool withVu, typename Taps>
void levelRun(const MeterFeed& meter, const VuBallistics* vu, __m128d& previous, MeterRun& run,
              std::int32_t from, std::int32_t n, const Taps& taps) {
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
    if (from == 0) _mm_store_pd(run.history, prev);
    // The feed-forward sums of the frames in v, whose two levels before are in prev.
    const auto feedForward = [&](__m128d v) {
        const __m128d x1 = _mm_shuffle_pd(prev, v, 1);  // prev's lane 1, v's lane 0
        return add(add(mul(b0, v), mul(b1, x1)), mul(b2, prev));
    };
    __m128d highestA = _mm_set1_pd(run.highest), highestB = highestA;
    const auto two = [&](std::int32_t i, __m128d& highest) {
        __m128d l, r;
        loadPair(taps, i, l, r);
        const __m128d v = level(l, r);
        _mm_storeu_pd(levels + i, v);
        highest = _mm_max_pd(v, highest);
        if constexpr (withVu) _mm_storeu_pd(run.feedForward + i, feedForward(v));
        prev = v;
    };
    std::int32_t i = from;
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
        loadSingle(taps, i, l, r);
        const __m128d v = _mm_unpacklo_pd(level(l, r), _mm_setzero_pd());
        _mm_store_sd(levels + i, v);
        highestB = _mm_max_pd(_mm_unpacklo_pd(v, v), highestB);
        if constexpr (withVu) _mm_store_sd(run.feedForward + i, feedForward(v));
        prev = _mm_shuffle_pd(prev, v, 1);
    }
    previous = prev;
    run.highest = largerLane(_mm_max_pd(highestA, highestB));
    run.frames = n;
}

#if defined(FERROX_LANE_AVX)

// Frames i to i + 3 in lanes 0 to 3.
FERROX_AVX_FUNCTION inline void loadFour(const PlanarTaps<double>& taps, std::int32_t i, __m256d& lefts,
                                         __m256d& rights) {
    lefts = _mm256_loadu_pd(taps.left + i);
    rights = _mm256_loadu_pd(taps.right + i);
}
FERROX_AVX_FUNCTION inline void loadFour(const PlanarTaps<float>& taps, std::int32_t i, __m256d& lefts,
                                         __m256d& rights) {
    lefts = _mm256_cvtps_pd(_mm_loadu_ps(taps.left + i));
    rights = _mm256_cvtps_pd(_mm_loadu_ps(taps.right + i));
}
FERROX_AVX_FUNCTION inline void loadFour(const InterleavedTaps& taps, std::int32_t i, __m256d& lefts,
                                         __m256d& rights) {
    const double* f = taps.frames + 2 * i;
    const __m256d frames02 =
        _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_load_pd(f)), _mm_load_pd(f + 4), 1);
    const __m256d frames13 =
        _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_load_pd(f + 2)), _mm_load_pd(f + 6), 1);
    lefts = _mm256_unpacklo_pd(frames02, frames13);
    rights = _mm256_unpackhi_pd(frames02, frames13);
}

// levelRun<true> over a whole run, four frames at a time with the operations of two frames at a
// time; the last one to three frames of a short run go through levelRun.
template <typename Taps>
FERROX_AVX_FUNCTION void levelRunAvx(const MeterFeed& meter, const VuBallistics& vu, __m128d& previous,
                                     MeterRun& run, std::int32_t n, const Taps& taps) {
    const bool mono = meter.monoMetering.load(std::memory_order_relaxed);
    const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffff));
    const __m256d half = _mm256_set1_pd(0.5);
    const __m256d b0 = _mm256_set1_pd(vu.b0), b1 = _mm256_set1_pd(vu.b1), b2 = _mm256_set1_pd(vu.b2);
    double* levels = run.levels();
    _mm_store_pd(run.history, previous);
    // The four levels before the frames in hand; only the upper two are ever read.
    __m256d prev = _mm256_insertf128_pd(_mm256_setzero_pd(), previous, 1);
    __m256d highest = _mm256_set1_pd(run.highest);
    std::int32_t i = 0;
    for (; i + 3 < n; i += 4) {
        __m256d l, r;
        loadFour(taps, i, l, r);
        const __m256d lm = _mm256_and_pd(l, magnitude);
        const __m256d v = mono ? lm : _mm256_mul_pd(_mm256_add_pd(_mm256_and_pd(r, magnitude), lm), half);
        _mm256_storeu_pd(levels + i, v);
        highest = _mm256_max_pd(v, highest);
        const __m256d x2 = _mm256_permute2f128_pd(prev, v, 0x21);  // prev's upper half, v's lower
        const __m256d x1 = _mm256_shuffle_pd(x2, v, 0x5);          // each frame's level before
        const __m256d sums =
            _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(b0, v), _mm256_mul_pd(b1, x1)), _mm256_mul_pd(b2, x2));
        _mm256_storeu_pd(run.feedForward + i, sums);
        prev = v;
    }
    previous = _mm256_extractf128_pd(prev, 1);
    run.highest = largerLane(_mm_max_pd(_mm256_castpd256_pd128(highest), _mm256_extractf128_pd(highest, 1)));
    run.frames = i;
    if (i < n) levelRun<true>(meter, &vu, previous, run, i, n, taps);
}

#endif

// The feedback half of the VU filter's steps, y = (ff - a1 y1) - a2 y2, for the feed-forward sums of
// a run.
class VuFeedback {
  public:
    explicit VuFeedback(VuBallistics& vu)
        : vu_(vu), a1_(vu.a1), a2_(vu.a2), y1_(vu.y1), y2_(vu.y2), y3_(vu.y3) {}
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

}  // namespace ferrox::lanes

#endif
