// ferrox-host driven as a user drives it, against small fake plug-ins whose output is known exactly.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "tests/host/host_test_support.h"

namespace ferrox::test {
namespace {

const std::string kGain = FAKE_GAIN_PLUGIN;
const std::string kGainMainOnly = FAKE_GAIN_MAIN_ONLY_PLUGIN;
const std::string kNullEffect = FAKE_NULL_PLUGIN;
const std::string kBadMagic = FAKE_BAD_MAGIC_PLUGIN;
const std::string kNoEntry = FAKE_NO_ENTRY_LIBRARY;

constexpr int kFloatWav = SF_FORMAT_WAV | SF_FORMAT_FLOAT;

// Full scale is 0 dB: a level of 1.0 gives "0.00" and 0.5 gives "-6.02". The text must match the
// host's output character for character, so the two decimals matter. Silence would give minus
// infinity.
std::string dbfs(double level) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", 20.0 * std::log10(level));
    return text;
}

// "peak P dBFS  rms R dBFS" of a signal, computed here independently of the host.
std::string levelsOf(const std::vector<double>& samples) {
    // Takes the interleaved samples of both channels together, so there is one peak and one RMS
    // per file. For {0.5, -0.5} both are -6.02 dBFS. The list must not be empty, since the mean
    // divides by its size.
    double peak = 0.0, sum = 0.0;
    for (double s : samples) {
        peak = std::max(peak, std::fabs(s));
        sum += s * s;
    }
    return "peak " + dbfs(peak) + " dBFS  rms " + dbfs(std::sqrt(sum / static_cast<double>(samples.size()))) +
           " dBFS";
}

// What the fake gain plug-in makes of `in`: each channel times 2·gain, left and right exchanged when
// swapping (a mono file hears only the left output).
std::vector<double> expectedGain(const Audio& in, double gain, bool swap) {
    // Samples are interleaved, so frame f begins at index f * channels and the result has the same
    // layout as the input.
    std::vector<double> out(in.samples.size());
    for (long long f = 0; f < in.frames(); ++f) {
        const auto base = static_cast<std::size_t>(f * in.channels);
        if (in.channels == 1) {
            // `swap` makes no difference here. The left output then takes the right input, and for
            // the sample to come out the same, a mono file has to feed both inputs.
            out[base] = in.samples[base] * 2.0 * gain;
        } else {
            // With gain 0.25 the factor is 0.5, so the stereo frame (0.1, 0.2) becomes (0.05,
            // 0.1), or (0.1, 0.05) when swapped.
            out[base] = in.samples[base + (swap ? 1 : 0)] * 2.0 * gain;
            out[base + 1] = in.samples[base + (swap ? 0 : 1)] * 2.0 * gain;
        }
    }
    return out;
}

// Fixture with a fresh folder per test. Tests make their input with input(), run the host on it as
// a separate process, and compare the files and text it leaves with values computed here.
class HostCli : public ::testing::Test {
  protected:
    ScratchDir dir;
    std::string input(int channels = 2, int format = kFloatWav, int rate = 44100, long long frames = 3001) {
        // The name depends on channels and format but not on rate or length, so a second call that
        // differs only in those overwrites the first file. It ends in .wav for every format, AIFF
        // included. The default of 3001 frames is a prime number, so no block size other than 1 or
        // 3001 divides it.
        const std::string path =
            dir.file("in" + std::to_string(channels) + "-" + std::to_string(format) + ".wav");
        writeAudio(path, makeSignal(channels, rate, frames, format));
        return path;
    }
};

TEST_F(HostCli, InfoShowsIdentityAndParameterTable) {
    // The second library must give the very same table as the first, so both go through identical
    // checks.
    for (const std::string& plugin : {kGain, kGainMainOnly}) {
        SCOPED_TRACE(plugin);
        const RunResult r = runHost({"info", plugin});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        // The texts include the line end, so "inputs          2" cannot pass for 20. The flags are
        // the VST bits 0x10, 0x20 and 0x1000, which add up to 0x1030, and the unique ID is the
        // four ASCII codes 46 6B 47 6E read as one number.
        for (const char* line :
             {"effect name     Fake Gain\n", "vendor          Ferrox Tests\n",
              "product         Fake Gain Product\n", "vendor version  7\n", "VST version     2400\n",
              "unique ID       'FkGn' (0x466B476E)\n", "category        effect (1)\n",
              "flags           0x1030: CanReplacing ProgramChunks CanDoubleReplacing\n",
              "inputs          2\n", "outputs         2\n", "programs        0\n", "parameters      2\n"}) {
            EXPECT_NE(r.out.find(line), std::string::npos) << "missing: " << line << "in:\n" << r.out;
        }
        // at(0) throws if no line matches, which fails the test with a message instead of reading
        // past an empty vector. The raw default 0.5 is displayed as 1.00, twice its value, like
        // the factor the plug-in applies.
        EXPECT_EQ(linesStartingWith(r.out, "    0  ").at(0), "    0  Gain       x          1.00       0.5");
        EXPECT_EQ(linesStartingWith(r.out, "    1  ").at(0), "    1  Swap       n/y        0.00       0");
    }
}

// Every command that loads a plug-in refuses a library that is not one with one line and exit 1.
TEST_F(HostCli, LibrariesThatAreNotPluginsFailCleanly) {
    const std::string text = dir.file("notes.txt");
    writeFile(text, "not a library\n");
    // A valid input, so that the library is the one thing wrong with the render command.
    const std::string in = input();
    const struct {
        std::string plugin;
        const char* message;
    } cases[] = {
        {dir.file("missing.so"), "no such file"},
        {text, "is not a loadable library"},
        {dir.path(), "is a directory"},
        {kNoEntry, "exports neither VSTPluginMain nor main"},
        {kNullEffect, "the plug-in returned no effect"},
        {kBadMagic, "wrong magic number"},
    };
    for (const auto& c : cases) {
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{"info", c.plugin},
              std::vector<std::string>{"render", c.plugin, in, dir.file("out.wav")},
              std::vector<std::string>{"bench", c.plugin, "--seconds", "0.01"}}) {
            SCOPED_TRACE(command[0] + " " + c.plugin);
            const RunResult r = runHost(command);
            // 0 means that no signal ended the process: a bad library must lead to an error
            // message, not a crash.
            EXPECT_EQ(r.signal, 0);
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_EQ(r.errLines(), 1) << r.err;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
            EXPECT_EQ(r.out, "");
        }
        // Checked after the three commands, of which render is the one that names this file.
        EXPECT_FALSE(fileExists(dir.file("out.wav")));
    }
}

