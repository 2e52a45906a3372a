// ferrox-host editor on the X display: the screenshot in the format its extension names, and written
// whole or not at all.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/host/host_test_support.h"

namespace ferrox::test {
namespace {

// Runs the host's editor command once per file name and compares the first bytes of the saved file
// with the signature of the expected format, so an upper-case, four-letter extension is covered as
// well.
TEST(HostEditor, ScreenshotFormatFollowsTheExtension) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display for the editor window";
    ScratchDir dir;
    const struct {
        const char* name;
        std::string magic;
    } cases[] = {
        {"shot.png", "\x89PNG\r\n"},
        {"shot.jpg", "\xFF\xD8\xFF"},
        {"shot.JPEG", "\xFF\xD8\xFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string shot = dir.file(c.name);
        const RunResult r = runHost({"editor", KT27G_PLUGIN, "--screenshot", shot, "--seconds", "0.2"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string bytes = readFile(shot);
        EXPECT_GT(bytes.size(), 1000u);
        // Taking a substring from position 0 cannot throw, so a file shorter than the signature
        // simply compares unequal.
        EXPECT_EQ(bytes.substr(0, c.magic.size()), c.magic);
    }
}

// editor takes a saved state and keeps what was set: its chunk is what a render with the same
// --chunk and --set saves, and its last line gives the --set options for that state.
TEST(HostEditor, TakesAndSavesTheStateAndPrintsItsSettings) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display for the editor window";
    ScratchDir dir;
    const std::string in = dir.file("in.wav");
    writeAudio(in, makeSignal(2, 48000, 4800, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    const std::string start = dir.file("start.bin"), fromRender = dir.file("render.bin");
    ASSERT_EQ(runHost({"render", KT27G_PLUGIN, in, dir.file("a.wav"), "--set", "EQ Curve=NAB", "--save-chunk",
                       start})
                  .exitCode,
              0);
    const std::vector<std::string> state{"--chunk", start, "--set", "Input=+6dB"};
    std::vector<std::string> render{"render",          KT27G_PLUGIN,   in,
                                    dir.file("b.wav"), "--save-chunk", fromRender};
    render.insert(render.end(), state.begin(), state.end());
    ASSERT_EQ(runHost(render).exitCode, 0);

    const std::string fromEditor = dir.file("editor.bin");
    std::vector<std::string> editor{"editor", KT27G_PLUGIN, "--seconds", "0.2", "--save-chunk", fromEditor};
    editor.insert(editor.end(), state.begin(), state.end());
    const RunResult r = runHost(editor);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readFile(fromEditor), readFile(fromRender));
    EXPECT_NE(r.out.find("settings  --set Input=+6dB --set 'EQ Curve=NAB'\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("saved     " + fromEditor + "\n"), std::string::npos) << r.out;
}

// The editor starts from the preset, then --set; --save-preset keeps the state it was left in.
TEST(HostEditor, StartsFromAPresetAndSavesTheStateAsAProgram) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display for the editor window";
    ScratchDir dir;
    const std::string saved = dir.file("after.fxp");
    const RunResult r = runHost({"editor", KT27G_PLUGIN, "--preset", "head bump 85 hz", "--set", "Input=+3dB",
                                 "--seconds", "0.2", "--save-preset", saved});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string bytes = readFile(saved);
    ASSERT_EQ(bytes.size(), 128u);
    EXPECT_EQ(bytes.substr(0, 4), "CcnK");
    EXPECT_EQ(bytes.substr(8, 4), "FPCh");
    float values[17];
    std::memcpy(values, bytes.data() + 60, sizeof values);
    EXPECT_EQ(values[0], 0.5625f);  // +3 dB
    EXPECT_EQ(values[7], 0.5f);     // 85 Hz
    EXPECT_EQ(values[8], 1.0f);     // the strong bump
    EXPECT_EQ(values[11], 0.0f);    // "VU Hold" as the preset has it: the editor's own default yields
}

// On a full disk the screenshot fails, saying why, and an old file of its name is kept as it was.
TEST(HostEditor, ScreenshotOnAFullDiskFailsAndKeepsTheOldFile) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display for the editor window";
    {
        SmallDisk probe(4096);
        if (!probe.mounted()) GTEST_SKIP() << probe.why();
    }
    const std::string old(3000, 'o');
    const struct {
        const char* name;
        bool existing, hardLinked;
    } cases[] = {
        {"new file", false, false}, {"existing file", true, false}, {"hard-linked file", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SmallDisk disk(256 * 1024);
        ASSERT_TRUE(disk.mounted()) << disk.why();
        const std::string shot = disk.file("s.png");
        if (c.existing) writeFile(shot, old);
        if (c.hardLinked) {
            ASSERT_EQ(link(shot.c_str(), disk.file("other.png").c_str()), 0);
        }
        disk.fill(0);
        const RunResult r = runHost({"editor", KT27G_PLUGIN, "--screenshot", shot, "--seconds", "0.2"});
        EXPECT_EQ(r.exitCode, 1) << r.out;
        EXPECT_EQ(r.errLines(), 1) << r.err;
        EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("screenshot"), std::string::npos) << r.out;
        if (c.existing) {
            EXPECT_TRUE(readFile(shot) == old);
        } else {
            EXPECT_FALSE(fileExists(shot));
        }
        if (c.hardLinked) {
            EXPECT_TRUE(readFile(disk.file("other.png")) == old);
        }
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(disk.file(""))) {
            const std::string name = entry.path().filename().string();
            if (name != "s.png" && name != "other.png" && name != "filler") left.push_back(name);
        }
        EXPECT_EQ(left, std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace ferrox::test
