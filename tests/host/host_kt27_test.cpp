// ferrox-host against both built editions of the plug-in: what info shows, and renders whose
// relations must hold whatever the tape sound is (format kept, block size irrelevant, state restored).
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/host/host_test_support.h"

namespace ferrox::test {
namespace {

// One parameter's expected line in info. Each field is the text of one column with its padding
// removed. display holds the normalised value with six decimals and is also parsed as a number to
// check the value at the end of the line.
struct Row {
    const char* name;
    const char* label;
    const char* display;
    const char* units;
};

// The parameter table with its defaults as a host shows them.
const Row kWithEditor[] = {
    {"Input", "dB", "0.500000", "0 dB"},      {"Output", "dB", "0.500000", "0 dB"},
    {"EQ Curve", "Typ", "0.500000", "IEC"},   {"EQ RecLo", "dB", "0.500000", "0 dB"},
    {"EQ RecHi", "dB", "0.500000", "0 dB"},   {"EQ RepLo", "dB", "0.500000", "0 dB"},
    {"EQ RepHi", "dB", "0.500000", "0 dB"},   {"HB Freq", "Hz", "0.000000", "65 Hz"},
    {"HB Strn", "dB", "0.000000", "0.000"},   {"Hiss dB", "dB", "0.500000", "-66 dB"},
    {"VU Ref", "dB", "0.625000", "-18 dB"},   {"VU Hold", "n/y", "0.000000", "off"},
    {"VU Path", "I/O", "1.000000", "output"}, {"HB Attn", "dB", "1.000000", "2 dB"},
    {"Hiss On", "n/y", "1.000000", "on"},     {"HB On", "n/y", "1.000000", "on"},
    {"Anarchy", "n/y", "0.000000", "off"},
};

// What differs between the two builds. chunkBytes is four bytes per parameter (17 * 4 = 68, 14 * 4
// = 56), so the two must change together. hissOnIndex is kept separately because parameters after
// the "VU " group sit three places lower in the smaller edition.
struct Edition {
    const char* path;
    const char* name;
    int parameters;
    std::size_t chunkBytes;
    int hissOnIndex;
};
const Edition kEditions[] = {
    {KT27G_PLUGIN, "KT27-G Tape Recorder", 17, 68, 14},
    {KT27_PLUGIN, "KT27 Tape Recorder", 14, 56, 11},
};

// Derives an edition's table from the full one by leaving out the "VU " rows and keeping the
// order. A row's position in the result is therefore its parameter index: "HB Attn" is 13 in the
// full table and 10 in the smaller one.
std::vector<Row> tableOf(const Edition& e) {
    std::vector<Row> rows;
    for (const Row& r : kWithEditor) {
        const bool meter = std::strncmp(r.name, "VU ", 3) == 0;
        if (e.parameters == 17 || !meter) rows.push_back(r);
    }
    return rows;
}

// Strips only the padding after a column's text. A leading space stays and makes the comparison
// fail, so a column that has shifted is noticed.
std::string trim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

TEST(HostWithPlugin, InfoShowsEachEditionsIdentityAndTable) {
    for (const Edition& e : kEditions) {
        SCOPED_TRACE(e.name);
        const RunResult r = runHost({"info", e.path});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // Each line is searched for together with its line end, so "parameters      14" can't be
        // satisfied by a longer number such as 140.
        for (const std::string& line :
             {std::string("effect name     ") + e.name, std::string("product         ") + e.name,
              std::string("vendor          Mossgate Lab"), std::string("vendor version  1310"),
              std::string("VST version     2400"), std::string("unique ID       'KT27' (0x4B543237)"),
              std::string("category        effect (1)"), std::string("inputs          2"),
              std::string("outputs         2"), std::string("programs        0"),
              "parameters      " + std::to_string(e.parameters)}) {
            EXPECT_NE(r.out.find(line + "\n"), std::string::npos) << "missing: " << line << "\nin:\n"
                                                                  << r.out;
        }
        EXPECT_NE(r.out.find("CanReplacing ProgramChunks CanDoubleReplacing"), std::string::npos) << r.out;

        const std::vector<Row> expected = tableOf(e);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            char prefix[32];
            // The index is right-aligned in five places and followed by two spaces, seven
            // characters in all, which is why the name column starts at offset 7 below.
            std::snprintf(prefix, sizeof prefix, "%5d  ", static_cast<int>(i));
            const std::vector<std::string> lines = linesStartingWith(r.out, prefix);
            // Exactly one match is required before lines[0] is read. A missing row or a second one
            // with the same index stops the test here.
            ASSERT_EQ(lines.size(), 1u) << prefix;
            const std::string& line = lines[0];
            // The last column starts at offset 51, so 52 characters is the least that leaves
            // std::stof something to parse. With fewer it, or substr, would throw.
            ASSERT_GE(line.size(), 52u) << line;
            // The text columns are ten wide with one character between them: 7 to 16, 18 to 27, 29
            // to 38 and 40 to 49.
            EXPECT_EQ(trim(line.substr(7, 10)), expected[i].name) << line;
            EXPECT_EQ(trim(line.substr(18, 10)), expected[i].label) << line;
            EXPECT_EQ(trim(line.substr(29, 10)), expected[i].display) << line;
            EXPECT_EQ(trim(line.substr(40, 10)), expected[i].units) << line;
            EXPECT_EQ(std::stof(line.substr(51)), std::stof(expected[i].display)) << line;
        }
        // Indices run from 0 to parameters - 1, so a row numbered with the count itself would mean
        // the edition exposes a parameter too many.
        char beyond[32];
        std::snprintf(beyond, sizeof beyond, "%5d  ", e.parameters);
        EXPECT_TRUE(linesStartingWith(r.out, beyond).empty());
    }
}

// Shared steps for the render tests. googletest builds a new fixture for each test, so each has
// its own scratch directory, while files of the same name within one test replace each other.
class HostRender : public ::testing::Test {
  protected:
    ScratchDir dir;
    // Writes a stereo signal at 48 kHz, by default 96000 frames or two seconds. The name is always
    // in.wav, so a second call in the same test overwrites the first input.
    std::string input(int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT, long long frames = 96000) {
        const std::string path = dir.file("in.wav");
        writeAudio(path, makeSignal(2, 48000, frames, format));
        return path;
    }
    // Runs one render with the extra options placed after the two file names and returns the
    // decoded output. Tests that need the bytes of a saved chunk read that file themselves.
    Audio render(const Edition& e, const std::string& in, const std::string& outName,
                 std::vector<std::string> extra) {
        const std::string out = dir.file(outName);
        std::vector<std::string> command{"render", e.path, in, out};
        command.insert(command.end(), extra.begin(), extra.end());
        const RunResult r = runHost(command);
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value. After a failed run the output is still read.
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return readAudio(out);
    }
};

TEST_F(HostRender, DefaultRenderKeepsLengthRateAndFormat) {
    for (int format : {SF_FORMAT_WAV | SF_FORMAT_FLOAT, SF_FORMAT_WAV | SF_FORMAT_PCM_24}) {
        for (const Edition& e : kEditions) {
            SCOPED_TRACE(std::string(e.name) + " format " + std::to_string(format));
            const std::string in = input(format);
            const Audio out = render(e, in, "out.wav", {});
            EXPECT_EQ(out.channels, 2);
            EXPECT_EQ(out.sampleRate, 48000);
            // The whole format word is compared, container and sample encoding together, so a
            // 24-bit input that came back as float WAV would fail.
            EXPECT_EQ(out.format, format);
            EXPECT_EQ(out.frames(), 96000);
            // ASSERT ends the test at the first bad sample instead of reporting up to 192000 of
            // them.
            for (double s : out.samples) ASSERT_TRUE(std::isfinite(s));
            EXPECT_NE(out.samples, readAudio(in).samples);  // the tape chain changes the signal
        }
    }
}

// With fixed parameters (and the hiss off: its generator is seeded from the clock) the plug-in's
// output does not depend on how the host cuts the stream into blocks.
TEST_F(HostRender, BlockSizeDoesNotChangeTheOutput) {
    const std::string in = input();
    const std::vector<std::vector<std::string>> settings = {
        {"--set", "Hiss On=0"},
        {"--set", "Hiss On=0", "--set", "Input=0.8", "--set", "HB Strn=1", "--set", "EQ Curve=0"},
    };
    for (const Edition& e : kEditions) {
        for (const auto& s : settings) {
            for (const char* precision : {"", "--double"}) {
                SCOPED_TRACE(std::string(e.name) + " " + s.back() + " " + precision);
                std::vector<std::string> one = s, large = s;
                // 4096 doesn't divide the input: 96000 frames are 23 full blocks and 1792 frames
                // over, so the large run also covers a last block that isn't full.
                one.insert(one.end(), {"--block", "1"});
                large.insert(large.end(), {"--block", "4096"});
                // Both runs of a pair get the same precision option, which leaves the block size
                // as their one difference.
                if (*precision != '\0') {
                    one.push_back(precision);
                    large.push_back(precision);
                }
                const Audio a = render(e, in, "block1.wav", one);
                const Audio b = render(e, in, "block4096.wav", large);
                // The length is checked first because two outputs cut short in the same way would
                // still compare equal.
                ASSERT_EQ(a.frames(), 96000);
                // Samples must match exactly, with no tolerance: state carried from block to block
                // may not depend on where a block ends.
                EXPECT_EQ(a.samples, b.samples);
            }
        }
    }
}

TEST_F(HostRender, SavedChunkRestoresTheSameStateAndSound) {
    const std::string in = input(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 24000);
    for (const Edition& e : kEditions) {
        SCOPED_TRACE(e.name);
        const std::string saved = dir.file("saved.bin");
        const std::string again = dir.file("again.bin");
        // The hiss is off because its clock-seeded noise would make the two renders differ even
        // with the state restored correctly.
        const Audio first = render(
            e, in, "first.wav",
            {"--set", "Hiss On=0", "--set", "Input=0.8", "--set", "HB Strn=0.7", "--save-chunk", saved});
        const std::string bytes = readFile(saved);
        // This also guards the copy below: values has room for 17 floats, the 68 bytes of the
        // larger chunk. The smaller one fills 14 and leaves the rest unset, so only indices that
        // the edition has may be read.
        ASSERT_EQ(bytes.size(), e.chunkBytes);
        float values[17];
        std::memcpy(values, bytes.data(), bytes.size());
        EXPECT_EQ(values[0], 0.8f);
        // Index 8 holds for both editions because it lies before the "VU " parameters. Hiss On
        // lies after them and needs the edition's own index.
        EXPECT_EQ(values[8], 0.7f);
        EXPECT_EQ(values[e.hissOnIndex], 0.0f);

        // No --set is given here, so the settings can come only from the chunk. Saving it again
        // shows that loading and storing lose no bits.
        const Audio restored = render(e, in, "restored.wav", {"--chunk", saved, "--save-chunk", again});
        EXPECT_EQ(readFile(again), bytes);
        EXPECT_EQ(restored.samples, first.samples);
    }
}

// --set in the parameters' own terms lands on the normalised value the editor sets: a typed gain
// (dB + 24) / 48, a switch position k / (steps - 1), a frequency on its knob's linear scale.
TEST_F(HostRender, SettingsInTheParametersOwnTerms) {
    // 64 frames are enough, since these cases look at the saved parameters and not at the sound.
    const std::string in = input(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 64);
    const struct {
        const char* setting;
        int index;  // in the edition with editor
        // The normalised value expected in the chunk, compared exactly. "+6dB" gives 30 / 48 =
        // 0.625, 85 Hz on the 65 to 105 scale gives 20 / 40 = 0.5, and "-18dB", third of four
        // positions, gives 2 / 3, although the default 0.625 is shown as -18 dB too.
        float value;
    } cases[] = {
        {"Input=+6dB", 0, (6.0f + 24.0f) / 48.0f},
        {"Output = -7.5 dB", 1, (-7.5f + 24.0f) / 48.0f},
        {"EQ Curve=IEC", 2, 0.5f},
        {"eq curve=aes", 2, 1.0f},
        {"EQ RecHi=+7dB", 4, (7.0f + 14.0f) / 28.0f},
        {"HB Freq=85Hz", 7, 0.5f},
        {"Hiss dB=-60 dB", 9, (-60.0f + 96.0f) / 60.0f},
        {"VU Ref=-18dB", 10, 2.0f / 3.0f},
        {"VU Hold=on", 11, 1.0f},
        {"VU Path=input", 12, 0.0f},
        {"HB Attn=1 dB", 13, 0.5f},
        {"HB On=off", 15, 0.0f},
        {"Anarchy=ON", 16, 1.0f},
        {"Input=0.25", 0, 0.25f},  // a plain number stays the normalised value
        // The labels' own words ("n/y", "I/O") and the words people use for a switch.
        {"HB On=n", 15, 0.0f},
        {"Hiss On=Y", 14, 1.0f},
        {"Anarchy=yes", 16, 1.0f},
        {"HB On=no", 15, 0.0f},
        {"VU Path=I", 12, 0.0f},
        {"VU Path=out", 12, 1.0f},
        {"VU Path=in", 12, 0.0f},
        {"VU Path=o", 12, 1.0f},
        {"HB Attn=2dB", 13, 1.0f},
        {"HB Attn=0 dB", 13, 0.0f},
    };
    for (const Edition& e : kEditions) {
        for (const auto& c : cases) {
            const bool meter = c.index >= 10 && c.index <= 12;
            // Indices 10 to 12 are the meter parameters, which the 14-parameter edition doesn't
            // have.
            if (meter && e.parameters == 14) continue;
            // Moves an index past the meter group down by three for the smaller edition: "HB On"
            // goes from 15 to 12, while "HB Freq" stays at 7.
            const int index = e.parameters == 14 && c.index > 12 ? c.index - 3 : c.index;
            SCOPED_TRACE(std::string(e.name) + " " + c.setting);
            const std::string chunk = dir.file("state.bin");
            render(e, in, "out.wav", {"--set", c.setting, "--save-chunk", chunk});
            const std::string bytes = readFile(chunk);
            ASSERT_EQ(bytes.size(), e.chunkBytes);
            float value = -1.0f;
            // The chunk is a plain run of four-byte floats, so parameter 12 starts at byte 48. The
            // size check above keeps this read inside the data.
            std::memcpy(&value, bytes.data() + 4 * index, sizeof value);
            EXPECT_EQ(value, c.value);
        }
    }
    const struct {
        const char* setting;
        // A part of the expected error text. Several entries leave out the quoted setting or the
        // ending and check just the range and the example.
        const char* message;
    } refused[] = {
        // A bare number beyond 0..1, or a value beyond the range: both forms, with an example of each.
        {"Input=6",
         "'Input=6': Input takes dB from -24 to +24 (Input=+6dB) or a raw 0..1 (Input=0.625); "
         "see ferrox-host render --help"},
        {"Input=+30dB", "'Input=+30dB': Input takes dB from -24 to +24"},
        {"Input=6Hz", "'Input=6Hz': Input takes dB from -24 to +24"},
        {"HB Freq=200Hz", "HB Freq takes Hz from 65 to 105 (HB Freq=90Hz) or a raw 0..1 (HB Freq=0.625)"},
        {"EQ Curve=DIN", "EQ Curve takes NAB, IEC or AES (EQ Curve=IEC) or a raw 0..1 (EQ Curve=0.5)"},
        // A switch takes only its positions.
        {"HB Attn=1.5dB", "HB Attn takes 0, 1 or 2 dB (HB Attn=1dB) or a raw 0..1 (HB Attn=0.5)"},
        {"VU Ref=-13dB", "VU Ref takes -12, -14, -18 or -20 dB (VU Ref=-14dB)"},
        {"HB On=maybe", "HB On takes off or on (HB On=on) or a raw 0..1 (HB On=1)"},
        {"VU Path=y", "VU Path takes input or output (VU Path=output)"},
        {"HB Strn=3dB", "'HB Strn=3dB': HB Strn takes a raw 0..1 (HB Strn=0.5)"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.setting);
        const RunResult r =
            runHost({"render", KT27G_PLUGIN, in, dir.file("refused.wav"), "--set", c.setting});
        // A value that the parameter can't take exits with 2, whereas an unknown parameter name
        // exits with 1, as the last test expects.
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.errLines(), 1) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // A refused setting must leave no output file behind, not even an empty one.
        EXPECT_FALSE(fileExists(dir.file("refused.wav")));
    }
}

