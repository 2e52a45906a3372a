// "--set NAME=VALUE": a parameter chosen by its name (compared without regard to case) and a
// normalised value 0..1, or for our own plug-ins also a value in the parameter's own terms ("+6dB",
// "IEC", "off"; host/parameter_units.h). Spaces around the name and the value are ignored. All
// settings are resolved before anything is processed, so a typo fails fast.
#pragma once

#include <string>
#include <vector>

#include "host/plugin.h"

namespace ferrox {

struct ParameterSetting {
    int index;
    float value;
};

// Throws UsageError for a malformed setting or a value it cannot take, and HostError listing the
// plug-in's parameter names for a name it does not have.
std::vector<ParameterSetting> resolveSettings(Plugin& plugin, const std::vector<std::string>& settings);

void applySettings(Plugin& plugin, const std::vector<ParameterSetting>& settings);

}  // namespace ferrox
