// ferrox-probe: a minimal VST 2.4 host for the cross-platform checks, built for Windows (run under
// wine) and natively, so both load the plug-in through the same code.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/wine/probe_checks.h"

namespace {
int usage() {
    std::fprintf(stderr,
                 "usage: ferrox-probe check LIBRARY G|plain TAG\n"
                 "       ferrox-probe render LIBRARY OUTPUT_PREFIX\n"
                 "       ferrox-probe compare A B [TOLERANCE]\n");
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "check" && argc == 5)
        return ferrox::probe::runChecks(argv[2], argv[3], argv[4]) == 0 ? 0 : 1;
    if (command == "render" && argc == 4) return ferrox::probe::runRender(argv[2], argv[3]);
    if (command == "compare" && (argc == 4 || argc == 5)) {
        char* end = nullptr;
        const double tolerance = argc == 5 ? std::strtod(argv[4], &end) : 1e-12;
        if (argc == 5 && (end == argv[4] || *end != '\0' || !(tolerance >= 0.0))) return usage();
        return ferrox::probe::runCompare(argv[2], argv[3], tolerance);
    }
    return usage();
}