// --tail renders what the filters leave ringing after the input: the head bump's resonance.
TEST_F(HostRender, TailHoldsTheRingOut) {
    const std::string in = input(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 4800);
    for (const Edition& e : kEditions) {
        SCOPED_TRACE(e.name);
        // The hiss is off so that noise can't pass for ringing, and the bump is at full strength
        // to give the tail something to hold.
        const Audio out =
            render(e, in, "tail.wav", {"--set", "Hiss On=off", "--set", "HB Strn=1", "--tail", "0.5"});
        // Half a second at 48 kHz adds 24000 frames to the 4800 of the input, 28800 in all.
        ASSERT_EQ(out.frames(), 4800 + 24000);
        double tailPeak = 0.0;
        // Samples are interleaved in two channels, so the first one after the input is at 2 * 4800
        // = 9600.
        for (std::size_t i = 2 * 4800; i < out.samples.size(); ++i)
            tailPeak = std::max(tailPeak, std::fabs(out.samples[i]));
        EXPECT_GT(tailPeak, 1e-4);
    }
}

// A batch renders in parallel, one effect per file, each output the very bytes of that file rendered
// alone; the summaries keep the order of the inputs.
TEST_F(HostRender, ParallelBatchEqualsEachFileAlone) {
    std::vector<std::string> inputs;
    for (int i = 0; i < 5; ++i) {
        const std::string path = dir.file("take" + std::to_string(i) + ".wav");
        // The files differ in channels, rate and length: stereo and mono alternate, rates go from
        // 44100 to 59700 Hz and lengths from 20000 to 48000 frames. Settings carried over from one
        // file to another would show in the bytes.
        writeAudio(path, makeSignal(i % 2 == 0 ? 2 : 1, 44100 + 3900 * i, 20000 + 7000 * i,
                                    SF_FORMAT_WAV | SF_FORMAT_FLOAT));
        inputs.push_back(path);
    }
    const std::vector<std::string> setting{"--set",      "Hiss On=off", "--set",
                                           "Input=+9dB", "--set",       "HB Strn=1"};
    for (const Edition& e : kEditions) {
        SCOPED_TRACE(e.name);
        // Each edition gets its own directory, because mkdir fails on one that already exists.
        const std::string batch = dir.file(std::string("batch-") + (e.parameters == 17 ? "g" : "p"));
        ASSERT_EQ(mkdir(batch.c_str(), 0755), 0);
        std::vector<std::string> command{"render", e.path};
        command.insert(command.end(), inputs.begin(), inputs.end());
        command.push_back(batch);
        command.insert(command.end(), setting.begin(), setting.end());
        // Three jobs for five files, so files have to wait for a free job and may finish out of
        // order.
        command.insert(command.end(), {"--jobs", "3"});
        const RunResult r = runHost(command);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::vector<std::string> wrote = linesStartingWith(r.out, "wrote     ");
        ASSERT_EQ(wrote.size(), inputs.size()) << r.out;
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            const std::string name = "take" + std::to_string(i) + ".wav";
            // rfind with position 0 tests for a prefix: the path must come first, and what follows
            // it in the summary is left open. Checking by i is what proves the order of the
            // inputs.
            EXPECT_EQ(wrote[i].rfind("wrote     " + batch + "/" + name, 0), 0u) << wrote[i];
            std::vector<std::string> alone{"render", e.path, inputs[i], dir.file("alone.wav"), "--jobs", "1"};
            alone.insert(alone.end(), setting.begin(), setting.end());
            ASSERT_EQ(runHost(alone).exitCode, 0);
            // Whole files are compared, headers included and not just decoded samples. alone.wav
            // is written anew for each input.
            EXPECT_EQ(readFile(batch + "/" + name), readFile(dir.file("alone.wav"))) << name;
        }
    }
}

// Uses the smaller edition, so the list in the message must leave out the three "VU " names. That
// shows it comes from the loaded plug-in and isn't one fixed list for both.
TEST_F(HostRender, UnknownParameterListsTheEditionsNames) {
    const std::string in = input(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 100);
    const RunResult r = runHost({"render", KT27_PLUGIN, in, dir.file("out.wav"), "--set", "Drive=1"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.errLines(), 1) << r.err;
    EXPECT_NE(r.err.find("unknown parameter 'Drive'; the parameters are: Input, Output, EQ Curve, EQ RecLo, "
                         "EQ RecHi, EQ RepLo, EQ RepHi, HB Freq, HB Strn, Hiss dB, HB Attn, Hiss On, HB On, "
                         "Anarchy"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fileExists(dir.file("out.wav")));
}

}  // namespace
}  // namespace ferrox::test
