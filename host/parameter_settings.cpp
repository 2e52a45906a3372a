#include "host/parameter_settings.h"

#include <cctype>

#include "host/host_error.h"
#include "host/numbers.h"

namespace ferrox {

namespace {

bool sameNameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::string trimmed(const std::string& text) {
    const char* const blanks = " \t";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

std::vector<ParameterSetting> resolveSettings(Plugin& plugin, const std::vector<std::string>& settings) {
    std::vector<std::string> names;
    for (int i = 0; i < plugin.parameterCount(); ++i) names.push_back(plugin.parameterName(i));

    std::vector<ParameterSetting> resolved;
    for (const std::string& setting : settings) {
        // Names may hold spaces ("HB Strn") but never '=', and a value never does either.
        // Spaces around the name and the value are the shell's quoting, not part of them.
        const std::size_t equals = setting.rfind('=');
        const std::string name = trimmed(setting.substr(0, equals == std::string::npos ? 0 : equals));
        if (equals == std::string::npos || name.empty()) {
            throw UsageError("--set needs NAME=VALUE, not '" + setting + "'");
        }
        const double value =
            parseNumber(trimmed(setting.substr(equals + 1)), 0.0, 1.0, "the value of " + name);
        int index = -1;
        for (int i = 0; i < static_cast<int>(names.size()) && index < 0; ++i) {
            if (sameNameIgnoringCase(names[static_cast<std::size_t>(i)], name)) index = i;
        }
        if (index < 0) {
            std::string known;
            for (const std::string& n : names) known += (known.empty() ? "" : ", ") + n;
            throw HostError("unknown parameter '" + name +
                            "'; the parameters are: " + (known.empty() ? "(none)" : known));
        }
        resolved.push_back({index, static_cast<float>(value)});
    }
    return resolved;
}

void applySettings(Plugin& plugin, const std::vector<ParameterSetting>& settings) {
    for (const ParameterSetting& s : settings) plugin.setParameter(s.index, s.value);
}

}  // namespace ferrox
