// Two-lane SSE2 form of ferrox::erf, bit-identical to the scalar form: each lane reads its own table row
// and goes through the operations of erf() in the same order.
#pragma once

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define FERROX_ERF_HAS_SSE2 1

#include <emmintrin.h>

#include "dsp/math/erf.h"

namespace ferrox {

namespace erf_detail {

// Column C of two table rows as one pair of lanes (SSE2 has no gather).
template <int C>
inline __m128d column(const double* row0, const double* row1) {
    return _mm_loadh_pd(_mm_load_sd(row0 + C), row1 + C);
}

// C[K] + C[K+1]*t of both rows
template <int K>
inline __m128d linear(const double* row0, const double* row1, __m128d t) {
    return _mm_add_pd(column<kC0 + K>(row0, row1), _mm_mul_pd(column<kC0 + K + 1>(row0, row1), t));
}

}  // namespace erf_detail

inline __m128d erf2(__m128d x) {
    using namespace erf_detail;
    const __m128d signMask = _mm_set1_pd(-0.0);
    // |x| < kSaturation ? |x| : kClamp, as in erf(); NaN lanes read the last row and are replaced at the end
    const __m128d magnitude = _mm_andnot_pd(signMask, x);
    const __m128d below = _mm_cmplt_pd(magnitude, _mm_set1_pd(kSaturation));
    const __m128d a = _mm_or_pd(_mm_and_pd(below, magnitude), _mm_andnot_pd(below, _mm_set1_pd(kClamp)));
    const __m128i index = _mm_cvttpd_epi32(_mm_mul_pd(a, _mm_set1_pd(kStepsPerUnit)));
    const double* row0 = kTable[_mm_cvtsi128_si32(index)];
    const double* row1 = kTable[_mm_cvtsi128_si32(_mm_shuffle_epi32(index, 1))];

    const __m128d t = _mm_sub_pd(a, column<kM>(row0, row1));
    // polynomial() of erf.h
    const __m128d t2 = _mm_mul_pd(t, t);
    const __m128d t4 = _mm_mul_pd(t2, t2);
    const __m128d t8 = _mm_mul_pd(t4, t4);
    const __m128d f0 = _mm_add_pd(linear<0>(row0, row1, t), _mm_mul_pd(t2, linear<2>(row0, row1, t)));
    const __m128d f1 = _mm_add_pd(linear<4>(row0, row1, t), _mm_mul_pd(t2, linear<6>(row0, row1, t)));
    const __m128d f2 = _mm_add_pd(linear<8>(row0, row1, t), _mm_mul_pd(t2, column<kC0 + 10>(row0, row1)));
    const __m128d p = _mm_add_pd(_mm_add_pd(f0, _mm_mul_pd(t4, f1)), _mm_mul_pd(t8, f2));
    __m128d r = _mm_add_pd(column<kH>(row0, row1), _mm_add_pd(_mm_mul_pd(column<kS>(row0, row1), a), p));

    r = _mm_or_pd(r, _mm_and_pd(x, signMask));
    const __m128d isNan = _mm_cmpunord_pd(x, x);
    return _mm_or_pd(_mm_andnot_pd(isNan, r), _mm_and_pd(isNan, _mm_add_pd(x, x)));
}

}  // namespace ferrox

#endif
