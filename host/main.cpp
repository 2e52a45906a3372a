// ferrox-host: a command-line VST 2.4 host. It loads any plug-in library through the binary interface
// a DAW uses and offers one subcommand per task.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "host/commands.h"
#include "host/host_error.h"

namespace {

using ferrox::Command;

const Command kCommands[] = {
    {"info", "PLUGIN", ferrox::runInfo},
#if FERROX_HOST_HAS_RENDER
    {"render",
     "PLUGIN IN OUT [--set NAME=VALUE]... [--chunk FILE] [--save-chunk FILE] [--block N] [--double]",
     ferrox::runRender},
#endif
    {"bench", "PLUGIN [--seconds S] [--rate R] [--block N] [--double] [--set NAME=VALUE]...",
     ferrox::runBench},
    {"editor", "PLUGIN [--screenshot FILE.png] [--seconds S] [--set NAME=VALUE]...", ferrox::runEditor},
};

void printUsage(std::FILE* to) {
    std::fprintf(to, "usage:\n");
    for (const Command& c : kCommands) std::fprintf(to, "  ferrox-host %s %s\n", c.name, c.synopsis);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        printUsage(stderr);
        return 2;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        printUsage(stdout);
        return 0;
    }
    for (const Command& command : kCommands) {
        if (name != command.name) continue;
        try {
            return command.run(argc - 2, argv + 2);
        } catch (const ferrox::UsageError& e) {
            std::fprintf(stderr, "ferrox-host %s: %s (usage: ferrox-host %s %s)\n", command.name, e.what(),
                         command.name, command.synopsis);
            return 2;
        } catch (const ferrox::HostError& e) {
            std::fprintf(stderr, "ferrox-host %s: %s\n", command.name, e.what());
            return 1;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "ferrox-host %s: %s\n", command.name, e.what());
            return 1;
        }
    }
#if !FERROX_HOST_HAS_RENDER
    if (name == "render") {
        std::fprintf(stderr,
                     "ferrox-host: render is not available in this build (built without libsndfile)\n");
        return 2;
    }
#endif
    std::fprintf(stderr, "ferrox-host: unknown command '%s'\n", name.c_str());
    printUsage(stderr);
    return 2;
}
