/*
 * Sorts a subcommand's raw arguments into positional ones and named options in one left-to-right
 * pass, then answers queries from those two containers. The caller's two name lists decide whether
 * an option consumes a value, and an unknown or malformed option throws UsageError before the
 * object exists. Repeated options are all kept, so a query can pick the last value or the whole
 * series.
 */
#include "host/arguments.h"

#include <algorithm>

#include "host/host_error.h"

namespace ferrox {

namespace {

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

Arguments::Arguments(int argc, char** argv, const std::vector<std::string>& valueOptions,
                     const std::vector<std::string>& flags) {
    bool optionsEnded = false;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        // A lone "-", an empty string and single-dash words such as "-3" count as positional.
        if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            positional_.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = arg.substr(2);
        std::string value;
        // Splitting at the first '=' means "--set=Gain=0.5" gives the name "set" and the value
        // "Gain=0.5".
        const std::size_t equals = name.find('=');
        const bool inlineValue = equals != std::string::npos;
        if (inlineValue) {
            value = name.substr(equals + 1);
            name.erase(equals);
        }
        if (contains(flags, name)) {
            if (inlineValue) throw UsageError("option --" + name + " takes no value");
            options_.emplace(name, "");
        } else if (contains(valueOptions, name)) {
            if (!inlineValue) {
                if (i + 1 >= argc) throw UsageError("option --" + name + " needs a value");
                // The next argument is taken whatever it looks like, even "--", and the increment
                // keeps the loop from reading it again.
                value = argv[++i];
            }
            // A multimap keeps equal keys in insertion order, which value() and values() rely on.
            options_.emplace(name, value);
        } else {
            throw UsageError("unknown option --" + name);
        }
    }
}

void Arguments::expectPositional(std::size_t count, const std::string& names) const {
    if (positional_.size() != count) {
        throw UsageError("expected " + names + " (" + std::to_string(count) + " argument" +
                         (count == 1 ? "" : "s") + "), got " + std::to_string(positional_.size()));
    }
}

std::string Arguments::value(const std::string& name, const std::string& fallback) const {
    auto range = options_.equal_range(name);
    if (range.first == range.second) return fallback;
    return std::prev(range.second)->second;
}

std::vector<std::string> Arguments::values(const std::string& name) const {
    std::vector<std::string> result;
    auto range = options_.equal_range(name);
    for (auto it = range.first; it != range.second; ++it) result.push_back(it->second);
    return result;
}

}  // namespace ferrox
