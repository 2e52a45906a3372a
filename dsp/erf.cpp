#include "dsp/erf.h"

#include "dsp/erf_sse2.h"

namespace ferrox {

#if defined(FERROX_ERF_HAS_AVX2)
void erfArrayAvx2(const double* in, double* out, int count);  // erf_avx2.cpp

namespace {
// Read once: __builtin_cpu_supports only tests a word that libgcc fills at start-up.
bool cpuHasAvx2() { return __builtin_cpu_supports("avx2"); }
}  // namespace
#endif

void erfArray(const double* in, double* out, int count) {
#if defined(FERROX_ERF_HAS_AVX2)
    if (cpuHasAvx2()) {
        erfArrayAvx2(in, out, count);
        return;
    }
#endif
    int i = 0;
#if defined(FERROX_ERF_HAS_SSE2)
    for (; i + 2 <= count; i += 2) _mm_storeu_pd(out + i, erf2(_mm_loadu_pd(in + i)));
#endif
    for (; i < count; ++i) out[i] = erf(in[i]);
}

}  // namespace ferrox
