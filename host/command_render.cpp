// ferrox-host render PLUGIN IN... OUT: audio files through the effect, block by block. Every input is
// read, and every output checked and opened under a temporary name, before the first render starts;
// an output replaces its file only when complete, so a failed or interrupted render leaves what was
// there, and never touches an input.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "host/arguments.h"
#include "host/audio_file.h"
#include "host/audio_format.h"
#include "host/chunk_file.h"
#include "host/commands.h"
#include "host/console.h"
#include "host/container_check.h"
#include "host/float_wav_header.h"
#include "host/host_error.h"
#include "host/levels.h"
#include "host/named_files.h"
#include "host/numbers.h"
#include "host/output_file.h"
#include "host/parameter_settings.h"
#include "host/plugin.h"
#include "host/preset_option.h"
#include "host/process_buffers.h"
#include "host/render_stream.h"
#include "host/state_options.h"

namespace ferrox {

namespace {

namespace fs = std::filesystem;

// Also the lower limit of --rate itself. At 1 Hz, a single input frame would become 48000 frames
// with --rate 48000.
constexpr int kMinRateToResample = 1000;

struct RenderOptions : StateOptions {
    std::string pluginPath;
    std::vector<std::string> inputs;
    std::string output;  // a file, or a folder that receives each input's name
    bool intoFolder = false;
    std::vector<std::string> settings;
    int block = 512;
    bool doublePrecision = false;
    double tailSeconds = 0.0;
    int rate = 0;           // 0: each file's own
    bool rateDown = false;  // --rate may lie below a file's rate
    bool acceptTruncated = false;
    int jobs = 1;  // files rendered at once
};

// One input and the output made of it, both open before any render starts.
struct Job {
    // Filled in stages by prepareJobs: the paths for all jobs first, then the readers, then the
    // outputs.
    std::string inputPath, outputPath;
    std::unique_ptr<AudioReader> reader;
    std::string damage;  // what --accept-truncated let through
    int format = 0;
    // Declared before the writer that is built on it, so the writer is destroyed first.
    std::unique_ptr<OutputFile> output;
    std::unique_ptr<AudioWriter> writer;
};

// With the error code, a path that does not exist or cannot be examined is simply no folder
// instead of an exception.
bool isFolder(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// One file per core, unless FERROX_JOBS says how many.
int defaultJobs() {
    const char* given = std::getenv("FERROX_JOBS");
    // A variable that is set but empty counts as unset.
    if (given != nullptr && *given != '\0')
        return static_cast<int>(parseInteger(given, 1, 1024, "FERROX_JOBS"));
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the number is unknown; one job is then used.
    return cores == 0 ? 1 : static_cast<int>(cores);
}

RenderOptions parse(int argc, char** argv) {
    Arguments args(argc, argv,
                   {"set", "chunk", "save-chunk", "preset", "save-preset", "block", "tail", "rate", "jobs"},
                   {"double", "accept-truncated", "rate-down"});
    const std::vector<std::string>& positional = args.positional();
    if (positional.size() < 3) args.expectPositional(3, "PLUGIN IN OUT");
    RenderOptions o;
    o.pluginPath = positional.front();
    // Everything between the plug-in and the last argument is an input: of "fx a.wav b.wav out",
    // a.wav and b.wav are read and out receives them.
    o.inputs.assign(positional.begin() + 1, positional.end() - 1);
    o.output = positional.back();
    o.intoFolder = isFolder(o.output);
    if (o.inputs.size() > 1 && !o.intoFolder) {
        throw UsageError("with several inputs the last argument must be an existing folder, not " + o.output);
    }
    o.settings = args.values("set");
    readStateOptions(args, o);
    // Each input has an effect of its own and so a final state of its own; one file could not hold
    // several. renderOne also relies on this, since it writes and commits the state files for
    // whichever input it renders.
    if (!o.chunkOut.empty() && o.inputs.size() > 1) throw UsageError("--save-chunk takes a single input");
    if (!o.presetOut.empty() && o.inputs.size() > 1) throw UsageError("--save-preset takes a single input");
    o.block = static_cast<int>(parseInteger(args.value("block", "512"), 1, 65536, "--block"));
    o.doublePrecision = args.has("double");
    o.tailSeconds = parseNumber(args.value("tail", "0"), 0.0, 3600.0, "--tail");
    // The rate stays 0 unless given, and the accepted range starts at 1000, so 0 can stand for
    // "not given" from here on.
    if (args.has("rate"))
        o.rate = static_cast<int>(parseInteger(args.value("rate"), 1000, 1536000, "--rate"));
    o.rateDown = args.has("rate-down");
    if (o.rateDown && o.rate == 0) throw UsageError("--rate-down goes with --rate");
    o.acceptTruncated = args.has("accept-truncated");
    // The default is worked out only without --jobs, so an invalid FERROX_JOBS does no harm when
    // the option is given.
    o.jobs = static_cast<int>(args.has("jobs") ? parseInteger(args.value("jobs"), 1, 1024, "--jobs")
                                               : defaultJobs());
    return o;
}

// `problem` receives what is wrong with a damaged file that --accept-truncated lets through.
std::unique_ptr<AudioReader> openInput(const std::string& path, bool acceptTruncated, std::string& problem) {
    auto reader = std::make_unique<AudioReader>(path, acceptTruncated);
    if (reader->channels() < 1 || reader->channels() > 2) {
        throw HostError(path + " has " + std::to_string(reader->channels()) +
                        " channels; only mono and stereo files can be rendered");
    }
    if (reader->sampleRate() <= 0) throw HostError(path + " has no valid sample rate");
    // Filled in even when the damage is accepted, so that the summary can mention it.
    problem = containerProblem(path);
    if (!problem.empty() && !acceptTruncated) {
        throw HostError(path + " is damaged or cut short: " + problem +
                        " (--accept-truncated renders what it holds)");
    }
    return reader;
}

std::vector<Job> prepareJobs(const RenderOptions& o) {
    // Nothing the command names is written unless it is an output.
    NamedFiles files;
    files.reads(o.pluginPath, "the plug-in");
    if (!o.chunkIn.empty()) files.reads(o.chunkIn, "the chunk file");
    for (const std::string& input : o.inputs) files.reads(input, "the input file");
    if (!o.chunkOut.empty()) files.writes(o.chunkOut, "the chunk file");
    if (isPresetFile(o.preset)) files.reads(o.preset, "the preset file");
    if (!o.presetOut.empty()) files.writes(o.presetOut, "the preset file");

    std::vector<Job> jobs;
    std::set<std::string> outputs;
    for (const std::string& input : o.inputs) {
        Job job;
        job.inputPath = input;
        // Only the file name is kept: in/a.wav rendered into out becomes out/a.wav.
        job.outputPath = o.intoFolder ? (fs::path(o.output) / fs::path(input).filename()).string() : o.output;
        // weakly_canonical resolves links and dots yet accepts a file that does not exist, so
        // different spellings of one path compare equal. Inputs x/a.wav and y/a.wav into one
        // folder collide here.
        if (!outputs.insert(fs::weakly_canonical(job.outputPath).string()).second) {
            throw HostError("two inputs would be written to " + job.outputPath);
        }
        files.writes(job.outputPath, "the output");
        jobs.push_back(std::move(job));
    }
    // Must follow the loop above, which adds the outputs to the names, and precede the first
    // output opened below.
    files.check();
    // All inputs are opened and checked before the next loop creates any output, so a bad last
    // input is found while nothing has been created.
    for (Job& job : jobs) {
        job.reader = openInput(job.inputPath, o.acceptTruncated, job.damage);
        // Resampled from a rate so low, one block would become a vast stretch of audio.
        if (o.rate != 0 && job.reader->sampleRate() < kMinRateToResample) {
            throw HostError(
                job.inputPath + " has a sample rate of " + std::to_string(job.reader->sampleRate()) +
                " Hz; --rate needs a file of at least " + std::to_string(kMinRateToResample) + " Hz");
        }
        // --rate oversamples; below the file's rate it would take away the top of its band.
        if (o.rate != 0 && o.rate < job.reader->sampleRate() && !o.rateDown) {
            throw UsageError("--rate " + std::to_string(o.rate) + " is below the " +
                             std::to_string(job.reader->sampleRate()) + " Hz of " + job.inputPath +
                             " and would remove everything above " + std::to_string(o.rate / 2) +
                             " Hz; --rate oversamples (--rate-down processes below the file's rate)");
        }
        job.format = outputFormat(job.reader->format(), job.outputPath, job.reader->channels(),
                                  job.reader->sampleRate());
    }
    for (Job& job : jobs) {
        job.output = std::make_unique<OutputFile>(job.outputPath);
        // The writer gets the file's own sample rate, not --rate, which sets only the rate of the
        // processing.
        job.writer = std::make_unique<AudioWriter>(*job.output, job.format, job.reader->channels(),
                                                   job.reader->sampleRate());
    }
    return jobs;
}

void printSummary(const Job& job, const RenderOptions& o, const StreamResult& result) {
    const AudioReader& reader = *job.reader;
    std::string processing = std::to_string(reader.sampleRate()) + " Hz";
    if (o.rate != 0 && o.rate != reader.sampleRate())
        processing += ", processed at " + std::to_string(o.rate) + " Hz";
    std::printf("rendered  %llu frames, %d channel%s at %s, block %d, %s processing\n",
                static_cast<unsigned long long>(result.framesWritten), reader.channels(),
                reader.channels() == 1 ? "" : "s", processing.c_str(), o.block,
                o.doublePrecision ? "64-bit" : "32-bit");
    // Reached only with --rate-down, since prepareJobs refuses a lower rate otherwise.
    if (o.rate != 0 && o.rate < reader.sampleRate()) {
        std::printf("band      processed at %d Hz: nothing above %d Hz of the input remains\n", o.rate,
                    o.rate / 2);
    }
    if (!job.damage.empty()) std::printf("damaged   %s: %s\n", job.inputPath.c_str(), job.damage.c_str());
    // Reached only with --accept-truncated; without it render() throws on the same condition.
    if (reader.frames() > result.framesRead) {
        std::printf("damaged   %s: only %llu of the %llu frames its header announces could be read\n",
                    job.inputPath.c_str(), static_cast<unsigned long long>(result.framesRead),
                    static_cast<unsigned long long>(reader.frames()));
    }
    if (result.framesWritten > result.framesRead) {
        std::printf("tail      %llu frames of silence after the input's %llu\n",
                    static_cast<unsigned long long>(result.framesWritten - result.framesRead),
                    static_cast<unsigned long long>(result.framesRead));
    }
    std::printf("wrote     %s (%s)\n", job.outputPath.c_str(), describeFormat(job.format).c_str());
    std::printf("input     %s\n", result.input.describe().c_str());
    std::printf("output    %s\n", result.output.describe().c_str());
    // Samples beyond full scale are lost in an integer encoding but kept in a float one, hence the
    // two messages.
    if (result.beyondFullScale > 0 && encodingClips(job.format)) {
        std::printf("clipped   %llu samples beyond full scale (the output encoding is integer)\n",
                    static_cast<unsigned long long>(result.beyondFullScale));
    } else if (result.beyondFullScale > 0) {
        std::printf(
            "over      the output peaks %s dB over full scale in %llu samples: kept in the file, but most "
            "players will clip it (turn the output down by that much)\n",
            formatDbfs(result.output.peak()).c_str(),
            static_cast<unsigned long long>(result.beyondFullScale));
    }
}

// Runs one input through one effect, up to the closed but not yet committed output. The caller
// commits, so a throw from here leaves the target file as it was.
StreamResult render(Plugin& plugin, Job& job, const RenderOptions& o, const std::vector<unsigned char>& chunk,
                    const PresetChoice* preset, const std::vector<ParameterSetting>& settings) {
    AudioReader& reader = *job.reader;
    // The effect is told the rate it will really process at, which differs from the file's when
    // --rate is given.
    const int rate = o.rate != 0 ? o.rate : reader.sampleRate();
    // The order a host follows when it loads a project: rate and block size, the saved state, the
    // user's changes, then resume.
    plugin.dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
    plugin.dispatch(effSetBlockSize, 0, o.block);
    VstSpeakerArrangement arrangement{};
    arrangement.type = reader.channels() == 1 ? kSpeakerArrMono : kSpeakerArrStereo;
    arrangement.numChannels = reader.channels();
    // The value carries the input arrangement and the pointer the output one; both are the same,
    // so the effect has as many channels out as in.
    plugin.dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&arrangement), &arrangement);
    // The order decides who wins: the preset overrides the chunk, and the settings override both.
    restoreChunk(plugin, chunk);
    if (preset != nullptr) applyPreset(plugin, *preset);
    applySettings(plugin, settings);
    plugin.dispatch(effMainsChanged, 0, 1);

