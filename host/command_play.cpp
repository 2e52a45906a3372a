// ferrox-host play PLUGIN FILE...: the files in a loop through the effect to the sound card, in real
// time, so the knobs can be heard as they turn. The editor is open when the plug-in has one and a
// display is there; a terminal shows a status line. Keys (in the terminal and in the editor's window):
// space pauses, b toggles the bypass (the dry signal), q ends; closing the window ends too. On the way
// out it prints the --set options that reproduce the state; --save-chunk and --save-preset keep it.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/arguments.h"
#include "host/audio_device.h"
#include "host/chunk_file.h"
#include "host/commands.h"
#include "host/console.h"
#include "host/editor_host.h"
#include "host/editor_window.h"
#include "host/host_error.h"
#include "host/levels.h"
#include "host/named_files.h"
#include "host/numbers.h"
#include "host/output_file.h"
#include "host/parameter_settings.h"
#include "host/play_engine.h"
#include "host/play_input.h"
#include "host/preset_option.h"
#include "host/read_ahead.h"
#include "host/settings_line.h"
#include "host/state_options.h"
#include "host/state_outputs.h"

namespace ferrox {

namespace {

// Shortest time between two effEditIdle calls, about 30 a second. The next one is due from the
// moment of the last, so a late turn of the loop is not made up by a burst.
constexpr auto kIdlePeriod = std::chrono::milliseconds(33);
constexpr auto kStatusPeriod = std::chrono::milliseconds(100);

struct PlayOptions : StateOptions {
    std::string plugin;
    std::vector<std::string> files;
    std::vector<std::string> settings;
    int block = 512;
    std::string audio;
};

PlayOptions parse(int argc, char** argv) {
    Arguments args(argc, argv, {"set", "chunk", "save-chunk", "preset", "save-preset", "block", "audio"}, {});
    const std::vector<std::string>& positional = args.positional();
    // expectPositional runs only with fewer than two arguments, so any number of files may follow
    // the plug-in.
    if (positional.size() < 2) args.expectPositional(2, "PLUGIN FILE");
    PlayOptions o;
    o.plugin = positional.front();
    o.files.assign(positional.begin() + 1, positional.end());
    o.settings = args.values("set");
    readStateOptions(args, o);
    o.block = static_cast<int>(parseInteger(args.value("block", "512"), 1, 65536, "--block"));
    o.audio = args.value("audio");
    // Only an --audio that was given and left empty is refused; without the option the empty
    // string goes on to AudioDevice.
    if (args.has("audio") && o.audio.empty()) throw UsageError("--audio needs a sound system");
    return o;
}

// Minutes and seconds to a tenth, the seconds padded to four characters: 65.0 gives 1 minute and
// 5.0 left, shown as "1:05.0".
std::string clock(double seconds) {
    char text[32];
    const int minutes = static_cast<int>(seconds / 60.0);
    std::snprintf(text, sizeof text, "%d:%04.1f", minutes, seconds - 60.0 * minutes);
    return text;
}

std::string peakText(float peak) {
    const std::string db = formatDbfs(static_cast<double>(peak));
    return db == "-inf" ? "  -inf" : db;
}

// "  0:12.3 / 0:30.0  in -12.3 dBFS  out -10.1 dBFS  xruns 0  paused  bypass"
std::string status(PlayEngine& engine, const ReadAhead& files) {
    const double rate = files.sampleRate();
    // The position runs on over the loops, so the remainder is the place within the current pass:
    // with a loop of 1323000 frames at 44100 Hz, position 1865430 leaves 542430, shown as 0:12.3.
    // The loop must hold at least one frame.
    const std::uint64_t at = engine.position() % files.loopFrames();
    std::string text =
        clock(static_cast<double>(at) / rate) + " / " + clock(static_cast<double>(files.loopFrames()) / rate);
    text += "  in " + peakText(engine.takeInputPeak()) + "  out " + peakText(engine.takeOutputPeak()) +
            " dBFS  xruns " + std::to_string(engine.xruns());
    if (engine.paused()) text += "  paused";
    if (engine.bypassed()) text += "  bypass";
    return text;
}

// Carries out commands from both the terminal and the editor's window. It holds references only,
// so the plug-in and the engine must outlive it.
class Session {
  public:
    Session(Plugin& plugin, PlayEngine& engine) : plugin_(plugin), engine_(engine) {}

    // False when the command ends the play.
    bool apply(const PlayCommand& command) {
        switch (command.kind) {
            case PlayCommand::pause:
                // The toggle starts from the engine's own state, so keys from either source act on
                // the same switch.
                engine_.setPaused(!engine_.paused());
                return true;
            case PlayCommand::bypass:
                engine_.setBypassed(!engine_.bypassed());
                return true;
            case PlayCommand::quit:
                return false;
            case PlayCommand::set:
                // A HostError from a setting entered during play costs a message, not the session.
                try {
                    applySettings(plugin_, resolveSettings(plugin_, {command.setting}));
                } catch (const HostError& e) {
                    std::fprintf(stderr, "ferrox-host play: %s\n", e.what());
                }
                return true;
        }
        return true;
    }

