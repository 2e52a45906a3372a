// The factory presets against the parameter table: every value inside its row's range and, for a
// stepped or toggle row, one of its steps; names within the program-name bound and unique; the
// normalised values reading back as the preset's own terms; each edition's state in its index order.
#include "parameters/preset_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

namespace ferrox {
namespace {

std::string lowerCase(const char* text) {
    std::string out;
    for (const char* p = text; *p != '\0'; ++p)
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    return out;
}

TEST(PresetTableTest, NamesAndDescriptionsFitWhereTheyAreShown) {
    std::set<std::string> names;
    for (const Preset& preset : kPresetTable) {
        SCOPED_TRACE(preset.name);
        const std::size_t length = std::strlen(preset.name);
        EXPECT_GT(length, 0u);
        EXPECT_LE(length, static_cast<std::size_t>(kPresetNameLength));
        // Printable ASCII: a file name, a Turtle literal and a host's menu all take it as it is.
        for (const char* p = preset.name; *p != '\0'; ++p)
            EXPECT_TRUE(std::isprint(static_cast<unsigned char>(*p)));
        EXPECT_TRUE(names.insert(lowerCase(preset.name)).second) << "name used twice (case ignored)";
        const std::string description = preset.description;
        EXPECT_FALSE(description.empty());
        EXPECT_EQ(description.find('\n'), std::string::npos);
        EXPECT_LE(description.size(), 100u);
    }
}

TEST(PresetTableTest, EveryValueLiesInItsRowsRangeAndReadsBackInItsTerms) {
    for (const Preset& preset : kPresetTable) {
        for (const PresetValue& v : preset.values) {
            const ParameterRow& row = parameterRow(v.id);
            SCOPED_TRACE(std::string(preset.name) + " / " + row.name);
            const UnitRange range = unitRange(row);
            EXPECT_GE(v.unit, range.lowest);
            EXPECT_LE(v.unit, range.highest);
            if (row.mapping.form == MappingForm::steps) {
                bool isStep = false;
                for (int k = 0; k < row.stepCount; ++k) isStep = isStep || v.unit == row.steps[k].unitValue;
                EXPECT_TRUE(isStep) << v.unit << " is none of the row's steps";
            }
            const float normalised = presetValue(preset, v.id);
            EXPECT_GE(normalised, 0.0f);
            EXPECT_LE(normalised, 1.0f);
            // What the machine makes of the stored float is the value the preset names.
            EXPECT_NEAR(toUnit(row, normalised), v.unit, 1e-5 * (1.0 + std::fabs(v.unit)));
        }
    }
}

TEST(PresetTableTest, TheBankIsDistinctAndStartsFromTheDefaults) {
    const Preset& first = kPresetTable.front();
    for (const ParameterRow& row : kParameterTable) {
        // Same step or the same value: "VU Ref" steps to 2/3 where its default sits at 0.625.
        EXPECT_EQ(toUnit(row, presetValue(first, row.id)), toUnit(row, row.defaultValue)) << row.name;
    }
    std::set<std::array<float, kParameterIdCount>> states;
    for (const Preset& preset : kPresetTable) {
        EXPECT_TRUE(states.insert(presetState(kEditionWithEditor, preset)).second) << preset.name;
    }
}

TEST(PresetTableTest, EachEditionsStateHoldsItsParametersInIndexOrder) {
    for (const Edition* edition : kEditions) {
        for (const Preset& preset : kPresetTable) {
            const auto state = presetState(*edition, preset);
            for (int i = 0; i < kParameterIdCount; ++i) {
                const ParameterRow* row = parameterAt(*edition, i);
                const float expected = row != nullptr ? presetValue(preset, row->id) : 0.0f;
                EXPECT_EQ(state[static_cast<std::size_t>(i)], expected)
                    << edition->key << " " << preset.name << " " << i;
            }
        }
    }
    // The plain edition's "HB Attn" sits at index 10, where the edition with editor has "VU Ref".
    const Preset& p = kPresetTable[2];
    EXPECT_EQ(presetState(kPlainEdition, p)[10], presetValue(p, ParameterId::hbAttenuation));
    EXPECT_EQ(presetState(kEditionWithEditor, p)[10], presetValue(p, ParameterId::vuRef));
}

}  // namespace
}  // namespace ferrox
