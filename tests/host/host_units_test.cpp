// The --set text that play and editor print for each parameter must read back as the very value the
// effect holds, in the parameter's own terms wherever those can say it exactly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/parameter_units.h"

namespace ferrox {
namespace {

// Tries the row's own terms first and takes the text as a plain normalised number only when that
// gives nothing. strtof stops at the first character it cannot use, so anything left over fails
// the check.
float readBack(const ParameterRow& row, const std::string& text) {
    if (const std::optional<float> value = normalisedFromUnits(row, text)) return *value;
    char* end = nullptr;
    const float raw = std::strtof(text.c_str(), &end);
    EXPECT_EQ(*end, '\0') << row.name << ": '" << text << "' is neither in the unit nor a number";
    return raw;
}

// Floats are compared for exact equality, so a text with too few digits fails.
TEST(SettingValue, ReadsBackAsTheSameFloatForEveryRow) {
    const float values[] = {0.0f, 1.0f, 0.5f, 0.625f, 0.25f, 0.1f, 0.7f, 0.123456789f, 0.999999f, 1e-7f};
    for (const ParameterRow& row : kParameterTable) {
        for (float value : values) {
            const std::string text = settingValue(&row, value);
            EXPECT_EQ(readBack(row, text), value) << row.name << " " << value << " -> " << text;
        }
        for (int k = 0; k < row.stepCount; ++k) {
            // At a step's own position the text must be readable in the row's terms, and falling
            // back to a plain number is a failure here. A row with stepCount 0 skips this loop.
            const float position = stepPosition(row, k);
            const std::string text = settingValue(&row, position);
            EXPECT_TRUE(normalisedFromUnits(row, text).has_value()) << row.name << ": " << text;
            EXPECT_EQ(readBack(row, text), position) << row.name << ": " << text;
        }
    }
    // Without a row there are no terms to use, so the value prints as a short number that still
    // reads back as 0.1f.
    EXPECT_EQ(settingValue(nullptr, 0.1f), "0.1");
}

TEST(SettingValue, SpeaksTheUnitWhereItCan) {
    // The input and output cases fit 48 dB over the whole range with 0 dB at 0.5: 0.625 gives
    // 0.125 * 48 = +6 dB and 0.25 gives -12 dB. Values expected as plain numbers, such as 0.3 for
    // hbAttenuation or 0.625 for vuRef, cover the fallback beside cases of the same parameter that
    // do have a unit text.
    const struct {
        ParameterId id;
        float value;
        const char* text;
    } cases[] = {
        {ParameterId::input, 0.625f, "+6dB"},       {ParameterId::input, 0.5f, "0dB"},
        {ParameterId::output, 0.25f, "-12dB"},      {ParameterId::hbFreq, 0.5f, "85Hz"},
        {ParameterId::eqCurve, 0.0f, "NAB"},        {ParameterId::vuRef, 0.625f, "0.625"},
        {ParameterId::vuRef, 2.0f / 3.0f, "-18dB"}, {ParameterId::hbAttenuation, 0.5f, "1dB"},
        {ParameterId::hbAttenuation, 0.3f, "0.3"},  {ParameterId::hbOn, 0.0f, "off"},
        {ParameterId::vuPath, 1.0f, "output"},      {ParameterId::hbStrength, 0.7f, "0.7"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(settingValue(&parameterRow(c.id), c.value), c.text) << parameterRow(c.id).name;
    }
}

}  // namespace
}  // namespace ferrox
