// The sections of sections.h for both channels at once: lane 0 left, lane 1 right. Each lane forms
// the products and sums of the scalar update in the same order, and SSE2 add, sub and mul round every
// lane exactly as the scalar instructions do, so a lane gives the bits of its channel's scalar section.
#pragma once

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define FERROX_HAS_SECTION_LANES 1

#include <emmintrin.h>

#include "dsp/chain/sections.h"

namespace ferrox::lanes {

inline __m128d pair(double left, double right) { return _mm_set_pd(right, left); }
inline double left(__m128d v) { return _mm_cvtsd_f64(v); }
inline double right(__m128d v) { return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)); }

inline __m128d add(__m128d a, __m128d b) { return _mm_add_pd(a, b); }
inline __m128d sub(__m128d a, __m128d b) { return _mm_sub_pd(a, b); }
inline __m128d mul(__m128d a, __m128d b) { return _mm_mul_pd(a, b); }

// All ones in a lane whose values are all finite, zero in a lane where any is not (the sum of the
// values times 0 is 0 or NaN, as in clearNonFiniteStates); and with it, such a lane's values zeroed.
template <typename... Lanes>
__m128d finiteLanes(Lanes... values) {
    const __m128d zero = _mm_setzero_pd();
    __m128d sum = zero;
    ((sum = add(sum, mul(values, zero))), ...);
    return _mm_cmpeq_pd(sum, zero);
}
inline void keepFinite(__m128d mask, __m128d& v) { v = _mm_and_pd(v, mask); }

struct ShelfLanes {
    __m128d halfGain, apCoeff, apState;

    explicit ShelfLanes(const ShelfSection (&s)[2])
        : halfGain(pair(s[0].halfGain, s[1].halfGain)),
          apCoeff(pair(s[0].apCoeff, s[1].apCoeff)),
          apState(pair(s[0].apState, s[1].apState)) {}
    void storeState(ShelfSection (&s)[2]) const {
        s[0].apState = left(apState);
        s[1].apState = right(apState);
    }

    void clearNonFiniteState() { keepFinite(finiteLanes(apState), apState); }

    __m128d lowShelf(__m128d x) { return add(mul(add(allpass(x), x), halfGain), x); }
    __m128d highShelf(__m128d x) { return add(mul(sub(x, allpass(x)), halfGain), x); }

  private:
    __m128d allpass(__m128d x) {
        const __m128d v = sub(x, mul(apCoeff, apState));
        const __m128d a = add(mul(apCoeff, v), apState);
        apState = v;
        return a;
    }
};

struct HighPassLanes {
    __m128d b0, b1, a1, x1, y1;

    explicit HighPassLanes(const OnePoleHighPass (&s)[2])
        : b0(pair(s[0].b0, s[1].b0)),
          b1(pair(s[0].b1, s[1].b1)),
          a1(pair(s[0].a1, s[1].a1)),
          x1(pair(s[0].x1, s[1].x1)),
          y1(pair(s[0].y1, s[1].y1)) {}
    void storeState(OnePoleHighPass (&s)[2]) const {
        s[0].x1 = left(x1);
        s[1].x1 = right(x1);
        s[0].y1 = left(y1);
        s[1].y1 = right(y1);
    }

    void clearNonFiniteState() {
        const __m128d finite = finiteLanes(x1, y1);
        keepFinite(finite, x1);
        keepFinite(finite, y1);
    }

    __m128d process(__m128d x) {
        const __m128d y = sub(add(mul(b0, x), mul(b1, x1)), mul(a1, y1));
        x1 = x;
        y1 = y;
        return y;
    }
};

struct PeakLanes {
    __m128d a1, a2, b0, b1, b2, x1, x2, y1, y2;

    explicit PeakLanes(const PeakingBiquad (&s)[2])
        : a1(pair(s[0].a1, s[1].a1)),
          a2(pair(s[0].a2, s[1].a2)),
          b0(pair(s[0].b0, s[1].b0)),
          b1(pair(s[0].b1, s[1].b1)),
          b2(pair(s[0].b2, s[1].b2)),
          x1(pair(s[0].x1, s[1].x1)),
          x2(pair(s[0].x2, s[1].x2)),
          y1(pair(s[0].y1, s[1].y1)),
          y2(pair(s[0].y2, s[1].y2)) {}
    void storeState(PeakingBiquad (&s)[2]) const {
        s[0].x1 = left(x1);
        s[1].x1 = right(x1);
        s[0].x2 = left(x2);
        s[1].x2 = right(x2);
        s[0].y1 = left(y1);
        s[1].y1 = right(y1);
        s[0].y2 = left(y2);
        s[1].y2 = right(y2);
    }

    void clearNonFiniteState() {
        const __m128d finite = finiteLanes(x1, x2, y1, y2);
        keepFinite(finite, x1);
        keepFinite(finite, x2);
        keepFinite(finite, y1);
        keepFinite(finite, y2);
    }

    __m128d process(__m128d x) { return feedback(feedForward(x)); }

    // The two halves of process: the sums of the inputs, (b0 x + b1 x1) + b2 x2, and then the outputs
    // subtracted, (sums - a1 y1) - a2 y2.
    __m128d feedForward(__m128d x) {
        const __m128d sums = add(add(mul(b0, x), mul(b1, x1)), mul(b2, x2));
        x2 = x1;
        x1 = x;
        return sums;
    }
    __m128d feedback(__m128d sums) {
        const __m128d y = sub(sub(sums, mul(a1, y1)), mul(a2, y2));
        y2 = y1;
        y1 = y;
        return y;
    }
};

}  // namespace ferrox::lanes

#endif
