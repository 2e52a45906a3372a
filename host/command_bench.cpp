// ferrox-host bench PLUGIN: how fast the effect processes a fixed stereo noise signal, as frames per
// second and as a multiple of real time. Wall-clock time of the processing calls only; a warm-up of a
// quarter of a second runs first and is not counted.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "host/arguments.h"
#include "host/commands.h"
#include "host/host_error.h"
#include "host/numbers.h"
#include "host/parameter_settings.h"
#include "host/plugin.h"
#include "host/preset_option.h"
#include "host/process_buffers.h"

namespace ferrox {

namespace {

constexpr int kNoiseFrames = 1 << 16;

// Uniform white noise at −12 dBFS peak, from a fixed seed so every run processes the same signal.
template <typename Sample>
std::vector<Sample> noise() {
    std::vector<Sample> samples(2 * static_cast<std::size_t>(kNoiseFrames));
    std::uint32_t state = 0x2545F491u;
    for (Sample& s : samples) {
        state = state * 1664525u + 1013904223u;
        s = static_cast<Sample>((static_cast<double>(state >> 8) / 16777216.0 - 0.5) * 0.5);
    }
    return samples;
}

template <typename Sample>
double timeProcessing(Plugin& plugin, int block, std::uint64_t frames, std::uint64_t warmUpFrames) {
    ProcessBuffers<Sample> buffers(plugin.effect(), block);
    const std::vector<Sample> signal = noise<Sample>();
    int position = 0;
    auto run = [&](std::uint64_t count) {
        while (count > 0) {
            const int n = count < static_cast<std::uint64_t>(block) ? static_cast<int>(count) : block;
            if (position + n > kNoiseFrames) position = 0;
            buffers.loadInterleaved(signal.data() + 2 * static_cast<std::size_t>(position), 2, n);
            processBlock(plugin.effect(), buffers, n);
            position += n;
            count -= static_cast<std::uint64_t>(n);
        }
    };
    run(warmUpFrames);
    // Copying the input into the buffers is part of the timed loop, as in any host; it costs far less
    // than a frame of processing.
    const auto start = std::chrono::steady_clock::now();
    run(frames);
    const auto stop = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(stop - start).count();
}

}  // namespace

int runBench(int argc, char** argv) {
    Arguments args(argc, argv, {"seconds", "rate", "block", "set", "preset"}, {"double"});
    args.expectPositional(1, "PLUGIN");
    const double seconds = parseNumber(args.value("seconds", "60"), 0.001, 86400.0, "--seconds");
    const double rate = parseNumber(args.value("rate", "48000"), 1.0, 10.0e6, "--rate");
    const int block = static_cast<int>(parseInteger(args.value("block", "512"), 1, 65536, "--block"));
    const bool doublePrecision = args.has("double");

    Plugin plugin(args.positional()[0]);
    checkCanProcess(plugin, doublePrecision);
    const std::vector<ParameterSetting> settings = resolveSettings(plugin, args.values("set"));
    if (args.has("preset") && args.value("preset").empty())
        throw UsageError("--preset needs a preset name or a .fxp file");
    std::unique_ptr<PresetChoice> preset;
    if (args.has("preset"))
        preset = std::make_unique<PresetChoice>(resolvePreset(plugin, args.value("preset")));
    plugin.dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
    plugin.dispatch(effSetBlockSize, 0, block);
    if (preset) applyPreset(plugin, *preset);
    applySettings(plugin, settings);
    plugin.dispatch(effMainsChanged, 0, 1);

    const auto frames = static_cast<std::uint64_t>(std::max(1.0, std::round(seconds * rate)));
    const auto warmUp = static_cast<std::uint64_t>(std::max(1.0, std::round(0.25 * rate)));
    const double elapsed = doublePrecision ? timeProcessing<double>(plugin, block, frames, warmUp)
                                           : timeProcessing<float>(plugin, block, frames, warmUp);
    plugin.dispatch(effMainsChanged, 0, 0);

    const double framesPerSecond = elapsed > 0.0 ? static_cast<double>(frames) / elapsed : 0.0;
    std::printf("plug-in            %s\n", plugin.text(effGetEffectName).c_str());
    std::printf("signal             stereo white noise, -12 dBFS peak, %.0f Hz, %llu frames, block %d, %s\n",
                rate, static_cast<unsigned long long>(frames), block, doublePrecision ? "64-bit" : "32-bit");
    std::printf("time               %.6f s\n", elapsed);
    std::printf("frames per second  %.0f\n", framesPerSecond);
    std::printf("ns per frame       %.2f\n", framesPerSecond > 0.0 ? 1e9 / framesPerSecond : 0.0);
    std::printf("real-time factor   %.1f\n", framesPerSecond / rate);
    return 0;
}

}  // namespace ferrox
