// Cost of the tape chain at 48 kHz in blocks of 512 frames, reported as frames per second and as the
// real-time factor (seconds of stereo audio processed per second of one core).
//
// The silent-tail cases show the denormal guard at work: after a loud burst the input stops with the
// hiss off, and the decaying filter states would otherwise crawl through subnormal arithmetic.
// "SectionsTail/noFlush" runs the bare sections without the guard as the counter-example.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "dsp/coefficient_control.h"
#include "dsp/tape_processor.h"
#include "tests/dsp/fixed_settings.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace {

using namespace ferrox;

constexpr float sampleRate = 48000.0f;
constexpr std::int32_t blockFrames = 512;

void setCounters(benchmark::State& state) {
    const double frames = static_cast<double>(state.iterations()) * blockFrames;
    state.counters["frames_per_second"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["realtime_factor"] = benchmark::Counter(frames / sampleRate, benchmark::Counter::kIsRate);
}

template <typename Sample>
std::vector<Sample> programme(std::size_t frames, double phaseStep) {
    std::vector<Sample> v(frames);
    std::uint32_t noise = 12345;
    for (std::size_t i = 0; i < frames; ++i) {
        noise = noise * 1664525u + 1013904223u;
        const double n = static_cast<double>(noise >> 8) / 16777216.0 - 0.5;
        v[i] = static_cast<Sample>(0.4 * std::sin(phaseStep * static_cast<double>(i)) + 0.1 * n);
    }
    return v;
}

// The defaults of a fresh effect after the host's first sample-rate setting: IEC, head bump on, hiss on.
void designDefaults(TapeProcessor& p) {
    p.updateHeadBump(test::headBump(HeadBumpSettings{}, sampleRate));
    p.updateEqualiser(test::equaliser(EqualiserSettings{}, sampleRate));
}

template <typename Sample>
void processBlocks(benchmark::State& state, TapeProcessor& p, std::vector<Sample>& l, std::vector<Sample>& r,
                   const BlockSettings& settings) {
    std::vector<Sample> outL(blockFrames), outR(blockFrames);
    const std::size_t blocks = l.size() / blockFrames;
    std::size_t b = 0;
    for (auto _ : state) {
        Sample* in[2] = {l.data() + b * blockFrames, r.data() + b * blockFrames};
        Sample* out[2] = {outL.data(), outR.data()};
        if constexpr (sizeof(Sample) == sizeof(double)) {
            p.processDoubleReplacing(in, out, blockFrames, settings, nullptr);
        } else {
            p.processReplacing(in, out, blockFrames, settings, nullptr);
        }
        benchmark::DoNotOptimize(outL.data());
        benchmark::DoNotOptimize(outR.data());
        b = (b + 1) % blocks;
    }
    setCounters(state);
}

template <typename Sample>
void BM_Process(benchmark::State& state) {
    TapeProcessor p(1);
    designDefaults(p);
    auto l = programme<Sample>(blockFrames * 64, 0.031);
    auto r = programme<Sample>(blockFrames * 64, 0.017);
    processBlocks(state, p, l, r, BlockSettings{});
}
BENCHMARK_TEMPLATE(BM_Process, double)->Name("processDoubleReplacing/defaults");
BENCHMARK_TEMPLATE(BM_Process, float)->Name("processReplacing/defaults");

BlockSettings hissOff() {
    BlockSettings s;
    s.hissOn = 0.0f;
    return s;
}

void BM_OrdinaryAudioHissOff(benchmark::State& state) {
    TapeProcessor p(1);
    designDefaults(p);
    auto l = programme<double>(blockFrames * 64, 0.031);
    auto r = programme<double>(blockFrames * 64, 0.017);
    processBlocks(state, p, l, r, hissOff());
}
BENCHMARK(BM_OrdinaryAudioHissOff)->Name("processDoubleReplacing/ordinaryAudio/hissOff");

void BM_SilentTailAfterBurst(benchmark::State& state) {
    TapeProcessor p(1);
    designDefaults(p);
    auto l = programme<double>(blockFrames * 4, 0.031);
    auto r = programme<double>(blockFrames * 4, 0.017);
    double* burst[2] = {l.data(), r.data()};
    p.processDoubleReplacing(burst, burst, blockFrames * 4, hissOff(), nullptr);
    std::vector<double> silentL(blockFrames * 64, 0.0), silentR(blockFrames * 64, 0.0);
    processBlocks(state, p, silentL, silentR, hissOff());
}
BENCHMARK(BM_SilentTailAfterBurst)->Name("processDoubleReplacing/silentTailAfterBurst/hissOff");

// The bare record and reproduce sections decaying after a burst, with and without flushing.
void BM_SectionsTail(benchmark::State& state) {
    const bool flush = state.range(0) != 0;
    EqualiserSettings eq;
    eq.curve = 0.0f;
    eq.recLo = eq.repLo = 1.0f;
    eq.recHi = 0.2f;
    eq.repHi = 0.9f;
    const EqualiserCoefficients c = computeEqualiser(eq, sampleRate);
    const HeadBumpCoefficients hb = computeHeadBump(HeadBumpSettings{}, sampleRate);
#if defined(__SSE2__)
    const unsigned saved = _mm_getcsr();
    _mm_setcsr(flush ? (saved | 0x8040u) : (saved & ~0x8040u));
#endif
    ShelfSection recLo = c.recordLow, recHi = c.recordHigh, repLo = c.reproduceLow, repHi = c.reproduceHigh;
    OnePoleHighPass hp = hb.highPass;
    PeakingBiquad peak = hb.peak;
    // A tiny input left in the states: the decay runs through the subnormal range at once.
    recLo.apState = recHi.apState = repLo.apState = repHi.apState = 1e-300;
    hp.x1 = hp.y1 = peak.x1 = peak.y1 = 1e-300;
    for (auto _ : state) {
        double y = 0.0;
        for (std::int32_t i = 0; i < blockFrames; ++i) {
            y = repHi.processHighShelf(repLo.processLowShelf(
                peak.process(hp.process(recHi.processHighShelf(recLo.processLowShelf(0.0))))));
        }
        benchmark::DoNotOptimize(y);
        // Keep the states in the slow range rather than letting them reach exactly zero.
        if (recLo.apState == 0.0) {
            recLo.apState = recHi.apState = repLo.apState = repHi.apState = 1e-300;
            hp.x1 = hp.y1 = peak.x1 = peak.y1 = 1e-300;
        }
    }
#if defined(__SSE2__)
    _mm_setcsr(saved);
#endif
    setCounters(state);
}
BENCHMARK(BM_SectionsTail)->Name("SectionsTail/noFlush")->Arg(0);
BENCHMARK(BM_SectionsTail)->Name("SectionsTail/flush")->Arg(1);

}  // namespace

BENCHMARK_MAIN();
