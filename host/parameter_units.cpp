#include "host/parameter_units.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "host/text.h"
#include "parameters/edition.h"

namespace ferrox {

namespace {

std::string shown(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// "-3.5 dB" -> -3.5 when the unit is the row's; nothing otherwise.
std::optional<double> numberInUnit(const ParameterRow& row, const std::string& text) {
    const char* unit = unitWords(row.unit).symbol;
    if (unit == nullptr) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || !std::isfinite(value)) return std::nullopt;
    if (!sameIgnoringCase(trimmed(end), unit)) return std::nullopt;
    return value;
}

}  // namespace

const ParameterRow* ownParameterRow(const std::string& effectName, int index, const std::string& name) {
    for (const Edition* edition : kEditions) {
        if (effectName != edition->effectName) continue;
        const ParameterRow* row = parameterAt(*edition, index);
        return row != nullptr && name == row->name ? row : nullptr;
    }
    return nullptr;
}

std::optional<float> normalisedFromUnits(const ParameterRow& row, const std::string& text) {
    for (int k = 0; k < row.stepCount; ++k) {
        if (sameIgnoringCase(text, row.steps[k].label)) return stepPosition(row, k);
    }
    const std::optional<double> value = numberInUnit(row, text);
    if (!value) return std::nullopt;
    if (row.mapping.form == MappingForm::steps) {
        // A stepped unit (the meter's reference) takes exactly the values of its steps.
        for (int k = 0; k < row.stepCount; ++k) {
            if (*value == static_cast<double>(row.steps[k].unitValue)) return stepPosition(row, k);
        }
        return std::nullopt;
    }
    const UnitRange range = unitRange(row);
    if (*value < range.lowest || *value > range.highest) return std::nullopt;
    return toNormalised(row, *value);
}

std::string unitTerms(const ParameterRow& row) {
    if (row.mapping.form == MappingForm::steps) {
        std::string steps;
        for (int k = 0; k < row.stepCount; ++k)
            steps += (k == 0 ? "" : ", ") + std::string(row.steps[k].label);
        return "one of " + steps;
    }
    const char* unit = unitWords(row.unit).symbol;
    if (unit == nullptr) return "";
    const UnitRange range = unitRange(row);
    return shown(range.lowest) + ".." + shown(range.highest) + " " + unit;
}

}  // namespace ferrox
