/*
 * Translates between the text a user types or reads for a parameter and the normalised float the
 * plug-in takes. A caller first finds the table row with ownParameterRow, and a null row leaves
 * only raw numbers. Going in, normalisedFromUnits tries the text as a step's word and then as a
 * number followed by the row's unit. Going out, the same rows give messages, table displays and
 * settings that can be typed back. For a continuous row settingValue leans on the parser,
 * accepting a text only if it reads back as the very same float.
 */
#include "host/parameter_units.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "host/text.h"
#include "parameters/edition.h"

namespace ferrox {

namespace {

const char* unitName(Unit unit) { return unitWords(unit).symbol; }

// A switch's states also go by the words people use for them.
struct Synonym {
    const char* state;
    const char* word;
};
constexpr Synonym kSynonyms[] = {{"off", "no"}, {"on", "yes"}, {"input", "in"}, {"output", "out"}};

// `value` with at most `decimals` digits after the point, trailing zeros dropped: 6, -58.5, 85.25.
std::string compact(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string s = text;
    // Zeros are stripped only behind a point, so "100" printed with no decimals stays whole.
    // "85.250" becomes "85.25", and "6.00" becomes "6." and then "6".
    if (s.find('.') != std::string::npos) {
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
    }
    // A small negative such as -0.001 prints as "-0.00" at two decimals and strips to "-0".
    // Dropping the sign here also lets signedIfGain recognise zero by comparing with "0".
    return s == "-0" ? "0" : s;
}

// A gain reads as one: "+6" beside "-6" (a switch's positions keep their labels' form).
std::string signedIfGain(const ParameterRow& row, const std::string& number) {
    const bool gain = row.unit == Unit::decibel && row.stepCount == 0;
    return gain && number != "0" && number[0] != '-' ? "+" + number : number;
}

// The fewest significant digits that read back as the same float.
std::string rawNumber(float value) {
    char text[32];
    // Nine significant digits tell any two floats apart, so the last round always suffices for a
    // finite value. 0.5 stops after one digit, 0.625 after three.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value) break;
    }
    return text;
}

std::string example(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// "NAB, IEC or AES"
std::string listed(const ParameterRow& row, bool withUnit) {
    std::string text;
    for (int k = 0; k < row.stepCount; ++k) {
        // With three steps the separators are nothing, ", " and " or "; with two they are nothing
        // and " or ".
        text += k == 0 ? "" : (k + 1 == row.stepCount ? " or " : ", ");
        text += withUnit ? compact(row.steps[k].unitValue, 2) : row.steps[k].label;
    }
    return withUnit ? text + " " + unitName(row.unit) : text;
}

// "-3.5 dB" -> -3.5 when the unit is the row's; nothing otherwise.
std::optional<double> numberInUnit(const ParameterRow& row, const std::string& text) {
    const char* unit = unitName(row.unit);
    if (unit == nullptr) return std::nullopt;
    char* end = nullptr;
    // strtod stops at the first character that is not part of the number, and what follows must be
    // the unit. "85 Hz" leaves " Hz", which matches once trimmed. A number with another unit gives
    // nothing, and so do "inf" and "nan", which strtod would accept.
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || !std::isfinite(value)) return std::nullopt;
    if (!sameIgnoringCase(trimmed(end), unit)) return std::nullopt;
    return value;
}

// The step that `word` names: its label, for a switch also the label's letter for it ("n/y", "I/O")
// or a synonym of its state.
std::optional<int> stepNamed(const ParameterRow& row, const std::string& word) {
    const std::string label = row.label;
    const std::size_t slash = label.find('/');
    for (int k = 0; k < row.stepCount; ++k) {
        const std::string state = row.steps[k].label;
        if (sameIgnoringCase(word, state)) return k;
        if (row.kind != ParameterKind::toggle) continue;
        // The part before the slash names step 0 and the part after it any later step, so with
        // "n/y" the word "n" gives 0 and "y" gives 1.
        if (slash != std::string::npos &&
            sameIgnoringCase(word, k == 0 ? label.substr(0, slash) : label.substr(slash + 1)))
            return k;
        for (const Synonym& s : kSynonyms) {
            // The table's state must match the synonym's spelling exactly; only the typed word is
            // compared without regard to case.
            if (state == s.state && sameIgnoringCase(word, s.word)) return k;
        }
    }
    return std::nullopt;
}

}  // namespace

const ParameterRow* ownParameterRow(const std::string& effectName, int index, const std::string& name) {
    for (const Edition* edition : kEditions) {
        // The first edition with this effect name settles the answer. If the row at the index is
        // missing or has another name, the result is null and the parameter is treated as a
        // foreign one.
        if (effectName != edition->effectName) continue;
        const ParameterRow* row = parameterAt(*edition, index);
        return row != nullptr && name == row->name ? row : nullptr;
    }
    return nullptr;
}

