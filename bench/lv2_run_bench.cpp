// The LV2 edition's run against the VST 2.4 edition's processReplacing, at 48 kHz in blocks of 512
// frames, at the defaults and with a filter port (or parameter) changed before every block.
//   plain edition: the deliverables themselves, the bundle's binary through lilv and KT27.so through
//     dlopen, as hosts load them;
//   edition with editor: both in this process, the VST edition with its editor open on a headless
//     frame so that both meter every frame (the LV2 edition always feeds its meter ports).
// Compare the pairs' real-time factors (or times): run should cost within 5 % of processReplacing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "editor/ferrox_tapedeck_gui.h"
#include "lv2/control_ports.h"
#include "lv2/tape_plugin.h"
#include "platform/vst/aeffeditor.h"
#include "shell/ferrox_tapedeck.h"
#include "tests/lv2/lilv_host.h"
#include "tests/stress/effect_host.h"

namespace {

constexpr double kRate = 48000.0;
constexpr std::uint32_t kBlock = 512;
constexpr std::size_t kBlocks = 64;

struct Programme {
    std::vector<float> left, right, outLeft, outRight;
    Programme() : left(kBlock * kBlocks), right(kBlock * kBlocks), outLeft(kBlock), outRight(kBlock) {
        std::uint32_t noise = 12345;
        for (std::size_t i = 0; i < left.size(); ++i) {
            noise = noise * 1664525u + 1013904223u;
            const double n = static_cast<double>(noise >> 8) / 16777216.0 - 0.5;
            left[i] = static_cast<float>(0.4 * std::sin(0.031 * static_cast<double>(i)) + 0.1 * n);
            right[i] = static_cast<float>(0.4 * std::sin(0.047 * static_cast<double>(i)) - 0.1 * n);
        }
    }
    float* in(int channel, std::size_t block) {
        return (channel == 0 ? left : right).data() + block * kBlock;
    }
};

void setCounters(benchmark::State& state) {
    const double frames = static_cast<double>(state.iterations()) * kBlock;
    state.counters["realtime_factor"] = benchmark::Counter(frames / kRate, benchmark::Counter::kIsRate);
}

// "EQ RecHi" alternating between two values: the equaliser is redesigned before every block.
float recHi(std::size_t block) { return (block & 1u) != 0 ? 0.6f : 0.4f; }

void BM_VstWithEditor(benchmark::State& state) {
    const bool automate = state.range(0) != 0;
    Programme audio;
    FerroxTapedeck effect(nullptr);
    effect.setSampleRate(static_cast<float>(kRate));
    effect.getEditor()->open(nullptr);  // headless frame: the meters are fed
    std::size_t b = 0;
    for (auto _ : state) {
        if (automate) effect.setParameter(4, recHi(b));
        float* in[2] = {audio.in(0, b), audio.in(1, b)};
        float* out[2] = {audio.outLeft.data(), audio.outRight.data()};
        effect.processReplacing(in, out, kBlock);
        benchmark::DoNotOptimize(audio.outLeft.data());
        b = (b + 1) % kBlocks;
    }
    effect.getEditor()->close();
    setCounters(state);
}

void BM_Lv2WithEditor(benchmark::State& state) {
    const bool automate = state.range(0) != 0;
    Programme audio;
    const ferrox::lv2::EditionPorts& ports = ferrox::lv2::portsOf(ferrox::kEditionWithEditor);
    ferrox::lv2::TapePlugin plugin(ports, kRate, 1);
    std::vector<float> controls(static_cast<std::size_t>(ports.controlCount));
    for (std::size_t i = 0; i < controls.size(); ++i) {
        controls[i] = ports.controls[i].defaultValue;
        plugin.connect(ferrox::lv2::kFirstControl + static_cast<std::uint32_t>(i), &controls[i]);
    }
    float vu = 0.0f, peak = 0.0f;
    plugin.connect(plugin.vuPort(), &vu);
    plugin.connect(plugin.peakPort(), &peak);
    plugin.activate();
    std::size_t b = 0;
    for (auto _ : state) {
        if (automate) controls[4] = ferrox::lv2::toPortValue(ports.controls[4], recHi(b));
        plugin.connect(0, audio.in(0, b));
        plugin.connect(1, audio.in(1, b));
        plugin.connect(2, audio.outLeft.data());
        plugin.connect(3, audio.outRight.data());
        plugin.run(kBlock);
        benchmark::DoNotOptimize(audio.outLeft.data());
        b = (b + 1) % kBlocks;
    }
    setCounters(state);
}

void BM_VstPlain(benchmark::State& state) {
    const bool automate = state.range(0) != 0;
    Programme audio;
    stress::Effect effect(stress::kEditions[1]);
    if (!effect.valid()) {
        state.SkipWithError("KT27.so did not load");
        return;
    }
    effect.reconfigure(static_cast<float>(kRate), kBlock);
    std::size_t b = 0;
    for (auto _ : state) {
        if (automate) effect.set(4, recHi(b));
        float* in[2] = {audio.in(0, b), audio.in(1, b)};
        float* out[2] = {audio.outLeft.data(), audio.outRight.data()};
        effect.process(in, out, kBlock);
        benchmark::DoNotOptimize(audio.outLeft.data());
        b = (b + 1) % kBlocks;
    }
    setCounters(state);
}

void BM_Lv2Plain(benchmark::State& state) {
    const bool automate = state.range(0) != 0;
    Programme audio;
    lv2test::Instance plugin(ferrox::lv2::portsOf(ferrox::kPlainEdition).uri, kRate);
    if (!plugin.valid()) {
        state.SkipWithError("the LV2 bundle did not load");
        return;
    }
    const ferrox::lv2::ControlPort& port = ferrox::lv2::portsOf(ferrox::kPlainEdition).controls[4];
    std::size_t b = 0;
    for (auto _ : state) {
        if (automate) plugin.value(ferrox::lv2::kFirstControl + 4) = ferrox::lv2::toPortValue(port, recHi(b));
        plugin.run(audio.in(0, b), audio.in(1, b), audio.outLeft.data(), audio.outRight.data(), kBlock);
        benchmark::DoNotOptimize(audio.outLeft.data());
        b = (b + 1) % kBlocks;
    }
    setCounters(state);
}

// Pairs side by side, each at the defaults (0) and automated (1).
BENCHMARK(BM_VstWithEditor)->Name("KT27G/vst/processReplacing")->Arg(0)->Arg(1);
BENCHMARK(BM_Lv2WithEditor)->Name("KT27G/lv2/run")->Arg(0)->Arg(1);
BENCHMARK(BM_VstPlain)->Name("KT27/vst/processReplacing")->Arg(0)->Arg(1);
BENCHMARK(BM_Lv2Plain)->Name("KT27/lv2/run")->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