    StreamSettings stream;
    stream.block = o.block;
    // Counted at the file's rate, not the processing rate, and rounded to the nearest frame: 1.5 s
    // at 44100 Hz is 66150 frames.
    stream.tailFrames = static_cast<std::uint64_t>(std::llround(o.tailSeconds * reader.sampleRate()));
    stream.processingRate = o.rate;
    // Shown only when renders run one at a time; bars from several threads would overwrite each
    // other.
    stream.progressBar = o.inputs.size() == 1 || o.jobs == 1;
    // The namespace is spelled out because the local variable stream hides the function template
    // of that name.
    const StreamResult result = o.doublePrecision
                                    ? ferrox::stream<double>(plugin, reader, *job.writer, stream)
                                    : ferrox::stream<float>(plugin, reader, *job.writer, stream);
    plugin.dispatch(effMainsChanged, 0, 0);
    // Checked before the output is closed and committed, so a short read does not replace an
    // existing file.
    if (reader.frames() > result.framesRead && !o.acceptTruncated) {
        throw HostError(job.inputPath + " ends after " + std::to_string(result.framesRead) + " of the " +
                        std::to_string(reader.frames()) +
                        " frames its header announces (--accept-truncated renders what it holds)");
    }
    job.writer->close();
    // Must come after the writer has closed, when the audio is complete.
    completeFloatWavHeader(*job.output);
    return result;
}

}  // namespace

