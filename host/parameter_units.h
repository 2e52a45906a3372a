// Values of our own plug-ins' parameters in the parameters' own terms ("+6dB", "85 Hz", "IEC", "off"),
// mapped to the normalised value by the parameter table's functions, as the editor maps a typed gain
// or a switch position. Another plug-in's parameters take normalised values only.
#pragma once

#include <optional>
#include <string>

#include "parameters/parameter_table.h"

namespace ferrox {

// The table row behind one of the plug-in's parameters: when its effect name is one of our editions'
// and the row at that index has the name the plug-in reports; else null.
const ParameterRow* ownParameterRow(const std::string& effectName, int index, const std::string& name);

// The normalised value for `text` in the row's terms: a number with the row's unit ("-3 dB", "85Hz"),
// or a step's label ("IEC", "off", "-18 dB"), compared without regard to case. Nothing when the text
// is neither, or a number in the unit outside the row's range.
std::optional<float> normalisedFromUnits(const ParameterRow& row, const std::string& text);

// What the row takes in its terms, for messages: "-24..24 dB", "one of NAB, IEC, AES".
std::string unitTerms(const ParameterRow& row);

}  // namespace ferrox
