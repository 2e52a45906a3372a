// ferrox-host editor PLUGIN [--screenshot FILE.png|FILE.jpg] [--seconds S] [--set NAME=VALUE]...: the
// plug-in's editor in a top-level window of the host's own, as a child of it. An audio thread feeds the
// effect a test tone in real time (with bursts above full scale, so meters move and clip indicators light)
// while the window thread calls the editor's idle about 30 times a second. With --seconds the window
// closes by itself after that time (else when the user closes it); --screenshot saves the window's
// pixels as PNG or JPEG (by its extension) at the end (after 2 seconds unless --seconds says otherwise). A
// parameter named "VU Hold" is switched on unless --set names it, so a hold needle shows too.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/arguments.h"
#include "host/chunk_file.h"
#include "host/commands.h"
#include "host/editor_host.h"
#include "host/editor_window.h"
#include "host/host_error.h"
#include "host/image_file.h"
#include "host/named_files.h"
#include "host/numbers.h"
#include "host/output_file.h"
#include "host/parameter_settings.h"
#include "host/plugin.h"
#include "host/preset_option.h"
#include "host/process_buffers.h"
#include "host/settings_line.h"
#include "host/state_chunk.h"
#include "host/state_options.h"
#include "host/state_outputs.h"

namespace ferrox {

namespace {

constexpr double kSampleRate = 48000.0;
constexpr int kBlockFrames = 512;
constexpr auto kIdlePeriod = std::chrono::milliseconds(33);

// A 1 kHz tone at -18 dBFS (a common 0 VU reference); every 1.5 s a 150 ms burst at 1.4 times full scale,
// unless steady.
class TestSignal {
  public:
    explicit TestSignal(bool steadyTone) : steady(steadyTone) {}
    float next() {
        const double t = static_cast<double>(frame++) / kSampleRate;
        const double inCycle = std::fmod(t, 1.5);
        const double amplitude = !steady && inCycle >= 0.5 && inCycle < 0.65 ? 1.4 : 0.125;
        return static_cast<float>(amplitude * std::sin(2.0 * 3.141592653589793 * 1000.0 * t));
    }

  private:
    bool steady;
    std::uint64_t frame = 0;
};

// Processes the test signal block by block at the pace of real time until stopped.
class AudioThread {
  public:
    AudioThread(Plugin& plugin, bool steady) : thread([this, &plugin, steady] { run(plugin, steady); }) {}
    ~AudioThread() {
        stop.store(true);
        thread.join();
    }
    AudioThread(const AudioThread&) = delete;
    AudioThread& operator=(const AudioThread&) = delete;

  private:
    void run(Plugin& plugin, bool steady) {
        ProcessBuffers<float> buffers(plugin.effect(), kBlockFrames);
        TestSignal signal(steady);
        std::vector<float> interleaved(2 * kBlockFrames);
        const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(kBlockFrames / kSampleRate));
        auto deadline = std::chrono::steady_clock::now();
        while (!stop.load()) {
            for (int i = 0; i < kBlockFrames; ++i) {
                const float x = signal.next();
                interleaved[2 * static_cast<std::size_t>(i)] = x;
                interleaved[2 * static_cast<std::size_t>(i) + 1] = x;
            }
            buffers.loadInterleaved(interleaved.data(), 2, kBlockFrames);
            processBlock(plugin.effect(), buffers, kBlockFrames);
            deadline += period;
            std::this_thread::sleep_until(deadline);
        }
    }

