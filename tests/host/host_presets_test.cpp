// ferrox-host's presets against both built editions: the listing, --preset by name and by .fxp file
// giving the very sound of the same values set one by one, --save-preset writing a program any host
// imports, and .fxp files that are not this edition's program refused before anything is applied.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdio>
#include <string>
#include <vector>

#include "parameters/preset_chunk.h"
#include "tests/host/host_test_support.h"

namespace ferrox::test {
namespace {

struct EditionCase {
    const char* path;
    const ferrox::Edition& edition;
};
const EditionCase kEditionCases[] = {{KT27G_PLUGIN, ferrox::kEditionWithEditor},
                                     {KT27_PLUGIN, ferrox::kPlainEdition}};

std::string factoryFile(const ferrox::Edition& edition, const char* preset) {
    return std::string(FERROX_FX_PRESETS) + "/" + edition.key + "/" + preset + ".fxp";
}

// The preset's values as --set options, written here from the table's terms: a step by its label,
// a number with the row's unit word, a unitless value as it is.
std::vector<std::string> asSettings(const ferrox::Edition& edition, const ferrox::Preset& preset) {
    std::vector<std::string> args;
    for (const ferrox::PresetValue& v : preset.values) {
        const ferrox::ParameterRow& row = ferrox::parameterRow(v.id);
        if (!ferrox::carries(edition, row)) continue;
        std::string value;
        if (row.mapping.form == ferrox::MappingForm::steps) {
            for (int k = 0; k < row.stepCount; ++k) {
                if (row.steps[k].unitValue == v.unit) value = row.steps[k].label;
            }
        } else {
            char number[40];
            std::snprintf(number, sizeof number, "%.17g", v.unit);
            value = number;
            if (row.unit == ferrox::Unit::decibel) value += " dB";
            if (row.unit == ferrox::Unit::hertz) value += " Hz";
        }
        args.insert(args.end(), {"--set", std::string(row.name) + "=" + value});
    }
    return args;
}

class HostPresets : public ::testing::Test {
  protected:
    ScratchDir dir;
    std::string in;
    void SetUp() override {
        in = dir.file("in.wav");
        writeAudio(in, makeSignal(2, 48000, 12000, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    }
    // A render with the hiss off (its generator is seeded from the clock), so renders compare by bits.
    RunResult render(const EditionCase& e, const std::string& out, std::vector<std::string> extra) {
        std::vector<std::string> command{"render", e.path, in, out};
        command.insert(command.end(), extra.begin(), extra.end());
        command.insert(command.end(), {"--set", "Hiss On=off"});
        return runHost(command);
    }
};

TEST_F(HostPresets, ListsTheBankWithItsValuesInTheirTerms) {
    for (const EditionCase& e : kEditionCases) {
        const RunResult r = runHost({"presets", e.path});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        for (const ferrox::Preset& preset : ferrox::kPresetTable) {
            EXPECT_EQ(linesStartingWith(r.out, preset.name).size(), 1u) << preset.name;
            EXPECT_NE(r.out.find(preset.description), std::string::npos) << preset.name;
        }
        EXPECT_NE(r.out.find("HB Freq=85Hz"), std::string::npos);  // "Head Bump 85 Hz"
        EXPECT_NE(r.out.find("EQ Curve=NAB"), std::string::npos);
        EXPECT_EQ(r.out.find("VU Ref=") != std::string::npos, e.edition.hasEditor);
    }
}

// Every preset, by name (in any case) and by its .fxp file, renders bit for bit what its values
// given one by one with --set render.
TEST_F(HostPresets, APresetSoundsAsItsValuesSetOneByOne) {
    for (const EditionCase& e : kEditionCases) {
        for (const ferrox::Preset& preset : ferrox::kPresetTable) {
            SCOPED_TRACE(std::string(e.edition.key) + " " + preset.name);
            const RunResult bySet = render(e, dir.file("set.wav"), asSettings(e.edition, preset));
            ASSERT_EQ(bySet.exitCode, 0) << bySet.err;
            std::string shouted = preset.name;
            for (char& c : shouted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            const RunResult byName = render(e, dir.file("name.wav"), {"--preset", shouted});
            ASSERT_EQ(byName.exitCode, 0) << byName.err;
            const RunResult byFile =
                render(e, dir.file("file.wav"), {"--preset", factoryFile(e.edition, preset.name)});
            ASSERT_EQ(byFile.exitCode, 0) << byFile.err;
            const Audio expected = readAudio(dir.file("set.wav"));
            EXPECT_EQ(readAudio(dir.file("name.wav")).samples, expected.samples);
            EXPECT_EQ(readAudio(dir.file("file.wav")).samples, expected.samples);
        }
    }
}

// --preset comes after --chunk and before --set; --save-preset writes the state the render ended
// in as a program of this effect, which loads back to the same sound.
TEST_F(HostPresets, OrderOfStateOptionsAndASavedPresetRoundTrip) {
    const EditionCase& e = kEditionCases[0];
    const std::string chunk = dir.file("state.bin");
    ASSERT_EQ(render(e, dir.file("a.wav"), {"--set", "Input=+12dB", "--save-chunk", chunk}).exitCode, 0);
    const std::string saved = dir.file("Mine.fxp");
    const RunResult r =
        render(e, dir.file("b.wav"),
               {"--chunk", chunk, "--preset", "Dark NAB", "--set", "Output=-7dB", "--save-preset", saved});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The preset replaced the chunk's +12 dB input; --set changed its output afterwards.
    const ferrox::Preset& dark = *ferrox::findPreset("dark nab");
    ferrox::Preset expected = dark;
    expected.values[static_cast<std::size_t>(ferrox::ParameterId::output)].unit = -7.0;
    expected.values[static_cast<std::size_t>(ferrox::ParameterId::hissOn)].unit = 0.0;
    ASSERT_EQ(render(e, dir.file("c.wav"), asSettings(e.edition, expected)).exitCode, 0);
    EXPECT_EQ(readAudio(dir.file("b.wav")).samples, readAudio(dir.file("c.wav")).samples);

    const std::string bytes = readFile(saved);
    const std::string factory = readFile(factoryFile(e.edition, "Dark NAB"));
    ASSERT_EQ(bytes.size(), factory.size());
    EXPECT_EQ(bytes.substr(0, 28), factory.substr(0, 28));  // the same header up to the program name
    EXPECT_EQ(bytes.substr(28, 5), std::string("Mine\0", 5));
    ASSERT_EQ(render(e, dir.file("d.wav"), {"--preset", saved}).exitCode, 0);
    EXPECT_EQ(readAudio(dir.file("d.wav")).samples, readAudio(dir.file("b.wav")).samples);
}

// A refused preset stops the command before the output exists: nothing was applied or rendered.
TEST_F(HostPresets, RefusesWhatIsNotThisEditionsProgram) {
    const std::string good = readFile(factoryFile(ferrox::kEditionWithEditor, "Bright AES"));
    const std::string plain = readFile(factoryFile(ferrox::kPlainEdition, "Bright AES"));
    auto changed = [&](std::size_t at, const std::string& bytes) {
        std::string b = good;
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;  // what the one line says
    };
    const Case cases[] = {
        {"cut in the header", good.substr(0, 30), "cut short"},
        {"cut in the state", good.substr(0, good.size() - 3), "cut short"},
        {"wrong magic", changed(0, "RIFF"), "not a VST preset file"},
        {"other fxID", changed(16, "ABCD"), "of the effect 'ABCD', not of 'KT27'"},
        {"other edition", plain, "56-byte state (the state of KT27 Tape Recorder)"},
        {"huge size field", changed(56, std::string("\x7f\xff\xff\xff", 4)), "cut short"},
        {"a bank", changed(8, "FBCh"), "bank"},
        {"parameter form", changed(8, "FxCk"), "FxCk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.file("bad.fxp");
        writeFile(file, c.bytes);
        const std::string out = dir.file("never.wav");
        const RunResult r = render(kEditionCases[0], out, {"--preset", file});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.errLines(), 1) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(fileExists(out));
    }
    const RunResult unknown = render(kEditionCases[1], dir.file("never.wav"), {"--preset", "No Such Preset"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.err.find("Factory Init"), std::string::npos) << unknown.err;
    const RunResult missing =
        render(kEditionCases[1], dir.file("never.wav"), {"--preset", dir.file("none.fxp")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.errLines(), 1) << missing.err;
    EXPECT_FALSE(fileExists(dir.file("never.wav")));
}

TEST_F(HostPresets, BenchTakesAPreset) {
    const RunResult r = runHost({"bench", KT27_PLUGIN, "--seconds", "0.05", "--preset", "lo-fi hiss"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const RunResult bad = runHost({"bench", KT27_PLUGIN, "--seconds", "0.05", "--preset", "nothing"});
    EXPECT_EQ(bad.exitCode, 1);
}

}  // namespace
}  // namespace ferrox::test