  private:
    Plugin& plugin_;
    PlayEngine& engine_;
};

// An empty DISPLAY counts as none, like an unset one.
bool displayThere() {
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
}

int play(const PlayOptions& o) {
    NamedFiles named;
    named.reads(o.plugin, "the plug-in");
    if (!o.chunkIn.empty()) named.reads(o.chunkIn, "the chunk file");
    for (const std::string& file : o.files) named.reads(file, "the input file");
    if (isPresetFile(o.preset)) named.reads(o.preset, "the preset file");
    if (!o.chunkOut.empty()) named.writes(o.chunkOut, "the chunk file");
    if (!o.presetOut.empty()) named.writes(o.presetOut, "the preset file");
    // The check comes after every name is gathered and before the plug-in is loaded or an output
    // is opened.
    named.check();
    Plugin plugin(o.plugin);
    checkCanProcess(plugin, false);
    // Taken before the chunk, the preset and the settings change anything: the report at the end
    // needs these values for comparison.
    const std::vector<float> fresh = parameterValues(plugin);
    // Resolved early, so that a bad --set ends the command before any sound, but applied only
    // after the chunk and the preset.
    const std::vector<ParameterSetting> settings = resolveSettings(plugin, o.settings);
    const StartingState starting = readStartingState(plugin, o);
    StateOutputs outputs = openStateOutputs(o.chunkOut, o.presetOut);

    ReadAhead files(o.files);
    plugin.dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(files.sampleRate()));
    plugin.dispatch(effSetBlockSize, 0, o.block);
    VstSpeakerArrangement arrangement{};
    arrangement.type = files.channels() == 1 ? kSpeakerArrMono : kSpeakerArrStereo;
    arrangement.numChannels = files.channels();
    // VST 2 takes the input arrangement in the value and the output arrangement in the pointer;
    // passing the same one twice asks for equal channels in and out.
    plugin.dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&arrangement), &arrangement);
    // Later steps win: a preset overrides the chunk, and --set overrides both.
    restoreChunk(plugin, starting.chunk);
    if (starting.preset) applyPreset(plugin, *starting.preset);
    applySettings(plugin, settings);
    plugin.dispatch(effMainsChanged, 0, 1);

    // The editor is declared after the window whose handle it uses, so it is also destroyed first
    // when an exception leaves this function.
    std::unique_ptr<EditorWindow> window;
    std::unique_ptr<OpenEditor> editor;
    if (plugin.hasFlag(effFlagsHasEditor) && displayThere()) {
        // Without its window the play still goes on, in the terminal.
        try {
            int width = 0, height = 0;
            editorSize(plugin, width, height);
            window = std::make_unique<EditorWindow>(plugin.text(effGetEffectName), width, height);
            editor = std::make_unique<OpenEditor>(plugin, window->handle());
        } catch (const HostError& e) {
            // When OpenEditor throws, the window already exists. Both are cleared because the loop
            // below tests each of them on its own.
            editor.reset();
            window.reset();
            std::printf("editor    not shown: %s\n", e.what());
        }
    }

    PlayInput input;
    const bool showStatus = stderrIsTerminal();
    {
        // Reading starts before the engine and the device exist. At the end of this block the
        // device goes first, then the engine, and only after that is the editor closed and the
        // effect suspended.
        files.start();
        PlayEngine engine(plugin, files.ring(), files.channels(), o.block);
        AudioDevice device(o.audio, files.sampleRate(), "ferrox-host", engine);
        std::printf("playing   %zu file%s, %d channel%s at %d Hz, block %d, through %s\n", o.files.size(),
                    o.files.size() == 1 ? "" : "s", files.channels(), files.channels() == 1 ? "" : "s",
                    files.sampleRate(), o.block, device.describe().c_str());
        std::printf("keys      space pauses, b toggles the bypass, q ends%s\n",
                    window ? " (also in the editor's window)" : "");
        // Buffered lines must be out before the status line starts on stderr.
        std::fflush(stdout);

        Session session(plugin, engine);
        auto nextIdle = std::chrono::steady_clock::now();
        auto nextStatus = nextIdle;
        for (bool going = true; going;) {
            // Once a command has ended the play, the short circuit keeps the remaining ones from
            // being applied.
            for (const PlayCommand& command : input.poll(10)) going = going && session.apply(command);
            if (window) {
                going = going && window->pump();
                for (char key : window->takeTypedKeys()) {
                    PlayCommand command;
                    // Keys that stand for no command are dropped here.
                    if (PlayInput::fromKey(key, command)) going = going && session.apply(command);
                }
            }
            const auto now = std::chrono::steady_clock::now();
            if (editor && now >= nextIdle) {
                plugin.dispatch(effEditIdle);
                nextIdle = now + kIdlePeriod;
            }
            if (showStatus && now >= nextStatus) {
                // The carriage return rewrites the line in place, and the escape sequence erases
                // what a longer one left behind, such as "bypass" after it is switched off.
                std::fprintf(stderr, "\r%s\033[K", status(engine, files).c_str());
                nextStatus = now + kStatusPeriod;
            }
            // The reader's failure is picked up here on each turn; the throw leaves the block and
            // so takes down the device and the engine.
            const std::string failure = files.failure();
            if (!failure.empty()) throw HostError(failure);
        }
        if (showStatus) std::fprintf(stderr, "\n");
    }
    editor.reset();
    window.reset();
    // Suspends the effect, the counterpart of the resume before the loop; the state is read
    // afterwards, when no audio is running.
    plugin.dispatch(effMainsChanged, 0, 0);

    reportAndSaveState(plugin, fresh, outputs);
    return 0;
}

}  // namespace

int runPlay(int argc, char** argv) { return play(parse(argc, argv)); }

}  // namespace ferrox
