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
// or a step's word ("IEC", "off", "-18 dB", and for a switch also the words of its label: "y", "n",
// "yes", "no"; "I", "O", "in", "out"), compared without regard to case. A stepped row takes only its
// steps' values. Nothing when the text is none of these, or a number in the unit outside the range.
std::optional<float> normalisedFromUnits(const ParameterRow& row, const std::string& text);

// What the row takes, for a message: "Input takes dB from -24 to +24 (Input=+6dB) or a raw 0..1
// (Input=0.625)"; for another plug-in's parameter (no row) only the raw range.
std::string acceptedValues(const ParameterRow* row, const std::string& name);

// The value in the row's own terms, as a table shows it: "0 dB", "65 Hz", "IEC", "on", "0.000".
std::string unitDisplay(const ParameterRow& row, float value);

// A --set value that gives back exactly `value`: in the row's terms where one does ("+6dB", "IEC",
// "on"), else the normalised number in the fewest digits that read back as the same float.
std::string settingValue(const ParameterRow* row, float value);

}  // namespace ferrox
