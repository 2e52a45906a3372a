// The parameter table and the edition traits: each edition's indices, the unit mappings against the
// processor's formulas and their inverses on the grids formats and command lines use, and the texts.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "parameters/edition.h"

namespace ferrox {
namespace {

// An index counts only the rows an edition carries, and a row it lacks answers -1. The plain
// edition lacks the three VU rows that follow hissLevel, so hissLevel stays at 9 while
// hbAttenuation moves from 13 to 10 and anarchy from 16 to 13.
TEST(EditionTest, IndicesAreThePositionsOfTheCarriedRows) {
    struct Case {
        const Edition& edition;
        int count;
        std::vector<std::pair<ParameterId, int>> indices;
    };
    const Case cases[] = {
        {kEditionWithEditor,
         17,
         {{ParameterId::input, 0},
          {ParameterId::hissLevel, 9},
          {ParameterId::vuRef, 10},
          {ParameterId::vuPath, 12},
          {ParameterId::hbAttenuation, 13},
          {ParameterId::anarchy, 16}}},
        {kPlainEdition,
         14,
         {{ParameterId::hissLevel, 9},
          {ParameterId::vuRef, -1},
          {ParameterId::vuHold, -1},
          {ParameterId::vuPath, -1},
          {ParameterId::hbAttenuation, 10},
          {ParameterId::hissOn, 11},
          {ParameterId::anarchy, 13}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parameterCount(c.edition), c.count) << c.edition.key;
        for (const auto& [id, index] : c.indices) {
            EXPECT_EQ(parameterIndex(c.edition, id), index) << c.edition.key << " " << parameterRow(id).name;
        }
        // Index and row agree both ways, and nothing lies outside the count.
        for (int i = 0; i < c.count; ++i) {
            const ParameterRow* row = parameterAt(c.edition, i);
            // Fatal, because the lines below dereference the row.
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(parameterIndex(c.edition, row->id), i);
            EXPECT_EQ(parameterIds(c.edition)[static_cast<std::size_t>(i)], row->id);
        }
        // Both ends are probed: one before the first row and one past the last must give null.
        EXPECT_EQ(parameterAt(c.edition, -1), nullptr);
        EXPECT_EQ(parameterAt(c.edition, c.count), nullptr);
    }
}

// Names and labels may have at most 8 characters. Symbols must be unique and non-empty, use only
// lower-case letters, digits and underscores, and not begin with a digit.
TEST(ParameterTableTest, TextsFitTheHostAndSymbolsArePortSymbols) {
    std::set<std::string> symbols;
    for (const ParameterRow& row : kParameterTable) {
        EXPECT_LE(std::strlen(row.name), 8u) << row.name;
        EXPECT_LE(std::strlen(row.label), 8u) << row.name;
        const std::string symbol = row.symbol;
        // The second member of insert's result is false when the symbol is already in the set,
        // which is how a duplicate shows.
        EXPECT_TRUE(symbols.insert(symbol).second) << symbol;
        ASSERT_FALSE(symbol.empty());
        // The cast is needed because the character functions are undefined for a negative char
        // other than EOF.
        EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(symbol[0]))) << symbol;
        for (char ch : symbol) {
            EXPECT_TRUE(std::islower(static_cast<unsigned char>(ch)) ||
                        std::isdigit(static_cast<unsigned char>(ch)) || ch == '_')
                << symbol;
        }
        // Holds in both directions: a continuous row has no steps, and a row of another kind has
        // at least one.
        EXPECT_EQ(row.stepCount == 0, row.kind == ParameterKind::continuous) << row.name;
    }
}

// The processor's and the editor's formulas, written out here once more on purpose.
TEST(ParameterTableTest, UnitsAreTheProcessorsArithmetic) {
    // The step is a power of two, so the float sum never rounds and the loop ends on exactly 1.0
    // after 513 values. That is why exact comparison works: for input, 0 gives -24, 0.5 gives 0
    // and 1 gives 24.
    for (float v = 0.0f; v <= 1.0f; v += 1.0f / 512.0f) {
        EXPECT_EQ(toUnit(ParameterId::input, v), static_cast<double>(v * 48.0f - 24.0f));
        EXPECT_EQ(toUnit(ParameterId::eqRecHi, v), static_cast<double>(v * 28.0f - 14.0f));
        EXPECT_EQ(toUnit(ParameterId::eqRepLo, v), static_cast<double>(v * 20.0f - 10.0f));
        EXPECT_EQ(toUnit(ParameterId::hissLevel, v), static_cast<double>(v * 60.0f - 96.0f));
        EXPECT_EQ(toUnit(ParameterId::hbFreq, v), static_cast<double>(v) * 40.0 + 65.0);
        EXPECT_EQ(toUnit(ParameterId::hbStrength, v), static_cast<double>(v));
        EXPECT_EQ(toUnit(ParameterId::hbAttenuation, v), static_cast<double>(v * 2.0f));
    }
    struct Case {
        ParameterId id;
        float value;
        double unit;
    };
    // The largest float below a third must still fall in the first step, while a third itself
    // opens the second.
    const float justBelowThird = std::nextafter(1.0f / 3.0f, 0.0f);
    // These pin the edges between steps. The two eqCurve values near two thirds are neighbouring
    // floats on either side of an edge. At exactly 0.5, vuHold and hbOn are still 0 but anarchy is
    // already 1, so the switches do not share one comparison. NaN for vuRef lands on the same step
    // as 0.75.
    const Case cases[] = {
        {ParameterId::eqCurve, justBelowThird, 0},
        {ParameterId::eqCurve, 1.0f / 3.0f, 1},
        {ParameterId::eqCurve, 0.6666666269302368f, 1},
        {ParameterId::eqCurve, 0.6666666865348816f, 2},
        {ParameterId::vuRef, 0.0f, -12},
        {ParameterId::vuRef, 0.25f, -14},
        {ParameterId::vuRef, 0.5f, -18},
        {ParameterId::vuRef, 0.625f, -18},
        {ParameterId::vuRef, 0.75f, -20},
        {ParameterId::vuRef, std::nanf(""), -20},
        {ParameterId::vuHold, 0.5f, 0},
        {ParameterId::vuHold, 0.51f, 1},
        {ParameterId::hbOn, 0.5f, 0},
        {ParameterId::anarchy, 0.5f, 1},
        {ParameterId::anarchy, std::nextafter(0.5f, 0.0f), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toUnit(c.id, c.value), c.unit) << parameterRow(c.id).name << " " << c.value;
    }
}

// What a format that speaks units or a command line sets: whole dB come back as the same dB, whole Hz
// as the nearest the normalised value can give, each step as its step.
TEST(ParameterTableTest, WholeUnitsRoundTrip) {
    for (const ParameterRow& row : kParameterTable) {
        const UnitRange range = unitRange(row);
        if (row.kind == ParameterKind::continuous && row.unit != Unit::none) {
            // Rounding the lower end up starts the walk on a whole unit even if the range does
            // not.
            for (double unit = std::ceil(range.lowest); unit <= range.highest; unit += 1.0) {
                const float value = toNormalised(row, unit);
                EXPECT_GE(value, 0.0f);
                EXPECT_LE(value, 1.0f);
                // Rows of this form must give back the identical unit, with no tolerance.
                if (row.mapping.form == MappingForm::singleLinear) {
                    EXPECT_EQ(toUnit(row, value), unit) << row.name;
                } else {
                    // Hertz are not on the float grid of the normalised value: the nearest float.
                    const float above = std::nextafter(value, 2.0f), below = std::nextafter(value, -1.0f);
                    // The error at the chosen value may not exceed the error at the next float on
                    // either side. The neighbours are taken towards 2 and -1, so they exist even
                    // when the value is 0 or 1. For hbFreq, 85 Hz is (85 - 65) / 40 = 0.5.
                    EXPECT_LE(std::fabs(toUnit(row, value) - unit), std::fabs(toUnit(row, above) - unit))
                        << unit;
                    EXPECT_LE(std::fabs(toUnit(row, value) - unit), std::fabs(toUnit(row, below) - unit))
                        << unit;
                }
            }
        }
        // Unit, position and step number must agree in each direction. Continuous rows have a
        // stepCount of 0 and skip this loop.
        for (int k = 0; k < row.stepCount; ++k) {
            const double unit = static_cast<double>(row.steps[k].unitValue);
            EXPECT_EQ(toNormalised(row, unit), stepPosition(row, k)) << row.name << " " << k;
            EXPECT_EQ(toUnit(row, stepPosition(row, k)), unit) << row.name << " " << k;
            EXPECT_EQ(stepOf(row, stepPosition(row, k)), k) << row.name;
        }
        // A unit far below the range is held at the end that has the lower unit, which need not be
        // 0. For input, -1024 gives 0; for vuRef, which falls from -12 at 0 to -20 at 1, it gives
        // 1.
        EXPECT_EQ(toNormalised(row, range.lowest - 1000.0),
                  toUnit(row, 0.0f) <= toUnit(row, 1.0f) ? 0.0f : 1.0f)
            << row.name;
        // NaN must come through as NaN and not be pulled to an end of the range, so a caller can
        // still tell it from a real value.
        EXPECT_TRUE(std::isnan(toNormalised(row, std::numeric_limits<double>::quiet_NaN()))) << row.name;
    }
}

// The lowest and highest are ordered by unit, not by position: vuRef gives -20 to -12 although its
// first step is -12. Defaults are compared in units as well, so hissLevel's -66 stands for a
// normalised 0.5 (0.5 * 60 - 96).
TEST(ParameterTableTest, RangesAndDefaultsInUnits) {
    struct Case {
        ParameterId id;
        double lowest, highest, defaultUnit;
    };
    const Case cases[] = {
        {ParameterId::input, -24, 24, 0},        {ParameterId::eqRecLo, -10, 10, 0},
        {ParameterId::eqRepHi, -14, 14, 0},      {ParameterId::hbFreq, 65, 105, 65},
        {ParameterId::hissLevel, -96, -36, -66}, {ParameterId::vuRef, -20, -12, -18},
        {ParameterId::hbAttenuation, 0, 2, 2},   {ParameterId::eqCurve, 0, 2, 1},
        {ParameterId::vuPath, 0, 1, 1},
    };
    for (const Case& c : cases) {
        const UnitRange range = unitRange(parameterRow(c.id));
        // Exact comparison is intended, as the expected figures are whole numbers that a double
        // holds without rounding.
        EXPECT_EQ(range.lowest, c.lowest) << parameterRow(c.id).name;
        EXPECT_EQ(range.highest, c.highest) << parameterRow(c.id).name;
        EXPECT_EQ(range.defaultValue, c.defaultUnit) << parameterRow(c.id).name;
    }
}

}  // namespace
}  // namespace ferrox
