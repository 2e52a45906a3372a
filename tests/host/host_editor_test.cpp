// ferrox-host editor on the X display: the screenshot in the format its extension names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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

}  // namespace
}  // namespace ferrox::test
