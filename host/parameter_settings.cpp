#include "host/parameter_settings.h"

#include <optional>

#include "host/host_error.h"
#include "host/numbers.h"
#include "host/parameter_units.h"
#include "host/text.h"

namespace ferrox {

namespace {

// The value of one parameter: in the parameter's own terms for our own plug-ins, else (and also)
// normalised 0..1.
float parseValue(const std::string& effectName, int index, const std::string& reportedName,
                 const std::string& name, const std::string& text) {
    const ParameterRow* row = ownParameterRow(effectName, index, reportedName);
    if (row != nullptr) {
        if (const std::optional<float> value = normalisedFromUnits(*row, text)) return *value;
    }
    try {
        return static_cast<float>(parseNumber(text, 0.0, 1.0, name));
    } catch (const UsageError&) {
        throw UsageError("'" + name + "=" + text + "': " + acceptedValues(row, reportedName));
    }
}

}  // namespace

std::vector<ParameterSetting> resolveSettings(Plugin& plugin, const std::vector<std::string>& settings) {
    std::vector<std::string> names;
    for (int i = 0; i < plugin.parameterCount(); ++i) names.push_back(plugin.parameterName(i));
    const std::string effectName = plugin.text(effGetEffectName);

    std::vector<ParameterSetting> resolved;
    for (const std::string& setting : settings) {
        // Names may hold spaces ("HB Strn") but never '=', and a value never does either.
        // Spaces around the name and the value are the shell's quoting, not part of them.
        const std::size_t equals = setting.rfind('=');
        // Without '=' the length is 0, so the name comes out empty instead of as the whole
        // setting.
        const std::string name = trimmed(setting.substr(0, equals == std::string::npos ? 0 : equals));
        if (equals == std::string::npos || name.empty()) {
            throw UsageError("--set needs NAME=VALUE, not '" + setting + "'");
        }
        int index = -1;
        // Stops at the first match: if two names differ only in case, the lower index wins.
        for (int i = 0; i < static_cast<int>(names.size()) && index < 0; ++i) {
            if (sameIgnoringCase(names[static_cast<std::size_t>(i)], name)) index = i;
        }
        if (index < 0) {
            std::string known;
            for (const std::string& n : names) known += (known.empty() ? "" : ", ") + n;
            throw HostError("unknown parameter '" + name +
                            "'; the parameters are: " + (known.empty() ? "(none)" : known));
        }
        // parseValue gets the reported name to check against the table and the typed one for its
        // messages. "Gain=" passes an empty value text.
        resolved.push_back({index, parseValue(effectName, index, names[static_cast<std::size_t>(index)], name,
                                              trimmed(setting.substr(equals + 1)))});
    }
    return resolved;
}

void applySettings(Plugin& plugin, const std::vector<ParameterSetting>& settings) {
    // Applied in the order given, so a parameter set twice ends with the later value.
    for (const ParameterSetting& s : settings) plugin.setParameter(s.index, s.value);
}

}  // namespace ferrox
