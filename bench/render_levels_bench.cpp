// What `render`'s level readout costs against the effect it meters: per block of 512 stereo frames,
//   effect   the plain edition's processReplacing (at 48 kHz, defaults);
//   levels   the readout of that block: its input and its output, interleaved, through LevelMeter.
// Both report frame_time, the mean time of one stereo frame; levels / effect bounds the readout's
// share of a render, which also reads, converts and writes the file.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "host/levels.h"
#include "shell/ferrox_tapedeck.h"

namespace {

constexpr VstInt32 kBlock = 512;

VstIntPtr VSTCALLBACK host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

std::vector<float> noise(std::size_t count, std::uint32_t seed) {
    std::vector<float> samples;
    for (std::size_t i = 0; i < count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        samples.push_back(static_cast<float>(seed >> 8) / 16777216.0f - 0.5f);
    }
    return samples;
}

void frameTime(benchmark::State& state) {
    state.counters["frame_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlock,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Effect(benchmark::State& state) {
    FerroxTapedeck effect(host);
    effect.setSampleRate(48000.0f);
    std::vector<float> left = noise(kBlock, 1), right = noise(kBlock, 2), outL(kBlock), outR(kBlock);
    float* in[2] = {left.data(), right.data()};
    float* out[2] = {outL.data(), outR.data()};
    for (auto _ : state) {
        effect.processReplacing(in, out, kBlock);
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
    }
    frameTime(state);
}

void BM_Levels(benchmark::State& state) {
    const std::vector<float> input = noise(2 * kBlock, 3), output = noise(2 * kBlock, 4);
    ferrox::LevelMeter in, out;
    for (auto _ : state) {
        in.addBlock(input.data(), input.size());
        out.addBlock(output.data(), output.size());
        benchmark::DoNotOptimize(in);
        benchmark::DoNotOptimize(out);
    }
    frameTime(state);
}

BENCHMARK(BM_Effect);
BENCHMARK(BM_Levels);

}  // namespace

BENCHMARK_MAIN();
