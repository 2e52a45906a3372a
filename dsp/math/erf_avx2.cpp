// Four-lane AVX2 form of erfArray, chosen at run time by erf.cpp. Compiled with -mavx2 but without FMA,
// so every lane goes through the operations of the scalar erf() and gives its bits.
// Only the coefficient table is shared with other files: no inline function of erf.h is used here, so no
// AVX-encoded copy of one can be picked by the linker for code that runs on CPUs without AVX.
#include <immintrin.h>

#include "dsp/math/erf_coefficients.h"
#include "dsp/math/erf_paths.h"

namespace ferrox::erf_detail {

namespace {

// Column C of four table rows: each 128-bit load holds columns C and C+1 of a row (C even), and two
// unpacks put them in row order.
struct Columns {
    __m256d even, odd;
};

template <int C>
inline Columns columnPair(const double* const* rows) {
    static_assert(C % 2 == 0, "rows are read in aligned pairs");
    const __m256d r02 =
        _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_load_pd(rows[0] + C)), _mm_load_pd(rows[2] + C), 1);
    const __m256d r13 =
        _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_load_pd(rows[1] + C)), _mm_load_pd(rows[3] + C), 1);
    return {_mm256_unpacklo_pd(r02, r13), _mm256_unpackhi_pd(r02, r13)};
}

inline __m256d mul(__m256d a, __m256d b) { return _mm256_mul_pd(a, b); }
inline __m256d add(__m256d a, __m256d b) { return _mm256_add_pd(a, b); }

inline __m256d erf4(__m256d x) {
    static_assert(kM == 0 && kH == 1 && kS == 2 && kC0 == 3 && kDegree == 10 && kRowLength == 14,
                  "the column pairs below follow the table layout");
    const __m256d signMask = _mm256_set1_pd(-0.0);
    // |x| < kSaturation ? |x| : kClamp, as in erf(); NaN lanes read the last row and are replaced at the end
    const __m256d magnitude = _mm256_andnot_pd(signMask, x);
    const __m256d below = _mm256_cmp_pd(magnitude, _mm256_set1_pd(kSaturation), _CMP_LT_OQ);
    const __m256d a = _mm256_blendv_pd(_mm256_set1_pd(kClamp), magnitude, below);
    const __m128i index = _mm256_cvttpd_epi32(mul(a, _mm256_set1_pd(kStepsPerUnit)));
    const double* rows[4] = {kTable[_mm_cvtsi128_si32(index)], kTable[_mm_extract_epi32(index, 1)],
                             kTable[_mm_extract_epi32(index, 2)], kTable[_mm_extract_epi32(index, 3)]};

    const Columns mh = columnPair<0>(rows);     // M, H
    const Columns sc0 = columnPair<2>(rows);    // S, C0
    const Columns c12 = columnPair<4>(rows);    // C1, C2
    const Columns c34 = columnPair<6>(rows);    // C3, C4
    const Columns c56 = columnPair<8>(rows);    // C5, C6
    const Columns c78 = columnPair<10>(rows);   // C7, C8
    const Columns c910 = columnPair<12>(rows);  // C9, C10

    const __m256d t = _mm256_sub_pd(a, mh.even);
    // polynomial() of erf.h
    const __m256d t2 = mul(t, t);
    const __m256d t4 = mul(t2, t2);
    const __m256d t8 = mul(t4, t4);
    const __m256d e0 = add(sc0.odd, mul(c12.even, t));
    const __m256d e1 = add(c12.odd, mul(c34.even, t));
    const __m256d e2 = add(c34.odd, mul(c56.even, t));
    const __m256d e3 = add(c56.odd, mul(c78.even, t));
    const __m256d e4 = add(c78.odd, mul(c910.even, t));
    const __m256d f0 = add(e0, mul(t2, e1));
    const __m256d f1 = add(e2, mul(t2, e3));
    const __m256d f2 = add(e4, mul(t2, c910.odd));
    const __m256d p = add(add(f0, mul(t4, f1)), mul(t8, f2));
    __m256d r = add(mh.odd, add(mul(sc0.even, a), p));

    r = _mm256_or_pd(r, _mm256_and_pd(x, signMask));
    const __m256d isNan = _mm256_cmp_pd(x, x, _CMP_UNORD_Q);
    return _mm256_or_pd(_mm256_andnot_pd(isNan, r), _mm256_and_pd(isNan, add(x, x)));
}

}  // namespace

void erfArrayAvx2(const double* in, double* out, int count) {
    int i = 0;
    for (; i + 4 <= count; i += 4) _mm256_storeu_pd(out + i, erf4(_mm256_loadu_pd(in + i)));
    if (i < count) {
        // the last one to three values through a padded vector
        alignas(32) double tail[4] = {0.0, 0.0, 0.0, 0.0};
        for (int k = 0; i + k < count; ++k) tail[k] = in[i + k];
        _mm256_store_pd(tail, erf4(_mm256_load_pd(tail)));
        for (int k = 0; i + k < count; ++k) out[i + k] = tail[k];
    }
}

}  // namespace ferrox::erf_detail
