// ferrox-host render PLUGIN IN OUT: an audio file through the effect, block by block, at the file's
// sample rate. OUT is written beside itself under a temporary name and renamed when complete, so a
// failed render leaves no half-written file and never touches IN.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "host/arguments.h"
#include "host/audio_file.h"
#include "host/binary_file.h"
#include "host/commands.h"
#include "host/console.h"
#include "host/host_error.h"
#include "host/levels.h"
#include "host/numbers.h"
#include "host/parameter_settings.h"
#include "host/plugin.h"
#include "host/process_buffers.h"
#include "host/progress_bar.h"

namespace ferrox {

namespace {

constexpr std::size_t kMaxChunkBytes = 64 * 1024 * 1024;

struct RenderOptions {
    std::string pluginPath, inputPath, outputPath;
    std::vector<std::string> settings;
    std::string chunkIn, chunkOut;
    int block = 512;
    bool doublePrecision = false;
};

// Removes the temporary output unless the render got as far as renaming it.
class TemporaryFile {
  public:
    explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
    ~TemporaryFile() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove(path_, ec);
    }
    const std::string& path() const { return path_; }
    void moveTo(const std::string& destination) {
        std::error_code ec;
        std::filesystem::rename(path_, destination, ec);
        if (ec) throw HostError("cannot write " + destination + ": " + ec.message());
        path_.clear();
    }

  private:
    std::string path_;
};

struct Levels {
    LevelMeter input, output;
    std::uint64_t frames = 0;
    std::uint64_t beyondFullScale = 0;  // output samples an integer encoding has to clip
};

template <typename Sample>
Levels stream(Plugin& plugin, AudioReader& reader, AudioWriter& writer, int block) {
    const int channels = reader.channels();
    ProcessBuffers<Sample> buffers(plugin.effect(), block);
    std::vector<Sample> in(static_cast<std::size_t>(block) * static_cast<std::size_t>(channels));
    std::vector<Sample> out(in.size());
    Levels levels;
    ProgressBar progress(reader.frames());
    for (;;) {
        const int frames = static_cast<int>(reader.read(in.data(), block));
        if (frames <= 0) break;
        const std::size_t samples = static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels);
        for (std::size_t i = 0; i < samples; ++i) levels.input.add(static_cast<double>(in[i]));
        buffers.loadInterleaved(in.data(), channels, frames);
        buffers.clearOutputs(frames);
        processBlock(plugin.effect(), buffers, frames);
        buffers.storeInterleaved(out.data(), channels, frames);
        for (std::size_t i = 0; i < samples; ++i) {
            const double sample = static_cast<double>(out[i]);
            levels.output.add(sample);
            if (sample > 1.0 || sample < -1.0) ++levels.beyondFullScale;
        }
        writer.write(out.data(), frames);
        levels.frames += static_cast<std::uint64_t>(frames);
        progress.update(levels.frames);
    }
    progress.finish();
    return levels;
}

void refuseOverwrite(const std::string& input, const std::string& target, const std::string& what) {
    if (target == input || sameFile(input, target)) {
        throw HostError(what + " " + target + " is the input file; refusing to overwrite it");
    }
}

RenderOptions parse(int argc, char** argv) {
    Arguments args(argc, argv, {"set", "chunk", "save-chunk", "block"}, {"double"});
    args.expectPositional(3, "PLUGIN IN OUT");
    RenderOptions o;
    o.pluginPath = args.positional()[0];
    o.inputPath = args.positional()[1];
    o.outputPath = args.positional()[2];
    o.settings = args.values("set");
    o.chunkIn = args.value("chunk");
    o.chunkOut = args.value("save-chunk");
    if (args.has("chunk") && o.chunkIn.empty()) throw UsageError("--chunk needs a file name");
    if (args.has("save-chunk") && o.chunkOut.empty()) throw UsageError("--save-chunk needs a file name");
    o.block = static_cast<int>(parseInteger(args.value("block", "512"), 1, 65536, "--block"));
    o.doublePrecision = args.has("double");
    return o;
}

}  // namespace