std::optional<float> normalisedFromUnits(const ParameterRow& row, const std::string& text) {
    // Words go first, so a step whose label itself looks like a number with a unit is found by its
    // label before any number is parsed.
    if (const std::optional<int> step = stepNamed(row, text)) return stepPosition(row, *step);
    const std::optional<double> value = numberInUnit(row, text);
    if (!value) return std::nullopt;
    if (row.stepCount > 0) {
        // A switch (the meter's reference, the bump's attenuation) takes exactly its positions.
        for (int k = 0; k < row.stepCount; ++k) {
            // The comparison is exact and nothing is rounded to the nearest step, so a number
            // between two positions is refused.
            if (*value == static_cast<double>(row.steps[k].unitValue)) return stepPosition(row, k);
        }
        return std::nullopt;
    }
    const UnitRange range = unitRange(row);
    // Both ends are included. A number outside is refused rather than clamped, so the caller can
    // report it.
    if (*value < range.lowest || *value > range.highest) return std::nullopt;
    return toNormalised(row, *value);
}

std::string acceptedValues(const ParameterRow* row, const std::string& name) {
    const std::string raw = "a raw 0..1 (" + name + "=";
    if (row == nullptr) return name + " takes " + raw + "0.5)";
    const char* unit = unitName(row->unit);
    if (row->stepCount > 0) {
        // The example is the second step, so a stepped row must have at least two.
        const std::string second = row->kind == ParameterKind::toggle || unit == nullptr
                                       ? row->steps[1].label
                                       : compact(row->steps[1].unitValue, 2) + unit;
        return name + " takes " + listed(*row, row->kind != ParameterKind::toggle && unit != nullptr) + " (" +
               name + "=" + second + ") or " + raw + example(stepPosition(*row, 1)) + ")";
    }
    if (unit == nullptr) return name + " takes " + raw + "0.5)";
    const UnitRange range = unitRange(*row);
    // Both examples in the message show this one position: on a linear range from -24 to +24 it is
    // -24 + 0.625 * 48 = +6. It is exact in binary, so it prints as 0.625.
    const float sample = 0.625f;
    return name + " takes " + unit + " from " + signedIfGain(*row, compact(range.lowest, 2)) + " to " +
           signedIfGain(*row, compact(range.highest, 2)) + " (" + name + "=" +
           signedIfGain(*row, compact(toUnit(*row, sample), row->displayDecimals)) + unit + ") or " + raw +
           example(sample) + ")";
}

std::string unitDisplay(const ParameterRow& row, float value) {
    if (row.mapping.form == MappingForm::steps) return row.steps[stepOf(row, value)].label;
    const char* unit = unitName(row.unit);
    const int decimals = row.stepCount > 0 ? 2 : row.displayDecimals;
    if (unit == nullptr) {
        char text[32];
        // The number is not passed through compact, so its trailing zeros stay and a column keeps
        // its width, as in "0.000".
        std::snprintf(text, sizeof text, "%.*f", decimals, toUnit(row, value));
        return text;
    }
    return signedIfGain(row, compact(toUnit(row, value), decimals)) + " " + unit;
}

std::string settingValue(const ParameterRow* row, float value) {
    if (row == nullptr) return rawNumber(value);
    for (int k = 0; k < row->stepCount; ++k) {
        // Only an exact step position may be written as a step. A value between two positions
        // skips the unit search below as well and ends as a raw number, since naming the nearest
        // step would change it.
        if (value != stepPosition(*row, k)) continue;
        const char* unit = unitName(row->unit);
        return row->kind == ParameterKind::toggle || unit == nullptr
                   ? row->steps[k].label
                   : signedIfGain(*row, compact(row->steps[k].unitValue, 2)) + unit;
    }
    const char* unit = unitName(row->unit);
    if (row->stepCount == 0 && unit != nullptr) {
        const double inUnit = toUnit(*row, value);
        // The shortest text that survives the round trip wins: "+6dB" is tried before any form
        // with decimals. If rounding still changes the float at six decimals, or pushes the number
        // out of the range, the raw number is used.
        for (int decimals = 0; decimals <= 6; ++decimals) {
            const std::string text = signedIfGain(*row, compact(inUnit, decimals)) + unit;
            const std::optional<float> back = normalisedFromUnits(*row, text);
            if (back && *back == value) return text;
        }
    }
    return rawNumber(value);
}

}  // namespace ferrox
