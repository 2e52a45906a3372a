/*
 * Chooses on each call between the four-lane AVX2 loop and the SSE2 or scalar baseline; the paths
 * agree to the bit, so the choice changes only speed.
 */
#include "dsp/math/erf.h"

#include "dsp/math/erf_paths.h"
#include "dsp/math/erf_sse2.h"

namespace ferrox {

namespace erf_detail {

void erfArrayBaseline(const double* in, double* out, int count) {
    int i = 0;
#if defined(FERROX_ERF_HAS_SSE2)
    for (; i + 2 <= count; i += 2) _mm_storeu_pd(out + i, erf2(_mm_loadu_pd(in + i)));
#endif
    // With SSE2 lanes, count = 5 leaves just i = 4 for this loop; without them it handles the
    // whole array.
    for (; i < count; ++i) out[i] = erf(in[i]);
}

bool avx2Available() {
#if defined(FERROX_ERF_HAS_AVX2)
    // only tests a word that libgcc fills in at start-up
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

#if !defined(FERROX_ERF_HAS_AVX2)
// Keeps the symbol defined for direct callers; erfArray does not come here, as avx2Available() is
// then false.
void erfArrayAvx2(const double* in, double* out, int count) { erfArrayBaseline(in, out, count); }
#endif

}  // namespace erf_detail

void erfArray(const double* in, double* out, int count) {
    if (erf_detail::avx2Available()) {
        erf_detail::erfArrayAvx2(in, out, count);
    } else {
        erf_detail::erfArrayBaseline(in, out, count);
    }
}

}  // namespace ferrox
