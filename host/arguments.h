// The command line of one subcommand: positional arguments and "--name value" options (also written
// "--name=value"); flags take no value. An option that the command does not know is a usage error.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace ferrox {

class Arguments {
  public:
    // valueOptions and flags are option names without the leading "--".
    Arguments(int argc, char** argv, const std::vector<std::string>& valueOptions,
              const std::vector<std::string>& flags);

    const std::vector<std::string>& positional() const { return positional_; }
    // Throws UsageError unless there are exactly `count` positional arguments, named in `names`.
    void expectPositional(std::size_t count, const std::string& names) const;

    bool has(const std::string& name) const { return options_.count(name) != 0; }
    // The last value given for the option, or `fallback`.
    std::string value(const std::string& name, const std::string& fallback = "") const;
    // Every value given for the option, in command-line order.
    std::vector<std::string> values(const std::string& name) const;

  private:
    std::vector<std::string> positional_;
    std::multimap<std::string, std::string> options_;
};

}  // namespace ferrox