    std::atomic<bool> stop{false};
    std::thread thread;
};

struct EditorOptions : StateOptions {
    std::string plugin;
    std::string screenshot;
    double seconds = 0.0;  // 0: until the window is closed
    std::vector<std::string> settings;
    bool steady = false;  // --steady: the tone without its bursts
};

// Settings from the command line, plus "VU Hold" on when the plug-in has it and neither --set nor a
// restored state says otherwise.
std::vector<ParameterSetting> editorSettings(Plugin& plugin, const std::vector<std::string>& given,
                                             bool restoresState) {
    std::vector<ParameterSetting> settings = resolveSettings(plugin, given);
    for (int i = 0; i < plugin.parameterCount() && !restoresState; ++i) {
        if (plugin.parameterName(i) != "VU Hold") continue;
        bool named = false;
        for (const ParameterSetting& s : settings) named = named || s.index == i;
        if (!named) settings.insert(settings.begin(), ParameterSetting{i, 1.0f});
    }
    return settings;
}

int showEditor(const EditorOptions& o) {
    // The screenshot's file is checked, and its temporary file made, before the window opens.
    std::unique_ptr<OutputFile> screenshot;
    if (!o.screenshot.empty()) imageFormat(o.screenshot);
    if (!o.screenshot.empty() || !o.chunkOut.empty() || !o.presetOut.empty()) {
        NamedFiles files;
        files.reads(o.plugin, "the plug-in");
        if (!o.chunkIn.empty()) files.reads(o.chunkIn, "the chunk file");
        if (isPresetFile(o.preset)) files.reads(o.preset, "the preset file");
        if (!o.screenshot.empty()) files.writes(o.screenshot, "the screenshot");
        if (!o.chunkOut.empty()) files.writes(o.chunkOut, "the chunk file");
        if (!o.presetOut.empty()) files.writes(o.presetOut, "the preset file");
        files.check();
    }
    if (!o.screenshot.empty()) screenshot = std::make_unique<OutputFile>(o.screenshot);
    Plugin plugin(o.plugin);
    checkCanProcess(plugin, false);
    int width = 0, height = 0;
    editorSize(plugin, width, height);
    const std::vector<float> fresh = parameterValues(plugin);
    const std::vector<ParameterSetting> settings =
        editorSettings(plugin, o.settings, !o.chunkIn.empty() || !o.preset.empty());
    const StartingState starting = readStartingState(plugin, o);
    StateOutputs outputs = openStateOutputs(o.chunkOut, o.presetOut);
    plugin.dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(kSampleRate));
    plugin.dispatch(effSetBlockSize, 0, kBlockFrames);
    restoreChunk(plugin, starting.chunk);
    if (starting.preset) applyPreset(plugin, *starting.preset);
    applySettings(plugin, settings);
    plugin.dispatch(effMainsChanged, 0, 1);

    EditorWindow window(plugin.text(effGetEffectName), width, height);
    std::vector<unsigned char> shot;
    {
        OpenEditor editor(plugin, window.handle());
        AudioThread audio(plugin, o.steady);
        const auto start = std::chrono::steady_clock::now();
        const auto end = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                     std::chrono::duration<double>(o.seconds));
        for (auto next = start;
             window.pump() && (o.seconds <= 0.0 || std::chrono::steady_clock::now() < end);) {
            plugin.dispatch(effEditIdle);
            next += kIdlePeriod;
            std::this_thread::sleep_until(next);
        }
        if (!o.screenshot.empty()) {
            // A last idle draws what the audio left; the pump lets the windows paint it.
            plugin.dispatch(effEditIdle);
            window.pump();
            shot = window.capture();
        }
    }
    plugin.dispatch(effMainsChanged, 0, 0);
    if (!o.screenshot.empty()) {
        writeImage(*screenshot, imageFormat(o.screenshot), width, height, shot);
        std::printf("screenshot %s (%d x %d)\n", o.screenshot.c_str(), width, height);
    }
    reportAndSaveState(plugin, fresh, outputs);
    return 0;
}

}  // namespace

int runEditor(int argc, char** argv) {
    Arguments args(argc, argv,
                   {"screenshot", "seconds", "set", "chunk", "save-chunk", "preset", "save-preset"},
                   {"steady"});
    args.expectPositional(1, "PLUGIN");
    EditorOptions o;
    o.plugin = args.positional()[0];
    o.screenshot = args.value("screenshot");
    if (args.has("screenshot") && o.screenshot.empty()) throw UsageError("--screenshot needs a file name");
    if (args.has("seconds"))
        o.seconds = parseNumber(args.value("seconds"), 0.1, 86400.0, "--seconds");
    else if (!o.screenshot.empty())
        o.seconds = 2.0;
    o.settings = args.values("set");
    o.steady = args.has("steady");
    readStateOptions(args, o);
    return showEditor(o);
}

}  // namespace ferrox
