// The screen scale's sources as text: a factor from the environment, Xft.dpi from a resource database.
#include "platform/os/screen_scale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>

#include "platform/gui/ui_scale.h"

namespace {

TEST(ScreenScale, FactorsFromTheEnvironment) {
    const struct {
        const char* text;
        double factor;
    } cases[] = {{"2", 2.0},  {"1.5", 1.5}, {" 1.25", 1.25}, {"1.75 ", 1.75}, {"", 0.0},    {"two", 0.0},
                 {"2x", 0.0}, {"0", 0.0},   {"-2", 0.0},     {"nan", 0.0},    {"inf", 0.0}, {nullptr, 0.0}};
    for (const auto& c : cases)
        EXPECT_EQ(ferrox::os::parseScaleFactor(c.text), c.factor) << (c.text ? c.text : "null");
}

// A host that took its number format from a desktop with a decimal comma still reads "1.5" as 1.5.
const char* selectCommaLocale() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "fr_FR"})
        if (std::setlocale(LC_NUMERIC, name) != nullptr && *std::localeconv()->decimal_point == ',')
            return name;
    return nullptr;
}

TEST(ScreenScale, FactorsReadWithAPointInADecimalCommaLocale) {
    const char* comma = selectCommaLocale();
#if !defined(_WIN32)
    // A machine with no such locale installed: scripts/test builds one with localedef and names its
    // folder here; glibc looks there for every locale that is not built in.
    const char* ownLocales = std::getenv("FERROX_TEST_LOCPATH");
    if (comma == nullptr && ownLocales != nullptr && std::getenv("LOCPATH") == nullptr) {
        setenv("LOCPATH", ownLocales, 1);
        comma = selectCommaLocale();
        unsetenv("LOCPATH");
    }
#endif
    if (comma == nullptr) {
        std::setlocale(LC_NUMERIC, "C");
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    const double half = ferrox::os::parseScaleFactor("1.5");
    const double quarter = ferrox::os::parseScaleFactor("1.25");
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(half, 1.5) << comma;
    EXPECT_EQ(quarter, 1.25) << comma;
}

#if !defined(_WIN32)
TEST(ScreenScale, XftDpiOfAResourceDatabase) {
    const struct {
        const char* resources;
        double factor;
    } cases[] = {
        {"Xft.dpi:\t192\n", 2.0},
        {"Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 1.5},
        {"Xft.dpi: 120", 1.25},
        {"*dpi:\t96\n", 1.0},  // a wildcard entry matches Xft.dpi too
        {"Xcursor.size:\t48\n", 0.0},
        {"Xft.dpi:\tlarge\n", 0.0},
        {"", 0.0},
        {nullptr, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ferrox::os::xftScaleOf(c.resources), c.factor) << (c.resources ? c.resources : "null");
}
#endif

TEST(ScreenScale, NearestScaleTheEditorDrawsAt) {
    const struct {
        double factor;
        double scale;
    } cases[] = {{1.0, 1.0}, {1.1, 1.0},  {1.125, 1.0}, {1.13, 1.25},   {1.4, 1.5},  {1.666, 1.75},
                 {2.0, 2.0}, {2.5, 2.0},  {4.0, 2.0},   {0.75, 1.0},    {1e17, 2.0}, {1e300, 2.0},
                 {0.0, 1.0}, {-1.0, 1.0}, {NAN, 1.0},   {INFINITY, 1.0}};
    for (const auto& c : cases)
        EXPECT_EQ(VSTGUI::kScales[VSTGUI::nearestScaleIndex(c.factor)], c.scale) << c.factor;
}

}  // namespace
