// Cost of ferrox::erf per value: the scalar form, the two-lane SSE2 form, the array form over a short
// run (64 values, as the processor hands it a block's frames) through the dispatch and through each of
// its paths, and the C library's erf for scale.
// Inputs cover the range the saturation sees (|x| up to 8) in a shuffled order, so table rows vary.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "dsp/math/erf.h"
#include "dsp/math/erf_paths.h"
#include "dsp/math/erf_sse2.h"

namespace {

std::vector<double> benchInputs(std::size_t n) {
    std::vector<double> v(n);
    std::uint64_t s = 12345;
    for (double& x : v) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        x = (static_cast<double>(s >> 11) * 0x1p-53 - 0.5) * 16.0;
    }
    return v;
}

constexpr std::size_t kRun = 64;

template <typename F>
void runScalar(benchmark::State& state, F f) {
    const auto in = benchInputs(kRun);
    std::vector<double> out(kRun);
    for (auto _ : state) {
        for (std::size_t i = 0; i < kRun; ++i) out[i] = f(in[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRun));
}

void BM_StdErf(benchmark::State& state) {
    runScalar(state, [](double x) { return std::erf(x); });
}
void BM_FerroxErfScalar(benchmark::State& state) {
    runScalar(state, [](double x) { return ferrox::erf(x); });
}

template <typename F>
void runArray(benchmark::State& state, F f) {
    const auto in = benchInputs(kRun);
    std::vector<double> out(kRun);
    for (auto _ : state) {
        f(in.data(), out.data(), static_cast<int>(kRun));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRun));
}

void BM_FerroxErfArray(benchmark::State& state) { runArray(state, ferrox::erfArray); }
void BM_FerroxErfArrayBaseline(benchmark::State& state) {
    runArray(state, ferrox::erf_detail::erfArrayBaseline);
}
void BM_FerroxErfArrayAvx2(benchmark::State& state) {
    if (!ferrox::erf_detail::avx2Available()) {
        state.SkipWithError("no AVX2 path in this build or on this CPU");
        return;
    }
    runArray(state, ferrox::erf_detail::erfArrayAvx2);
}

#if defined(FERROX_ERF_HAS_SSE2)
void BM_FerroxErfSse2(benchmark::State& state) {
    const auto in = benchInputs(kRun);
    std::vector<double> out(kRun);
    for (auto _ : state) {
        for (std::size_t i = 0; i < kRun; i += 2)
            _mm_storeu_pd(out.data() + i, ferrox::erf2(_mm_loadu_pd(in.data() + i)));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRun));
}
BENCHMARK(BM_FerroxErfSse2);
#endif

BENCHMARK(BM_StdErf);
BENCHMARK(BM_FerroxErfScalar);
BENCHMARK(BM_FerroxErfArray);
BENCHMARK(BM_FerroxErfArrayBaseline);
BENCHMARK(BM_FerroxErfArrayAvx2);

}  // namespace

BENCHMARK_MAIN();
