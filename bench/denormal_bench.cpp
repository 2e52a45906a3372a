// Cost of a block of the plain edition's effect when its input is tiny, against ordinary noise, with
// the host's flush-to-zero and denormals-are-zero off (the effect must guard itself). Per rate:
//   noise                one block of full-scale noise, again and again;
//   silenceAfterBurst    one noise block, then 60 s of digital silence, per iteration: the filter
//                        memories decay through the subnormal range;
//   fltMin               blocks of +-FLT_MIN input, the smallest normal floats.
// The counter block_time is the mean time of one block; compare each case with noise at its rate.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cstdint>
#include <vector>

#include "shell/ferrox_tapedeck.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace {

constexpr VstInt32 kBlock = 512;
constexpr VstInt32 kHissOn = 11;  // plain edition

VstIntPtr VSTCALLBACK host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

struct Signals {
    std::vector<float> noiseL, noiseR, silence, tinyL, tinyR;
};

Signals makeSignals() {
    Signals s;
    std::uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
    };
    for (VstInt32 i = 0; i < kBlock; ++i) {
        s.noiseL.push_back(1.6f * next());
        s.noiseR.push_back(1.6f * next());
        s.silence.push_back(0.0f);
        s.tinyL.push_back(next() < 0.0f ? -FLT_MIN : FLT_MIN);
        s.tinyR.push_back((i & 1) != 0 ? FLT_MIN : -FLT_MIN);
    }
    return s;
}

enum class Case { noise, silenceAfterBurst, fltMin };

void BM_Block(benchmark::State& state, float rate, Case c) {
#if defined(__SSE2__)
    const unsigned saved = _mm_getcsr();
    _mm_setcsr(saved & ~0x8040u);  // the host leaves flushing off
#endif
    FerroxTapedeck effect(host);
    effect.setSampleRate(rate);
    effect.setParameter(kHissOn, 0.0f);  // silence stays silence
    Signals s = makeSignals();
    std::vector<float> outL(kBlock), outR(kBlock);
    float* noise[2] = {s.noiseL.data(), s.noiseR.data()};
    float* silence[2] = {s.silence.data(), s.silence.data()};
    float* tiny[2] = {s.tinyL.data(), s.tinyR.data()};
    float* out[2] = {outL.data(), outR.data()};
    const std::int64_t silentBlocks = static_cast<std::int64_t>(60.0f * rate) / kBlock;

    std::int64_t blocks = 0;
    for (auto _ : state) {
        switch (c) {
            case Case::noise:
                effect.processReplacing(noise, out, kBlock);
                blocks += 1;
                break;
            case Case::silenceAfterBurst:
                effect.processReplacing(noise, out, kBlock);
                for (std::int64_t b = 0; b < silentBlocks; ++b) effect.processReplacing(silence, out, kBlock);
                blocks += 1 + silentBlocks;
                break;
            case Case::fltMin:
                effect.processReplacing(tiny, out, kBlock);
                blocks += 1;
                break;
        }
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
    }
    state.counters["block_time"] = benchmark::Counter(
        static_cast<double>(blocks), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
#if defined(__SSE2__)
    _mm_setcsr(saved);
#endif
}

BENCHMARK_CAPTURE(BM_Block, 44100Hz_noise, 44100.0f, Case::noise);
BENCHMARK_CAPTURE(BM_Block, 44100Hz_silenceAfterBurst, 44100.0f, Case::silenceAfterBurst)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Block, 44100Hz_fltMin, 44100.0f, Case::fltMin);
BENCHMARK_CAPTURE(BM_Block, 96000Hz_noise, 96000.0f, Case::noise);
BENCHMARK_CAPTURE(BM_Block, 96000Hz_silenceAfterBurst, 96000.0f, Case::silenceAfterBurst)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Block, 96000Hz_fltMin, 96000.0f, Case::fltMin);

}  // namespace

BENCHMARK_MAIN();