// The output must be exactly the fake's processing of the input, across block sizes that do and do
// not divide the length, both sample paths, mono and stereo.
TEST_F(HostCli, RenderStreamsEveryFrameThroughThePlugin) {
    // The inputs have 3001 frames. Block 7 leaves a last block of 5 frames, 3000 leaves a single
    // frame, 1 divides the length evenly, and 65536 is larger than the whole file.
    const struct {
        int channels;
        const char* block;
        bool doublePrecision;
        bool swap;
    } cases[] = {
        {2, "512", false, true},   {2, "1", true, true},   {2, "7", false, false},
        {2, "65536", true, false}, {1, "64", false, true}, {1, "3000", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels, block " + c.block +
                     (c.doublePrecision ? ", double" : ", float") + (c.swap ? ", swapped" : ""));
        const std::string in = input(c.channels);
        const std::string out = dir.file("out.wav");
        // The parameter is called "Gain", so the lower-case name here also checks that case is
        // ignored.
        std::vector<std::string> command{"render", kGain, in, out, "--set", "gain=0.25", "--block", c.block};
        if (c.swap) command.insert(command.end(), {"--set", "Swap=1"});
        if (c.doublePrecision) command.push_back("--double");
        const RunResult r = runHost(command);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");  // no progress bar when stderr is not a terminal

        // Read back from disk, so the expectation starts from the values the host was given and
        // not from the generated signal before encoding.
        const Audio source = readAudio(in);
        const Audio rendered = readAudio(out);
        EXPECT_EQ(rendered.channels, c.channels);
        EXPECT_EQ(rendered.sampleRate, 44100);
        EXPECT_EQ(rendered.format, kFloatWav);
        const std::vector<double> expected = expectedGain(source, 0.25, c.swap);
        // Exact comparison works because the factor 2 * 0.25 = 0.5 is a power of two, and halving
        // these float samples loses no bits.
        EXPECT_EQ(rendered.samples, expected);
        EXPECT_EQ(linesStartingWith(r.out, "input     ").at(0), "input     " + levelsOf(source.samples));
        EXPECT_EQ(linesStartingWith(r.out, "output    ").at(0), "output    " + levelsOf(expected));
        // This name would be a leftover of an unfinished render beside the output.
        EXPECT_FALSE(fileExists(out + ".partial"));
    }
}

