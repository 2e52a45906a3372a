// Failures of the command-line host. A command throws HostError with one line for the user; main prints
// it and exits non-zero. Nothing of this crosses into the plug-in: it never unwinds through a callback.
#pragma once

#include <stdexcept>
#include <string>

namespace ferrox {

class HostError : public std::runtime_error {
  public:
    explicit HostError(const std::string& message) : std::runtime_error(message) {}
};

// A wrong command line: main adds the usage hint and exits with 2 instead of 1.
class UsageError : public HostError {
  public:
    explicit UsageError(const std::string& message) : HostError(message) {}
};

}  // namespace ferrox