int runRender(int argc, char** argv) {
    const RenderOptions o = parse(argc, argv);

    AudioReader reader(o.inputPath);
    if (reader.channels() < 1 || reader.channels() > 2) {
        throw HostError(o.inputPath + " has " + std::to_string(reader.channels()) +
                        " channels; only mono and stereo files can be rendered");
    }
    if (reader.sampleRate() <= 0) throw HostError(o.inputPath + " has no valid sample rate");
    refuseOverwrite(o.inputPath, o.outputPath, "output");
    if (!o.chunkOut.empty()) refuseOverwrite(o.inputPath, o.chunkOut, "chunk file");
    if (!o.chunkOut.empty() && (o.chunkOut == o.outputPath || sameFile(o.chunkOut, o.outputPath))) {
        throw HostError("the chunk file and the output file are the same: " + o.chunkOut);
    }

    Plugin plugin(o.pluginPath);
    checkCanProcess(plugin, o.doublePrecision);
    const std::vector<ParameterSetting> settings = resolveSettings(plugin, o.settings);
    std::vector<unsigned char> chunk;
    if (!o.chunkIn.empty()) chunk = readBinaryFile(o.chunkIn, kMaxChunkBytes);
    if ((!o.chunkIn.empty() || !o.chunkOut.empty()) && !plugin.hasFlag(effFlagsProgramChunks)) {
        throw HostError(o.pluginPath + ": the effect does not keep its state in chunks");
    }

    const int format = outputFormat(reader.format(), o.outputPath, reader.channels(), reader.sampleRate());
    const std::string partial = o.outputPath + ".partial";
    refuseOverwrite(o.inputPath, partial, "temporary output");
    TemporaryFile temporary(partial);
    AudioWriter writer(temporary.path(), o.outputPath, format, reader.channels(), reader.sampleRate());

    // The order a host follows when it loads a project: rate and block size, the saved state, the
    // user's changes, then resume.
    plugin.dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(reader.sampleRate()));
    plugin.dispatch(effSetBlockSize, 0, o.block);
    VstSpeakerArrangement arrangement{};
    arrangement.type = reader.channels() == 1 ? kSpeakerArrMono : kSpeakerArrStereo;
    arrangement.numChannels = reader.channels();
    plugin.dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&arrangement), &arrangement);
    if (!chunk.empty()) {
        plugin.dispatch(effSetChunk, 0, static_cast<VstIntPtr>(chunk.size()), chunk.data());
    }
    applySettings(plugin, settings);
    plugin.dispatch(effMainsChanged, 0, 1);
    const Levels levels = o.doublePrecision ? stream<double>(plugin, reader, writer, o.block)
                                            : stream<float>(plugin, reader, writer, o.block);
    plugin.dispatch(effMainsChanged, 0, 0);

    if (!o.chunkOut.empty()) {
        void* data = nullptr;
        const VstIntPtr size = plugin.dispatch(effGetChunk, 0, 0, &data);
        if (size <= 0 || data == nullptr) throw HostError(o.pluginPath + ": the effect gave no state chunk");
        if (static_cast<std::size_t>(size) > kMaxChunkBytes) {
            throw HostError(o.pluginPath + ": the effect's state chunk is implausibly large");
        }
        writeBinaryFile(o.chunkOut, data, static_cast<std::size_t>(size));
    }
    writer.close();
    temporary.moveTo(o.outputPath);

    std::printf("rendered  %llu frames, %d channel%s at %d Hz, block %d, %s processing\n",
                static_cast<unsigned long long>(levels.frames), reader.channels(),
                reader.channels() == 1 ? "" : "s", reader.sampleRate(), o.block,
                o.doublePrecision ? "64-bit" : "32-bit");
    std::printf("wrote     %s (%s)\n", o.outputPath.c_str(), describeFormat(format).c_str());
    std::printf("input     %s\n", levels.input.describe().c_str());
    std::printf("output    %s\n", levels.output.describe().c_str());
    const int encoding = format & SF_FORMAT_SUBMASK;
    if (levels.beyondFullScale > 0 && encoding != SF_FORMAT_FLOAT && encoding != SF_FORMAT_DOUBLE) {
        std::printf("clipped   %llu samples beyond full scale (the output encoding is integer)\n",
                    static_cast<unsigned long long>(levels.beyondFullScale));
    }
    return 0;
}

}  // namespace ferrox
