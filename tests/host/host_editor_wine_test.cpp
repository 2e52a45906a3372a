// The Windows build of ferrox-host opens the Windows DLL's editor under wine: `ferrox-host.exe editor
// KT27G_x64.dll --screenshot X.png --seconds 2` on the X display (DISPLAY, else a private Xvfb through
// xvfb-run), in a wine prefix of this build tree's own. The screenshot must be the panel at its
// defaults except where the test signal and the command change it: the meter (needle, hold needle,
// LED) and the "VU Hold" switch, which the command turns on. Skipped when wine, a display, the win64
// build's ferrox-host.exe or its KT27G_x64.dll is missing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace {

bool isFile(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

bool isProgram(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string readText(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// RGB pixels of a PNG, packed 0xRRGGBB.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned> rgb;
};

bool readPng(const std::string& path, Picture& picture) {
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 3);
    if (data == nullptr) return false;
    const std::size_t count =
        static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
    picture.rgb.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        picture.rgb[i] = (unsigned{data[3 * i]} << 16) | (unsigned{data[3 * i + 1]} << 8) | data[3 * i + 2];
    stbi_image_free(data);
    return true;
}

struct Area {
    int left, top, right, bottom;  // right and bottom exclusive
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

std::string win64BuildDir() {
    const char* given = std::getenv("FERROX_WIN64_BUILD_DIR");
    return given != nullptr && *given != '\0' ? given : FERROX_WIN64_BUILD_DIR;
}

std::string wineProgram() {
    for (const char* candidate : {"/usr/lib/wine/wine64", "/usr/bin/wine64", "/usr/bin/wine"})
        if (isProgram(candidate)) return candidate;
    return "";
}

TEST(HostEditorWine, WindowsHostScreenshotsTheDllsPanelWithMovingMeters) {
    const std::string build = win64BuildDir();
    const std::string exe = build + "/host/ferrox-host.exe";
    const std::string dll = build + "/shell/KT27G_x64.dll";
    const std::string wine = wineProgram();
    const bool display = std::getenv("DISPLAY") != nullptr && *std::getenv("DISPLAY") != '\0';
    if (!isFile(exe) || !isFile(dll))
        GTEST_SKIP() << "no win64 build with ferrox-host.exe and KT27G_x64.dll in " << build
                     << " (cmake --preset win64; or set FERROX_WIN64_BUILD_DIR)";
    if (wine.empty()) GTEST_SKIP() << "wine is not installed";
    if (!isProgram("/usr/bin/timeout")) GTEST_SKIP() << "timeout (coreutils) is missing";
    if (!display && !isProgram("/usr/bin/xvfb-run")) GTEST_SKIP() << "no DISPLAY and no xvfb-run";

    const std::string dir = ::testing::TempDir();
    const std::string shot = dir + "host_editor_wine_shot.png";
    const std::string out = dir + "host_editor_wine_out.txt";
    const std::string err = dir + "host_editor_wine_err.txt";
    std::remove(shot.c_str());
    const std::string environment =
        "WINEPREFIX=" + quoted(FERROX_WINE_PREFIX) + " WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' ";
    // Bounded: a first run also makes the prefix (some 20 s); a hang ends at the timeout.
    std::string run = "timeout -k 10 240 " + wine + " " + quoted(exe) + " editor " + quoted("Z:" + dll) +
                      " --screenshot " + quoted("Z:" + shot) + " --seconds 2";
    if (!display) run = "xvfb-run -a -s '-screen 0 1024x768x24' " + run;
    const std::string wineserver = wine.substr(0, wine.rfind('/')) + "/wineserver";
    const std::string command =
        environment + run + " >" + quoted(out) + " 2>" + quoted(err) + "; status=$?; " + environment +
        (isProgram(wineserver) ? quoted(wineserver) : "wineserver") + " -k >/dev/null 2>&1; exit $status";
    const int raw = std::system(command.c_str());
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    ASSERT_EQ(status, 0) << "stdout: " << readText(out) << "\nstderr: " << readText(err);
    EXPECT_NE(readText(out).find("(520 x 440)"), std::string::npos) << readText(out);

    Picture picture, golden;
    ASSERT_TRUE(readPng(shot, picture)) << "no readable screenshot " << shot;
    ASSERT_TRUE(readPng(FERROX_PANEL_GOLDEN, golden));
    ASSERT_EQ(picture.width, 520);
    ASSERT_EQ(picture.height, 440);
    ASSERT_EQ(golden.rgb.size(), picture.rgb.size());
    const Area meter{165, 62, 356, 152}, holdSwitch{240, 0, 280, 30};
    int meterChanged = 0, holdChanged = 0, elsewhere = 0;
    for (int y = 0; y < 440; ++y)
        for (int x = 0; x < 520; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * 520 + static_cast<std::size_t>(x);
            if (picture.rgb[i] == golden.rgb[i]) continue;
            (meter.contains(x, y) ? meterChanged : holdSwitch.contains(x, y) ? holdChanged : elsewhere)++;
        }
    EXPECT_GT(meterChanged, 0) << "the meter did not move";
    EXPECT_GT(holdChanged, 0) << "VU Hold was not switched on";
    EXPECT_EQ(elsewhere, 0) << "pixels outside the meter and the hold switch differ from the panel at rest";
}

}  // namespace