TEST_F(HostCli, RenderKeepsTheInputEncodingInTheContainerTheOutputNameChooses) {
    // The output name decides the container and the input decides the encoding, unless the
    // container cannot hold it: FLAC has no float samples, so a float input becomes 24-bit there.
    // Upper-case extensions count the same as lower-case ones.
    const struct {
        int inputFormat;
        const char* outputName;
        int expectedFormat;
    } cases[] = {
        {SF_FORMAT_WAV | SF_FORMAT_PCM_16, "out.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        {SF_FORMAT_WAV | SF_FORMAT_PCM_24, "out.WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_24},
        {SF_FORMAT_WAV | SF_FORMAT_PCM_16, "out.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {kFloatWav, "out.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
        {kFloatWav, "out.AIFF", SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
        {SF_FORMAT_AIFF | SF_FORMAT_PCM_16, "out.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outputName);
        // The input's name starts with "in" and the outputs' with "out", so the two never collide
        // in the shared folder. Cases that use out.wav again overwrite the earlier result.
        const std::string in = input(2, c.inputFormat);
        const std::string out = dir.file(c.outputName);
        const RunResult r = runHost({"render", kGain, in, out});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const Audio rendered = readAudio(out);
        EXPECT_EQ(rendered.format, c.expectedFormat);
        // Gain 1: every sample of the test signal survives each of these encodings exactly.
        EXPECT_EQ(rendered.samples, readAudio(in).samples);
    }
}

TEST_F(HostCli, RenderClipsIntegerOutputInsteadOfWrapping) {
    const std::string in = input(2, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const std::string out = dir.file("loud.wav");
    const RunResult r = runHost({"render", kGain, in, out, "--set", "Gain=1"});  // factor 2
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Audio source = readAudio(in);
    const Audio rendered = readAudio(out);
    // An assertion rather than an expectation, because the loop below uses one index for both
    // vectors.
    ASSERT_EQ(rendered.samples.size(), source.samples.size());
    std::size_t beyond = 0;
    for (std::size_t i = 0; i < source.samples.size(); ++i) {
        const double doubled = 2.0 * source.samples[i];
        // Strictly above 1.0, as the host counts them, while the check below also takes in exactly
        // 1.0. A doubled sample of exactly +1.0 does not count as clipped, yet 16 bits can hold no
        // more than 32767/32768 of it.
        beyond += std::fabs(doubled) > 1.0 ? 1 : 0;
        if (std::fabs(doubled) >= 1.0) {
            // Wrapping would flip the sign: 0.75 doubled is 1.5, which would wrap round to -0.5.
            // Clipping keeps the sign and stays at the end of the range.
            EXPECT_EQ(std::signbit(rendered.samples[i]), std::signbit(doubled)) << i;
            EXPECT_GE(std::fabs(rendered.samples[i]), 32767.0 / 32768.0) << i;
        }
    }
    // Makes sure the test signal has samples above half scale. Without them the loop would have
    // checked nothing about clipping.
    ASSERT_GT(beyond, 0u);
    EXPECT_EQ(linesStartingWith(r.out, "clipped   ").at(0),
              "clipped   " + std::to_string(beyond) +
                  " samples beyond full scale (the output encoding is integer)");
}

// A float output keeps what goes beyond full scale, and says so: most players would clip it.
TEST_F(HostCli, FloatOutputOverFullScaleIsReported) {
    const std::string in = input(2, kFloatWav);
    const Audio source = readAudio(in);
    double peak = 0.0;
    std::size_t beyond = 0;
    for (double x : source.samples) {
        peak = std::max(peak, std::fabs(2.0 * x));
        beyond += std::fabs(2.0 * x) > 1.0 ? 1 : 0;
    }
    // Without a sample over full scale the host would have nothing to report, and the test no line
    // to look for.
    ASSERT_GT(beyond, 0u);
    char db[32];
    // The distance above 1.0 in decibels: a peak of 1.8 would read 5.11. It has to be formatted
    // just as the host does it, since the whole line is compared.
    std::snprintf(db, sizeof db, "%.2f", 20.0 * std::log10(peak));
    const RunResult loud = runHost({"render", kGain, in, dir.file("loud.wav"), "--set", "Gain=1"});
    ASSERT_EQ(loud.exitCode, 0) << loud.err;
    EXPECT_EQ(
        linesStartingWith(loud.out, "over      ").at(0),
        "over      the output peaks " + std::string(db) + " dB over full scale in " + std::to_string(beyond) +
            " samples: kept in the file, but most players will clip it (turn the output down by that much)");
    EXPECT_TRUE(linesStartingWith(loud.out, "clipped   ").empty());
    // Gain 0.5 is factor 1, so the output is the input again, which stays within full scale and
    // must not bring up the report.
    const RunResult quiet = runHost({"render", kGain, in, dir.file("quiet.wav"), "--set", "Gain=0.5"});
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_TRUE(linesStartingWith(quiet.out, "over      ").empty()) << quiet.out;
}

// A float WAV has the 18-byte fmt chunk of a non-PCM encoding: sox reads it without a warning, and
// sox and libsndfile read the very samples written.
TEST_F(HostCli, FloatWavIsReadBackWithoutWarningAndBitEqual) {
    if (std::system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed";
    for (int format : {SF_FORMAT_WAV | SF_FORMAT_FLOAT, SF_FORMAT_WAV | SF_FORMAT_DOUBLE}) {
        SCOPED_TRACE(format);
        const std::string in = input(2, format);
        const std::string out = dir.file("out.wav");
        // --double keeps the plug-in's processing in 64 bits, so the case with a 64-bit file loses
        // nothing on the way.
        const RunResult r = runHost({"render", kGain, in, out, "--set", "Gain=0.25", "--double"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string bytes = readFile(out);
        // Keeps the substr below within the file, as substr throws when its start lies beyond the
        // end.
        ASSERT_GT(bytes.size(), 44u);
        // The chunk follows 12 bytes of "RIFF", size and "WAVE". Its own size is a little-endian
        // 32-bit 18, hence 12 00 00 00 in hex. The explicit length 8 is needed because a C string
        // would end at the first zero byte.
        EXPECT_EQ(bytes.substr(12, 8), std::string("fmt \x12\0\0\0", 8));
        const Audio rendered = readAudio(out);
        EXPECT_EQ(rendered.format, format);
        const Audio source = readAudio(in);
        ASSERT_EQ(rendered.samples.size(), source.samples.size());
        for (std::size_t i = 0; i < source.samples.size(); ++i) {
            const double expected = 0.5 * source.samples[i];
            ASSERT_EQ(rendered.samples[i], expected) << i;
        }
        // sox's own reading, as 64-bit floats, next to libsndfile's.
        const std::string raw = dir.file("out.f64"), warnings = dir.file("sox.txt");
        // Sends sox's error output to a file, which has to be empty afterwards. The f64 type is
        // raw samples without a header, so its bytes can be compared directly with the vector of
        // doubles.
        const std::string command = "sox '" + out + "' -t f64 '" + raw + "' 2>'" + warnings + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        EXPECT_EQ(readFile(warnings), "");
        const std::string f64 = readFile(raw);
        // The sizes must agree first, because memcmp reads f64.size() bytes from both buffers. It
        // compares bits, so even 0.0 and -0.0 would count as different.
        ASSERT_EQ(f64.size(), rendered.samples.size() * sizeof(double));
        EXPECT_EQ(std::memcmp(f64.data(), rendered.samples.data(), f64.size()), 0);
    }
}

TEST_F(HostCli, ChunkSavedAfterRenderRecordsTheSetupAndRestoresTheState) {
    // A rate other than the 44100 Hz of most tests here, so that the rate found in the chunk must
    // come from this file. 1000 frames in blocks of 256 make three full blocks and one of 232.
    const std::string in = input(2, kFloatWav, 22050, 1000);
    const std::string first = dir.file("first.wav");
    const std::string chunk = dir.file("state.bin");
    RunResult r = runHost({"render", kGain, in, first, "--set", "Gain=0.25", "--set", "Swap=1", "--block",
                           "256", "--save-chunk", chunk});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    const std::string bytes = readFile(chunk);
    // Three 4-byte floats and four 4-byte integers: 12 + 16 = 28. The host names the same size
    // when it refuses a chunk of another length.
    ASSERT_EQ(bytes.size(), 28u);
    float floats[3];
    std::int32_t ints[4];
    // Copied out rather than read through a cast pointer, since the string's bytes need not be
    // aligned for floats and integers.
    std::memcpy(floats, bytes.data(), sizeof floats);
    std::memcpy(ints, bytes.data() + sizeof floats, sizeof ints);
    EXPECT_EQ(floats[0], 0.25f);
    EXPECT_EQ(floats[1], 1.0f);
    EXPECT_EQ(floats[2], 22050.0f);  // the file's sample rate
    EXPECT_EQ(ints[0], 256);         // the block size announced ...
    EXPECT_EQ(ints[3], 256);         // ... and never exceeded
    EXPECT_EQ(ints[1], 1);           // resumed once before processing
    EXPECT_EQ(ints[2], 1);           // and suspended once before the chunk was taken

    // The chunk alone brings the state back; a --set given with it wins.
    const std::string restored = dir.file("restored.wav");
    r = runHost({"render", kGain, in, restored, "--chunk", chunk});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Equal only if both gain and swap came back, as this command sets neither.
    EXPECT_EQ(readAudio(restored).samples, readAudio(first).samples);
    r = runHost({"render", kGain, in, restored, "--chunk", chunk, "--set", "Swap=0"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The gain 0.25 still comes from the chunk while the swap is overridden, so --set has to be
    // applied after the chunk is loaded.
    EXPECT_EQ(readAudio(restored).samples, expectedGain(readAudio(in), 0.25, false));
}

TEST_F(HostCli, RenderNeverOverwritesTheInput) {
    const std::string in = input();
    const std::string original = readFile(in);
    const std::string hardLink = dir.file("hard.wav");
    const std::string symLink = dir.file("sym.wav");
    // Another name for the same inode. Comparing path texts would not reveal that writing to it
    // destroys the input.
    ASSERT_EQ(link(in.c_str(), hardLink.c_str()), 0);
    ASSERT_EQ(symlink(in.c_str(), symLink.c_str()), 0);
    // Has to exist, or the path through "sub/../" in the table below would not resolve to the
    // input.
    std::filesystem::create_directory(dir.file("sub"));
    const std::string outside = dir.file("elsewhere.wav");
    // The first five name the input as the output in different ways. The last two send the saved
    // chunk to the input, and to the same file as the rendered audio.
    const std::vector<std::vector<std::string>> commands = {
        {"render", kGain, in, in},
        {"render", kGain, in, dir.file("sub/../") + std::filesystem::path(in).filename().string()},
        {"render", kGain, in, hardLink},
        {"render", kGain, in, symLink},
        {"render", kGain, symLink, in},
        {"render", kGain, in, outside, "--save-chunk", in},
        {"render", kGain, in, outside, "--save-chunk", outside},
    };
    for (const auto& command : commands) {
        // Index 2 is the input and 3 the output. When there is more, 4 is --save-chunk and 5 its
        // path.
        SCOPED_TRACE(command[2] + " -> " + command[3] + (command.size() > 4 ? " chunk " + command[5] : ""));
        const RunResult r = runHost(command);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.errLines(), 1) << r.err;
        // Compares every byte. The links lead to the same file, so this one read covers them as
        // well.
        EXPECT_EQ(readFile(in), original);
        EXPECT_FALSE(fileExists(outside));
    }
}

TEST_F(HostCli, BadRenderRequestsFailWithOneLineAndWriteNothing) {
    const std::string in = input();
    const std::string threeChannels = dir.file("three.wav");
    writeAudio(threeChannels, makeSignal(3, 44100, 100, kFloatWav));
    const std::string notAudio = dir.file("notes.wav");
    writeFile(notAudio, "a text, not a sound\n");
    const std::string out = dir.file("out.wav");
    // `extra` is appended after the positional arguments. In this table exit code 2 stands for an
    // option that is wrong in itself or in its use, and 1 for a request that fails on the
    // plug-in's parameters or on a file. The 4000 Hz in the --rate message is half of the rate
    // 8000, the highest frequency such a rate can carry.
    const struct {
        std::vector<std::string> extra;
        std::string input;
        int exitCode;
        std::string message;
    } cases[] = {
        {{"--set", "Volume=0.5"}, in, 1, "unknown parameter 'Volume'; the parameters are: Gain, Swap"},
        {{"--set", "Gain=1.5"},
         in,
         2,
         "'Gain=1.5': Gain takes a raw 0..1 (Gain=0.5); see ferrox-host render --help"},
        {{"--set", "Gain=loud"}, in, 2, "'Gain=loud': Gain takes a raw 0..1"},
        {{"--set", "Gain=nan"}, in, 2, "'Gain=nan': Gain takes a raw 0..1"},
        {{"--set", "Gain"}, in, 2, "--set needs NAME=VALUE"},
        {{"--set", " =0.5"}, in, 2, "--set needs NAME=VALUE"},
        {{"--tail", "-1"}, in, 2, "--tail must be a number in 0..3600"},
        {{"--rate", "44.1k"}, in, 2, "--rate must be a whole number in 1000..1536000"},
        // A rate below the file's takes away the top of its band: asked for in so many words only.
        {{"--rate", "8000"},
         in,
         2,
         "--rate 8000 is below the 44100 Hz of " + in +
             " and would remove everything above 4000 Hz; --rate oversamples (--rate-down processes below "
             "the "
             "file's rate); see ferrox-host render --help"},
        {{"--rate-down"}, in, 2, "--rate-down goes with --rate"},
        {{"--jobs", "0"}, in, 2, "--jobs must be a whole number in 1..1024"},
        {{"--chunk", dir.file("empty.bin")},
         in,
         1,
         "empty.bin has 0 bytes, but the state chunk of " + kGain + " has 28"},
        {{"--chunk", in}, in, 1, " bytes, but the state chunk of " + kGain + " has 28"},
        {{"--save-chunk", dir.file("no/folder/state.bin")},
         in,
         1,
         "cannot write " + dir.file("no/folder/state.bin")},
        {{"--block", "0"}, in, 2, "--block must be a whole number in 1..65536"},
        {{"--block", "65537"}, in, 2, "--block must be a whole number in 1..65536"},
        {{"--block", "12x"}, in, 2, "--block must be a whole number in 1..65536"},
        {{"--block"}, in, 2, "option --block needs a value"},
        {{"--volume", "3"}, in, 2, "unknown option --volume"},
        {{"--chunk", dir.file("none.bin")}, in, 1, "cannot read"},
        {{"--chunk", dir.path()}, in, 1, "cannot read"},
        {{}, dir.file("none.wav"), 1, "cannot open " + dir.file("none.wav") + ": no such file"},
        {{}, dir.file("../"), 1, ": it is a folder"},
        {{}, notAudio, 1, "cannot read " + notAudio + ": not an audio file of a format this build reads"},
        {{}, threeChannels, 1, "has 3 channels; only mono and stereo files can be rendered"},
    };
    const std::string unwritable = dir.file("no/such/folder/out.wav");
    // Created before the loop, because the case with this chunk expects a complaint about its 0
    // bytes and not about a missing file.
    writeFile(dir.file("empty.bin"), "");
    for (const auto& c : cases) {
        std::vector<std::string> command{"render", kGain, c.input, out};
        command.insert(command.end(), c.extra.begin(), c.extra.end());
        SCOPED_TRACE(c.message);
        const RunResult r = runHost(command);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.exitCode, c.exitCode);
        // Exactly one line: neither silence nor a usage text after the message.
        EXPECT_EQ(r.errLines(), 1) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(fileExists(out));
        // A refused request must not leave a started temporary file either.
        EXPECT_FALSE(fileExists(out + ".partial"));
    }
    // Stands apart from the table because there the output path is the same for every case, while
    // here the output itself is at fault. The message must open with this text, not merely contain
    // it.
    const RunResult r = runHost({"render", kGain, in, unwritable});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.rfind("ferrox-host render: cannot write " + unwritable + ": ", 0), 0u) << r.err;
}

// A WAV or AIFF file that holds less than its header announces (a cut copy, a broken writer) is refused
// unless --accept-truncated asks for what it holds.
TEST_F(HostCli, TruncatedOrInconsistentInputIsRefused) {
    const std::string whole = dir.file("whole.wav");
    // Stereo with 16 bits takes 4 bytes per frame, so 3000 frames give the 12000 bytes that the
    // messages below announce.
    writeAudio(whole, makeSignal(2, 44100, 3000, SF_FORMAT_WAV | SF_FORMAT_PCM_16));  // 12000 bytes of audio
    const std::string wav = readFile(whole);
    // Skips the 4-byte chunk name and the 4-byte size, so `data` is the offset of the first audio
    // byte and the size field lies just before it.
    const std::size_t data = wav.find("data") + 8;
    const std::string aiffPath = dir.file("whole.aiff");
    writeAudio(aiffPath, makeSignal(2, 44100, 3000, SF_FORMAT_AIFF | SF_FORMAT_PCM_16));
    const std::string aiff = readFile(aiffPath);
    const std::string flacPath = dir.file("whole.flac");
    writeAudio(flacPath, makeSignal(2, 44100, 30000, SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
    const std::string flac = readFile(flacPath);
    // Returns the first `keep` bytes of the file with another size written into the data chunk,
    // lowest byte first: 202 becomes CA 00 00 00. `keep` must reach at least to `data`, or the
    // loop would write beyond the copy. The size in the RIFF header is left as it was.
    auto withDataSize = [&](std::uint32_t size, std::size_t keep) {
        std::string bytes = wav.substr(0, keep);
        for (int i = 0; i < 4; ++i)
            bytes[data - 4 + static_cast<std::size_t>(i)] = static_cast<char>(size >> (8 * i));
        return bytes;
    };
    // Worked values: 10000 bytes less a 44-byte header leave 9956, or 2489 frames. 200 bytes make
    // 50 frames, and 202 make 50 with 2 bytes left over. The AIFF file loses 1000 of its 12000
    // bytes, which leaves 11000, or 2750 frames.
    const struct {
        const char* name;
        std::string bytes;
        const char* message;   // after the file's name
        long long framesHeld;  // -1: some, fewer than the whole (as far as the decoder gets)
    } cases[] = {
        {"cut.wav", wav.substr(0, 10000),
         " is damaged or cut short: its data chunk announces 12000 bytes of audio but the file holds 9956 of "
         "them",
         2489},
        {"claims.wav", withDataSize(1000000, data + 200),
         " is damaged or cut short: its data chunk announces 1000000 bytes of audio but the file holds 200 "
         "of them",
         50},
        {"odd.wav", withDataSize(202, data + 202),
         " is damaged or cut short: its data chunk of 202 bytes is not a whole number of 4-byte frames", 50},
        {"cut.aiff", aiff.substr(0, aiff.size() - 1000),
         " is damaged or cut short: its SSND chunk announces 12000 bytes of audio", 2750},
        {"cut.flac", flac.substr(0, flac.size() / 2), ": ", -1},  // the decoder's own words
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        writeFile(path, c.bytes);
        const std::string out = dir.file("out.wav");
        RunResult r = runHost({"render", kGain, path, out});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.errLines(), 1) << r.err;
        // The path directly followed by the message, so the error has to name the damaged file
        // itself.
        EXPECT_NE(r.err.find(path + c.message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("(--accept-truncated renders what it holds)"), std::string::npos) << r.err;
        EXPECT_FALSE(fileExists(out));
        // The same file again with the option: now it must succeed, and mention the damage on
        // standard output.
        r = runHost({"render", kGain, path, out, "--accept-truncated"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(linesStartingWith(r.out, "damaged   " + path + ": ").size(), 1u) << r.out;
        if (c.framesHeld >= 0) {
            EXPECT_EQ(readAudio(out).frames(), c.framesHeld);
        } else {
            EXPECT_GT(readAudio(out).frames(), 0);
            // 30000 is the frame count of the whole FLAC file. How much a decoder gets out of half
            // the bytes is not fixed, so the check is for a part of it.
            EXPECT_LT(readAudio(out).frames(), 30000);
        }
        // The next case expects that no output exists after its refusal, so this one's result has
        // to go.
        std::remove(out.c_str());
    }
    // The undamaged originals must render without the option, which shows that the refusals above
    // come from the damage and not from the way the files were written.
    EXPECT_EQ(runHost({"render", kGain, whole, dir.file("out.wav")}).exitCode, 0);
    EXPECT_EQ(runHost({"render", kGain, aiffPath, dir.file("out.wav")}).exitCode, 0);
    EXPECT_EQ(runHost({"render", kGain, flacPath, dir.file("out.wav")}).exitCode, 0);
}

TEST_F(HostCli, NonFiniteInputSamplesAreCountedApart) {
    Audio audio = makeSignal(2, 44100, 1000, kFloatWav);
    // Samples 10 and 11 are the left and right of frame 5, and 500 is the left of frame 250. They
    // cover NaN and both infinities.
    audio.samples[10] = std::nan("");
    audio.samples[11] = HUGE_VAL;
    audio.samples[500] = -HUGE_VAL;
    const std::string in = dir.file("bad.wav");
    writeAudio(in, audio);
    const RunResult r = runHost({"render", kGain, in, dir.file("out.wav")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The levels are expected over the remaining 1997 samples, so the mean square is divided by
    // that count and not by 2000.
    std::vector<double> finite;
    for (double s : audio.samples) {
        if (std::isfinite(s)) finite.push_back(s);
    }
    const std::string note = "  (3 samples NaN or infinite, left out of the levels)";
    EXPECT_EQ(linesStartingWith(r.out, "input     ").at(0), "input     " + levelsOf(finite) + note);
    // The factor is 1, so the same three samples reach the output and its levels equal those of
    // the input.
    EXPECT_EQ(linesStartingWith(r.out, "output    ").at(0), "output    " + levelsOf(finite) + note);
}

// --set: spaces around the name and the value are dropped, as a user quoting in a shell expects.
TEST_F(HostCli, SetIgnoresSpacesAroundNameAndValue) {
    const std::string in = input();
    const std::string reference = dir.file("reference.wav");
    ASSERT_EQ(runHost({"render", kGain, in, reference, "--set", "Gain=0.25"}).exitCode, 0);
    // Spaces and tabs stand inside and around the setting, and two of the names differ in case
    // from "Gain". Each variant must match the render made with the plain form.
    for (const char* setting : {"Gain =0.25", " gain= 0.25 ", "GAIN\t=\t0.25", "Gain   =   0.25"}) {
        SCOPED_TRACE(setting);
        const std::string out = dir.file("out.wav");
        const RunResult r = runHost({"render", kGain, in, out, "--set", setting});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(readAudio(out).samples, readAudio(reference).samples);
    }
}

// --tail: silence after the input, so a filter's ring-out is rendered; the fake has none, so the tail
// is exact zeros after the processed input.
TEST_F(HostCli, TailAddsSilenceAfterTheInput) {
    // 1000 frames do not fill whole blocks of 300, so the input ends 100 frames into the fourth
    // block and a tail does not begin on a block boundary.
    const std::string in = input(2, kFloatWav, 44100, 1000);
    for (const char* tail : {"0", "0.5", "0.00002"}) {
        SCOPED_TRACE(tail);
        const std::string out = dir.file("out.wav");
        const RunResult r = runHost({"render", kGain, in, out, "--tail", tail, "--block", "300"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // Seconds rounded to the nearest frame: 0.5 gives 22050, and 0.00002 gives 0.882 and so a
        // single frame. "0" gives none, and then the host must not print a tail line.
        const long long tailFrames = std::llround(std::stod(tail) * 44100);
        std::vector<double> expected = expectedGain(readAudio(in), 0.5, false);
        // Two samples per frame, as the file is stereo. The gain passed above is the default 0.5,
        // so the input part is unchanged.
        expected.resize(expected.size() + static_cast<std::size_t>(2 * tailFrames), 0.0);
        EXPECT_EQ(readAudio(out).samples, expected);
        EXPECT_EQ(linesStartingWith(r.out, "tail      ").size(), tailFrames > 0 ? 1u : 0u) << r.out;
    }
}

// --rate: the effect runs at that rate between two libsoxr resamplings; the file keeps its rate and
// length, and a signal well inside both bands comes back as it went in.
TEST_F(HostCli, RateProcessesAtAnotherSampleRate) {
    Audio sine{2, 44100, kFloatWav, {}};
    for (int i = 0; i < 4410; ++i) {
        const double x = 0.5 * std::sin(2.0 * M_PI * 1000.0 * i / 44100.0);
        // The right channel is the left one negated, so exchanged channels would show as a large
        // error.
        sine.samples.insert(sine.samples.end(), {x, -x});
    }
    const std::string in = dir.file("sine.wav");
    writeAudio(in, sine);
    // One rate in no whole ratio to 44100, one four times as high, and one half as high. Even the
    // lowest carries up to 11025 Hz, far above the 1000 Hz sine.
    for (const char* rate : {"96000", "176400", "22050"}) {
        for (const char* precision : {"", "--double"}) {
            SCOPED_TRACE(std::string(rate) + " " + precision);
            const std::string out = dir.file("out.wav");
            const std::string chunk = dir.file("state.bin");
            std::vector<std::string> command{"render", kGain, in, out, "--rate", rate, "--save-chunk", chunk};
            // The empty string stands for the float path and must not be passed on, as the host
            // would receive it as an empty argument.
            if (*precision != '\0') command.push_back(precision);
            const bool down = std::stoi(rate) < 44100;
            // A rate below the file's is refused without this option, as the table of bad requests
            // checks.
            if (down) command.push_back("--rate-down");
            const RunResult r = runHost(command);
            ASSERT_EQ(r.exitCode, 0) << r.err;
            EXPECT_NE(r.out.find(std::string("at 44100 Hz, processed at ") + rate + " Hz"), std::string::npos)
                << r.out;
            float floats[3];
            std::memcpy(floats, readFile(chunk).data(), sizeof floats);
            // The third float of the saved chunk is the sample rate the plug-in was given, as in
            // the chunk test above.
            EXPECT_EQ(floats[2], std::stof(rate));  // the effect ran at that rate
            EXPECT_EQ(linesStartingWith(r.out, "band      ").size(), down ? 1u : 0u) << r.out;
            const Audio rendered = readAudio(out);
            EXPECT_EQ(rendered.sampleRate, 44100);
            ASSERT_EQ(rendered.samples.size(), sine.samples.size());
            double worst = 0.0;
            // The index counts interleaved samples, so 200 of them leave out 100 frames at each
            // end.
            for (std::size_t i = 200; i + 200 < sine.samples.size(); ++i) {  // away from the ends' transients
                worst = std::max(worst, std::fabs(rendered.samples[i] - sine.samples[i]));
            }
            // A tolerance instead of equality, because resampling there and back is not exact to
            // the bit. 1e-4 is small beside the sine's amplitude of 0.5.
            EXPECT_LT(worst, 1e-4);
        }
    }
}

TEST_F(HostCli, EveryCommandHasHelp) {
    for (const char* command : {"info", "render", "bench", "editor", "play"}) {
        // Help is asked for once without the plug-in argument and once after it. Both must
        // succeed, though neither command line is otherwise complete for every command.
        for (const std::vector<std::string>& extra :
             {std::vector<std::string>{"--help"}, std::vector<std::string>{kGain, "-h"}}) {
            SCOPED_TRACE(std::string(command) + " " + extra.back());
            std::vector<std::string> args{command};
            args.insert(args.end(), extra.begin(), extra.end());
            const RunResult r = runHost(args);
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.out.rfind(std::string("usage: ferrox-host ") + command + " PLUGIN", 0), 0u) << r.out;
            // An empty prefix matches every line, so this counts all lines of the help text.
            EXPECT_GT(linesStartingWith(r.out, "").size(), 3u) << r.out;
        }
    }
    const RunResult top = runHost({"--help"});
    EXPECT_EQ(top.exitCode, 0);
    EXPECT_NE(top.out.find("ferrox-host COMMAND --help"), std::string::npos) << top.out;
}

TEST_F(HostCli, BenchReportsSpeedOnBothPaths) {
    for (const char* precision : {"", "--double"}) {
        SCOPED_TRACE(precision);
        // 0.2 seconds at 44100 Hz are the 8820 frames looked for in the report below.
        std::vector<std::string> command{"bench",  kGain,   "--seconds", "0.2",
                                         "--rate", "44100", "--block",   "100"};
        if (*precision != '\0') command.push_back(precision);
        const RunResult r = runHost(command);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::vector<std::string> fps = linesStartingWith(r.out, "frames per second  ");
        const std::vector<std::string> factor = linesStartingWith(r.out, "real-time factor   ");
        ASSERT_EQ(fps.size(), 1u) << r.out;
        ASSERT_EQ(factor.size(), 1u) << r.out;
        // Both labels are 19 characters long with their padding, so the number starts at index 19.
        // stod stops at the first character that does not belong to it.
        const double framesPerSecond = std::stod(fps[0].substr(19));
        const double realTime = std::stod(factor[0].substr(19));
        EXPECT_GT(framesPerSecond, 0.0);
        // The factor is frames per second divided by the sample rate. Speed varies from run to
        // run, so the two printed numbers are checked against each other, with room for their
        // rounding.
        EXPECT_NEAR(realTime, framesPerSecond / 44100.0, 0.05 + realTime * 1e-3);
        EXPECT_NE(r.out.find("8820 frames, block 100"), std::string::npos) << r.out;
    }
    const RunResult bad = runHost({"bench", kGain, "--rate", "-5"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("--rate must be a number"), std::string::npos) << bad.err;
}

TEST_F(HostCli, CommandLineMistakesAndAnEditorlessPluginAreReported) {
    // The first case passes no arguments at all. The input() call writes its file while the table
    // is being built, so that case can fail on nothing but the sound system's name. The argument
    // counts in the messages leave out the command word.
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    } cases[] = {
        {{}, 2, "usage:"},
        {{"record", kGain}, 2, "unknown command 'record'"},
        {{"play", kGain}, 2, "expected PLUGIN FILE (2 arguments), got 1; see ferrox-host play --help"},
        {{"play", kGain, dir.file("none.wav")}, 1, "no such file"},
        {{"play", kGain, input(), "--audio", "oss"},
         1,
         "--audio oss is not a sound system of this build; it has "},
        {{"info"}, 2, "expected PLUGIN (1 argument), got 0"},
        {{"info", kGain, "extra"}, 2, "expected PLUGIN (1 argument), got 2"},
        {{"editor", kGain}, 1, "has no editor"},
        // Checked before the plug-in is even loaded, so before any window would open.
        {{"editor", kGain, "--screenshot", "shot.bmp"},
         1,
         "cannot write shot.bmp: a screenshot is PNG (.png) or JPEG (.jpg, .jpeg)"},
        {{"editor", kGain, "--screenshot", "shot"}, 1, "cannot write shot: a screenshot is PNG"},
        {{"editor", kGain, "--screenshot", "/no/such/folder/shot.png"}, 1, "no folder /no/such/folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const RunResult r = runHost(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        // Looks for the message anywhere in the error output and prints all of that output if it
        // is missing.
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace ferrox::test
