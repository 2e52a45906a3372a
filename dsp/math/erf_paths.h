// The paths behind ferrox::erfArray, callable one by one so that tests and benchmarks can check and time
// each of them on a CPU where the dispatch would pick another.
#pragma once

namespace ferrox::erf_detail {

// Two lanes at a time where SSE2 exists (the scalar form elsewhere).
void erfArrayBaseline(const double* in, double* out, int count);

// Whether this build carries the AVX2 path and the CPU can run it.
bool avx2Available();

// Four lanes at a time; call only when avx2Available().
void erfArrayAvx2(const double* in, double* out, int count);

}  // namespace ferrox::erf_detail
