// The --set options that bring a fresh effect to the state an effect is in now: one for each
// parameter that differs from the fresh effect's, in the parameter's own terms where it has them
// ("--set Input=+6dB --set 'EQ Curve=NAB'"), quoted for a POSIX shell.
#pragma once

#include <string>
#include <vector>

#include "host/plugin.h"

namespace ferrox {

std::vector<float> parameterValues(const Plugin& plugin);

// Empty when nothing differs from `fresh` (the values of a newly loaded effect).
std::string reproducingSettings(Plugin& plugin, const std::vector<float>& fresh);

}  // namespace ferrox
