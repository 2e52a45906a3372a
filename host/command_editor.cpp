// ferrox-host editor PLUGIN [--screenshot FILE.png]: the plug-in's editor in a window of its own.
#include "host/arguments.h"
#include "host/commands.h"
#include "host/host_error.h"

namespace ferrox {

int runEditor(int argc, char** argv) {
    Arguments args(argc, argv, {"screenshot"}, {});
    args.expectPositional(1, "PLUGIN");
    throw HostError("the editor command is not available yet");
}

}  // namespace ferrox
