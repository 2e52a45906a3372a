// Two-lane SSE2 form of ferrox::erf, bit-identical to the scalar form: the same table row per lane and
// the same operations in the same order.
#pragma once

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define FERROX_ERF_HAS_SSE2 1

#include <emmintrin.h>

#include "dsp/erf.h"

namespace ferrox {

inline __m128d erf2(__m128d x) {
    using namespace erf_detail;
    const __m128d signMask = _mm_set1_pd(-0.0);
    // min returns its second operand for NaN, so NaN lanes read a valid row; they are replaced at the end.
    const __m128d a = _mm_min_pd(_mm_andnot_pd(signMask, x), _mm_set1_pd(kClamp));
    const __m128i index = _mm_cvttpd_epi32(_mm_mul_pd(a, _mm_set1_pd(kStepsPerUnit)));
    const double* row0 = kTable[_mm_cvtsi128_si32(index)];
    const double* row1 = kTable[_mm_cvtsi128_si32(_mm_shuffle_epi32(index, 1))];

    // No gather in SSE2: load the same pair of columns from both rows and transpose.
    __m128d lo[kRowLength / 2];
    __m128d hi[kRowLength / 2];
    for (int j = 0; j < kRowLength / 2; ++j) {
        const __m128d p0 = _mm_load_pd(row0 + 2 * j);
        const __m128d p1 = _mm_load_pd(row1 + 2 * j);
        lo[j] = _mm_unpacklo_pd(p0, p1);
        hi[j] = _mm_unpackhi_pd(p0, p1);
    }
    const auto column = [&](int c) { return (c % 2 == 0) ? lo[c / 2] : hi[c / 2]; };

    const __m128d t = _mm_sub_pd(a, column(kM));
    __m128d p = column(kC0 + kDegree);
    for (int j = kDegree - 1; j >= 0; --j) p = _mm_add_pd(column(kC0 + j), _mm_mul_pd(t, p));
    __m128d r = _mm_add_pd(column(kH), _mm_add_pd(_mm_mul_pd(column(kS), a), p));

    r = _mm_or_pd(r, _mm_and_pd(x, signMask));
    const __m128d isNan = _mm_cmpunord_pd(x, x);
    return _mm_or_pd(_mm_andnot_pd(isNan, r), _mm_and_pd(isNan, _mm_add_pd(x, x)));
}

}  // namespace ferrox

#endif
