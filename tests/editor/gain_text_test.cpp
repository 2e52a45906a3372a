// The gain fields' two conversions: a typed dB text to a parameter value and a value to its dB text,
// the same whatever locale the host process has set.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

#include "editor/ferrox_tapedeck_gui.h"

namespace {

using ferrox::FerroxTapedeckGUI;

struct Parsed {
    const char* text;
    float value;
};

const Parsed kParsed[] = {
    {"0", 0.5f},     {"6", 0.625f},      {"-24", 0.f},
    {"24", 1.f},     {"30", 1.f},        {"-30", 0.f},
    {"", 0.5f},      {"abc", 0.5f},      {"  \t12", 0.75f},
    {"+12", 0.75f},  {"12dB", 0.75f},    {"1.5e1", 0.8125f},
    {"-6.", 0.375f}, {".5", 0.5104167f}, {"- 6", 0.5f},
    {"+-6", 0.5f},   {"--6", 0.5f},      {"1e999", 1.f},
    {"-1e999", 0.f}, {"1e-999", 0.5f},   {"0.0000001e-60", 0.5f},
    {"inf", 1.f},    {"-Infinity", 0.f}, {"6,5", 0.625f},
};

TEST(GainText, ParsesLikeStrtofAndLimitsToTheRange) {
    for (const Parsed& p : kParsed)
        EXPECT_FLOAT_EQ(FerroxTapedeckGUI::parseGainText(p.text), p.value) << "'" << p.text << "'";
    EXPECT_FLOAT_EQ(FerroxTapedeckGUI::parseGainText(nullptr), 0.5f);
}

TEST(GainText, NotANumberTextReadsAsNotANumber) {
    for (const char* text : {"nan", "NAN", "-nan", " +nan(7)"})
        EXPECT_TRUE(std::isnan(FerroxTapedeckGUI::parseGainText(text))) << text;
}

TEST(GainText, FormatsTheGainInDecibelsWithTwoDecimals) {
    struct Formatted {
        float value;
        const char* text;
    };
    for (const Formatted& f :
         {Formatted{0.5f, "0.00"}, Formatted{1.f, "24.00"}, Formatted{0.f, "-24.00"},
          Formatted{0.625f, "6.00"}, Formatted{0.2395833f, "-12.50"}, Formatted{0.51f, "0.48"}}) {
        char text[VSTGUI::kTextEditMaxLength];
        FerroxTapedeckGUI::formatGainDb(f.value, text);
        EXPECT_EQ(std::string(text), f.text) << f.value;
        // What is shown reads back as the same dB value.
        EXPECT_NEAR(FerroxTapedeckGUI::parseGainText(text), f.value, 0.005f / 48.f) << text;
    }
}

// A host may set a locale whose decimal mark is a comma; the fields keep the point. The build makes
// such a locale in its own directory when the system has the locale sources.
TEST(GainText, ConversionsIgnoreTheProcessLocale) {
#ifdef FERROX_TEST_LOCPATH
    setenv("LOCPATH", FERROX_TEST_LOCPATH, 1);
#endif
    const char* chosen = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
        if ((chosen = std::setlocale(LC_NUMERIC, name)) != nullptr) break;
    }
    if (chosen == nullptr) GTEST_SKIP() << "no locale with a decimal comma";
    ASSERT_EQ(std::localeconv()->decimal_point[0], ',') << chosen;
    char text[VSTGUI::kTextEditMaxLength];
    FerroxTapedeckGUI::formatGainDb(0.2395833f, text);
    const float parsed = FerroxTapedeckGUI::parseGainText("-12.5");
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(std::string(text), "-12.50") << "under " << chosen;
    EXPECT_FLOAT_EQ(parsed, 0.2395833f) << "under " << chosen;
}

}  // namespace
