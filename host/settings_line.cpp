/*
 * Turns the difference between two sets of parameter values into command-line text.
 * parameterValues takes the snapshot and has to run before anything changes the effect;
 * reproducingSettings later compares the live values with it, index by index.
 */
#include "host/settings_line.h"

#include "host/parameter_units.h"

namespace ferrox {

namespace {
// Single quotes unless the word is plain; a quote inside becomes '\''.
std::string shellWord(const std::string& word) {
    // An empty word starts as not plain, so it comes out as '' and still counts as an argument.
    bool plain = !word.empty();
    for (char c : word) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '=' || c == '+' || c == '-' || c == '.' || c == '_' || c == '/';
        plain = plain && safe;
    }
    if (plain) return word;
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}
}  // namespace

std::vector<float> parameterValues(const Plugin& plugin) {
    std::vector<float> values;
    for (int i = 0; i < plugin.parameterCount(); ++i) values.push_back(plugin.parameter(i));
    return values;
}

std::string reproducingSettings(Plugin& plugin, const std::vector<float>& fresh) {
    const std::string effectName = plugin.text(effGetEffectName);
    std::string line;
    for (int i = 0; i < plugin.parameterCount(); ++i) {
        const float value = plugin.parameter(i);
        // The comparison is exact, so the smallest change is listed. A parameter beyond the end of
        // `fresh` is listed whatever its value.
        if (static_cast<std::size_t>(i) < fresh.size() && fresh[static_cast<std::size_t>(i)] == value)
            continue;
        const std::string name = plugin.parameterName(i);
        const std::string setting = name + "=" + settingValue(ownParameterRow(effectName, i, name), value);
        line += (line.empty() ? "--set " : " --set ") + shellWord(setting);
    }
    return line;
}

}  // namespace ferrox