int runRender(int argc, char** argv) {
    const RenderOptions o = parse(argc, argv);

    // This instance checks the options and resolves the settings, then renders the first input, so
    // a single file needs only one load.
    Plugin first(o.pluginPath);
    checkCanProcess(first, o.doublePrecision);
    const std::vector<ParameterSetting> settings = resolveSettings(first, o.settings);
    const StartingState starting = readStartingState(first, o);

    // The plug-in and its options are checked by now, so an error in them appears before any
    // output is opened.
    std::vector<Job> jobs = prepareJobs(o);
    std::unique_ptr<OutputFile> chunkFile;
    if (!o.chunkOut.empty()) chunkFile = std::make_unique<OutputFile>(o.chunkOut);
    std::unique_ptr<OutputFile> presetFile;
    if (!o.presetOut.empty()) presetFile = std::make_unique<OutputFile>(o.presetOut);

    // Each file is rendered by an effect of its own, as if rendered alone; up to --jobs of them at once.
    // Summaries follow in the order of the inputs.
    const std::size_t count = jobs.size();
    // One slot per input, written only by the thread that renders it, so the slots need no lock.
    std::vector<StreamResult> results(count);
    std::vector<std::string> failures(count);
    // An array rather than a vector because atomics cannot be copied or moved.
    std::unique_ptr<std::atomic<bool>[]> done(new std::atomic<bool>[count]);
    for (std::size_t i = 0; i < count; ++i) done[i].store(false);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    // The effects are made here, one after another, as a host makes its instances; only their
    // processing runs in parallel.
    std::vector<std::unique_ptr<Plugin>> fresh(count);
    // Starts at 1 because the first input uses the instance made above; fresh[0] stays null.
    for (std::size_t i = 1; i < count; ++i) fresh[i] = std::make_unique<Plugin>(o.pluginPath);
    auto renderOne = [&](std::size_t i) {
        Plugin& plugin = i == 0 ? first : *fresh[i];
        results[i] = render(plugin, jobs[i], o, starting.chunk, starting.preset.get(), settings);
        // Saved after the render, so the file holds the state the effect ended in.
        if (chunkFile) writeChunk(plugin, *chunkFile);
        if (presetFile) {
            const std::vector<unsigned char> bytes = presetFileBytes(plugin, presetProgramName(o.presetOut));
            presetFile->write(bytes.data(), bytes.size());
        }
        // Everything is written before the first commit: a failure while writing the chunk or the
        // preset leaves the audio file's old content too.
        jobs[i].output->commit();
        if (chunkFile) chunkFile->commit();
        if (presetFile) presetFile->commit();
        // Frees the effect as soon as its file is done, so that finished instances do not pile up
        // over many inputs.
        if (i > 0) fresh[i].reset();
    };
    auto worker = [&] {
        // The atomic increment gives each index to a single worker.
        for (std::size_t i = next++; i < count && !failed.load(); i = next++) {
            try {
                renderOne(i);
            } catch (const std::exception& e) {
                // An exception that left a thread would terminate the process, so its text is kept
                // for the main thread to throw after the join.
                failures[i] = e.what();
                failed.store(true);
            }
            // Set last, on failure too: a thread that sees it may read the result or the failure
            // of this input.
            done[i].store(true);
        }
    };
    // No more threads than inputs; with one worker no thread is started at all.
    const std::size_t workers = std::min<std::size_t>(count, static_cast<std::size_t>(o.jobs));
    std::vector<std::thread> threads;
    if (workers > 1) {
        for (std::size_t w = 0; w < workers; ++w) threads.emplace_back(worker);
        for (std::size_t i = 0; i < count; ++i) {
            while (!done[i].load() && !(failed.load() && next.load() <= i))
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (!done[i].load() || !failures[i].empty()) break;
            if (i > 0) std::printf("\n");
            printSummary(jobs[i], o, results[i]);
            std::fflush(stdout);
            // Closed only now because printSummary still asks the reader for its rate, channels
            // and frames.
            jobs[i].reader.reset();
        }
        // Also reached after a failure: renders under way finish first, and the failures are read
        // only when no thread can still write them.
        for (std::thread& t : threads) t.join();
    } else {
        // Without threads an exception from renderOne goes straight to the caller and the
        // remaining inputs are not rendered.
        for (std::size_t i = 0; i < count; ++i) {
            renderOne(i);
            if (i > 0) std::printf("\n");
            printSummary(jobs[i], o, results[i]);
            jobs[i].reader.reset();
        }
    }
    // The first failure in the order of the inputs is thrown, which need not be the first that
    // happened.
    for (const std::string& failure : failures) {
        if (!failure.empty()) throw HostError(failure);
    }
    return 0;
}

}  // namespace ferrox
