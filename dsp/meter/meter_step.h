// The metering step that ends every frame while the editor's controls exist.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>

#include "dsp/meter/meter_feed.h"

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define FERROX_METER_SSE2 1
#include <emmintrin.h>
#endif

namespace ferrox {

// Which pair of a frame's values the meter reads; none when no metering step runs in the block.
enum class MeterTaps { none, input, output };

// Most frames whose metering steps meterSteps makes in one go.
constexpr std::int32_t meterBatchFrames = 32;

inline double meterLevel(bool mono, double left, double right) {
    return mono ? std::fabs(left) : (std::fabs(right) + std::fabs(left)) * 0.5;
}

// The meterLevel of each of n frames, taps interleaved left, right; returns the highest of them,
// leaving NaNs out (-infinity when there is none). The mono flag is read once for the n frames: a
// batch's levels reach the meters together, so no reader can tell that from a flag read per frame.
// Partial maxima over even and odd frames keep the comparisons from forming one long chain; the
// highest of a set does not depend on their order.
inline double meterLevels(const MeterFeed& meter, const double* taps, std::int32_t n, double* levels) {
    const bool mono = meter.monoMetering.load(std::memory_order_relaxed);
    std::int32_t i = 0;
#if defined(FERROX_METER_SSE2)
    // Two frames at a time, each lane rounding as the scalar operations below do.
    const __m128d signBit = _mm_set1_pd(-0.0);
    const __m128d half = _mm_set1_pd(0.5);
    __m128d highestPair = _mm_set1_pd(-HUGE_VAL);  // even frames in lane 0, odd frames in lane 1
    for (; i + 1 < n; i += 2) {
        const __m128d first = _mm_loadu_pd(taps + 2 * i);
        const __m128d second = _mm_loadu_pd(taps + 2 * i + 2);
        const __m128d left = _mm_andnot_pd(signBit, _mm_unpacklo_pd(first, second));
        const __m128d level =
            mono ? left
                 : _mm_mul_pd(_mm_add_pd(_mm_andnot_pd(signBit, _mm_unpackhi_pd(first, second)), left), half);
        _mm_storeu_pd(levels + i, level);
        highestPair = _mm_max_pd(level, highestPair);  // level > highest ? level : highest, per lane
    }
    double highestEven = _mm_cvtsd_f64(highestPair);
    double highestOdd = _mm_cvtsd_f64(_mm_unpackhi_pd(highestPair, highestPair));
#else
    double highestEven = -HUGE_VAL, highestOdd = -HUGE_VAL;
    for (; i + 1 < n; i += 2) {
        const double even = meterLevel(mono, taps[2 * i], taps[2 * i + 1]);
        const double odd = meterLevel(mono, taps[2 * i + 2], taps[2 * i + 3]);
        levels[i] = even;
        levels[i + 1] = odd;
        if (even > highestEven) highestEven = even;
        if (odd > highestOdd) highestOdd = odd;
    }
#endif
    if (i < n) {
        const double last = meterLevel(mono, taps[2 * i], taps[2 * i + 1]);
        levels[i] = last;
        if (last > highestEven) highestEven = last;
    }
    return highestOdd > highestEven ? highestOdd : highestEven;
}

// The peak after a run of levels whose highest is `highest`: raised only by a strictly greater level,
// so a NaN never raises it.
inline void raisePeak(MeterFeed& meter, double highest) {
    if (highest > meter.peakLevel->load(std::memory_order_relaxed)) {
        meter.peakLevel->store(highest, std::memory_order_relaxed);
    }
}

// The metering steps of n frames (n <= meterBatchFrames), taps interleaved left, right; `meter` has
// its targets (the caller checked controlsReady and the pointers for the block). The VU meter takes
// the n levels in one call, then the peak rises to the highest of them: the same as n steps made
// back to back, with no redraw of the LED between them.
inline void meterSteps(MeterFeed& meter, const double* taps, std::int32_t n) {
    if (n <= 0) return;
    double levels[meterBatchFrames];
    const double highest = meterLevels(meter, taps, n, levels);
    meter.vuMeter->addSamples(levels, n);
    raisePeak(meter, highest);
}

}  // namespace ferrox
