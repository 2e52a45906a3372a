// ferrox-host: a command-line VST 2.4 host. It loads any plug-in library through the binary interface
// a DAW uses and offers one subcommand per task.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "host/commands.h"
#include "host/host_error.h"

namespace {

using ferrox::Command;

// One row per command: its name, the synopsis of its arguments, its help text and the function
// that runs it. main() looks commands up here and printUsage() lists them in this order, so a new
// row is enough to make a command known to both. A row inside an #if exists only in builds with
// that feature, which also keeps its run function from being referenced elsewhere; main() has a
// matching message for each such name. Adjacent string literals are joined without a separator, so
// a synopsis piece needs its own trailing space, and each help text ends its last line itself.
const Command kCommands[] = {
    {"info", "PLUGIN",
     "Shows what a host learns of the plug-in: names, vendor, versions, unique ID, category, flags,\n"
     "channel, program and parameter counts, and the parameter table.\n",
     ferrox::runInfo},
#if FERROX_HOST_HAS_RENDER
    {"render",
     "PLUGIN IN... OUT [--set NAME=VALUE]... [--chunk FILE] [--save-chunk FILE] [--preset NAME|FILE.fxp] "
     "[--save-preset FILE.fxp] [--block N] [--double] "
     "[--tail SECONDS] [--rate HZ [--rate-down]] [--accept-truncated] [--jobs N]",
     "Processes audio files through the plug-in. With several inputs, or when OUT is a folder, each\n"
     "input is written into OUT under its own name. OUT's extension chooses its format.\n"
     "  --set NAME=VALUE    a parameter: 0..1, or in its own unit where the host knows it (Input=+6dB)\n"
     "  --chunk FILE        restore the plug-in's state from FILE first (before --set)\n"
     "  --save-chunk FILE   save the plug-in's state after the render (one input only)\n"
     "  --preset NAME|FILE  a factory preset by name (ferrox-host presets PLUGIN), or a .fxp program\n"
     "                      file; applied after --chunk and before --set\n"
     "  --save-preset FILE  save the plug-in's state after the render as a .fxp program (one input only)\n"
     "  --block N           frames per process call, 1..65536 (default 512)\n"
     "  --double            process 64-bit samples\n"
     "  --tail SECONDS      render the ring-out: SECONDS of silence after the input\n"
     "  --rate HZ           oversample: process at HZ, above the file's rate (libsoxr there and back)\n"
     "  --rate-down         let --rate lie below the file's rate (removes the band above HZ / 2)\n"
     "  --accept-truncated  render a file that holds less than its header announces\n"
     "  --jobs N            files rendered at once, each by an effect of its own (default: one per\n"
     "                      core, or FERROX_JOBS)\n",
     ferrox::runRender},
#endif
    {"bench",
     "PLUGIN [--seconds S] [--rate R] [--block N] [--double] [--preset NAME|FILE.fxp] [--set NAME=VALUE]...",
     "Times the plug-in's processing of stereo noise: S seconds of audio (default 60) at R Hz\n"
     "(default 48000); prints frames per second, ns per frame and the real-time factor. --preset\n"
     "applies a factory preset or a .fxp program before --set.\n",
     ferrox::runBench},
    {"editor",
     "PLUGIN [--screenshot FILE.png|FILE.jpg] [--seconds S] [--set NAME=VALUE]... [--chunk FILE] "
     "[--save-chunk FILE] [--preset NAME|FILE.fxp] [--save-preset FILE.fxp] [--steady]",
     "Opens the plug-in's editor in a window while a test tone plays through it (with bursts above\n"
     "full scale unless --steady). The window closes after S seconds, or when closed; --screenshot\n"
     "saves it at the end (PNG or JPEG, by extension).\n"
     "On the way out it prints the --set options that reproduce what was turned.\n"
     "  --set NAME=VALUE    a parameter: 0..1, or in its own unit where the host knows it (Input=+6dB)\n"
     "  --chunk FILE        restore the plug-in's state from FILE first (before --set)\n"
     "  --save-chunk FILE   save the plug-in's state when the window closes\n"
     "  --preset NAME|FILE  a factory preset by name, or a .fxp program file (after --chunk, before --set)\n"
     "  --save-preset FILE  save the plug-in's state when the window closes, as a .fxp program\n",
     ferrox::runEditor},
    {"presets", "PLUGIN",
     "Lists the factory presets of KT27-G or KT27: each one's name (for --preset), what it is for and\n"
     "its values in the parameters' own terms (as --set takes them).\n",
     ferrox::runPresets},
#if FERROX_HOST_HAS_PLAY
    {"play",
     "PLUGIN FILE... [--set NAME=VALUE]... [--chunk FILE] [--save-chunk FILE] [--preset NAME|FILE.fxp] "
     "[--save-preset FILE.fxp] [--block N] [--audio API]",
     "Plays the files in a loop through the plug-in to the sound card, in real time, with the editor\n"
     "open when the plug-in has one and a display is there (else a status line on a terminal).\n"
     "Keys, in the terminal and the editor's window: space pauses, b toggles the bypass (the dry\n"
     "signal), q ends; closing the window ends too. From a pipe, one command a line: pause, bypass,\n"
     "quit, or NAME=VALUE. On the way out it prints the --set options that reproduce the state.\n"
     "  --set NAME=VALUE    a parameter: 0..1, or in its own unit where the host knows it (Input=+6dB)\n"
     "  --chunk FILE        restore the plug-in's state from FILE first (before --set)\n"
     "  --save-chunk FILE   save the plug-in's state at the end\n"
     "  --preset NAME|FILE  a factory preset (ferrox-host presets) or a .fxp file (after --chunk)\n"
     "  --save-preset FILE  save the state at the end as a .fxp program\n"
     "  --block N           frames per process call, 1..65536 (default 512), as render takes it\n"
     "  --audio API         jack, pulse or alsa (default: the first that has an output device)\n",
     ferrox::runPlay},
#endif
};

// Looks at the arguments after the command's name. A help option counts wherever it stands, so
// "bench PLUGIN --help" prints the help without running the command. The search stops at "--", so
// in "render -- --help" the last word is left to the command as an ordinary argument.
bool asksForHelp(int argc, char** argv) {
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) return false;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
    }
    return false;
}

// The caller picks the stream: standard output when help was asked for, standard error when the
// command line was wrong, so that a redirected printout does not receive the usage text.
void printUsage(std::FILE* to) {
    std::fprintf(to, "usage:\n");
    for (const Command& c : kCommands) std::fprintf(to, "  ferrox-host %s %s\n", c.name, c.synopsis);
    std::fprintf(to, "ferrox-host COMMAND --help tells more of a command.\n");
}

// A command's printout that did not reach its file (a full disk behind a redirection) is a failure,
// as for any tool: the status says so instead of 0.
int withOutputFlushed(const char* command, int status) {
    // Cleared first, so that a value left over from earlier calls is not reported as the reason
    // for a failed flush.
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int error = errno;
    // The flush reports only what was still buffered; ferror also remembers a write that failed
    // earlier in the run. In that case errno may still be 0, and the message below then goes
    // without a reason.
    if (flushed && std::ferror(stdout) == 0) return status;
    std::fprintf(stderr, "ferrox-host %s: cannot write the standard output%s%s\n", command,
                 error != 0 ? ": " : "", error != 0 ? std::strerror(error) : "");
    // A command that already failed keeps its own status; only a success turns into 1.
    return status == 0 ? 1 : status;
}

}  // namespace

// Returns 0 for help, 2 for a wrong command line or an unavailable command, 1 for any other
// failure reported by a standard exception, and otherwise the command's own status after the
// output has been flushed.
int main(int argc, char** argv) {
    // Past this check argv[1] exists and argc - 2 cannot be negative.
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
        // The program's and the command's names are skipped: "ferrox-host info PLUGIN" has an argc
        // of 3 and hands on one argument. Help is checked before the command runs, so it needs no
        // valid arguments.
        if (asksForHelp(argc - 2, argv + 2)) {
            std::printf("usage: ferrox-host %s %s\n\n%s", command.name, command.synopsis, command.help);
            return 0;
        }
        // Handlers are tried in order, so the derived types come first: with HostError ahead of
        // UsageError, a wrong command line would exit with 1 and lose its hint. The last handler
        // gives exceptions from the standard library, such as a failed allocation, the same
        // one-line ending.
        try {
            return withOutputFlushed(command.name, command.run(argc - 2, argv + 2));
        } catch (const ferrox::UsageError& e) {
            std::fprintf(stderr, "ferrox-host %s: %s; see ferrox-host %s --help\n", command.name, e.what(),
                         command.name);
            return 2;
        } catch (const ferrox::HostError& e) {
            std::fprintf(stderr, "ferrox-host %s: %s\n", command.name, e.what());
            return 1;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "ferrox-host %s: %s\n", command.name, e.what());
            return 1;
        }
    }
#if !FERROX_HOST_HAS_PLAY
    // Reached only when no row of the table matched. In a build without this command, the user
    // learns why it is absent instead of reading that it is unknown.
    if (name == "play") {
        std::fprintf(stderr,
                     "ferrox-host: play is not available in this build (it plays through RtAudio, on "
                     "Linux)\n");
        return 2;
    }
#endif
#if !FERROX_HOST_HAS_RENDER
    // As with play, the name is recognised although its row was not compiled in.
    if (name == "render") {
        std::fprintf(stderr,
                     "ferrox-host: render is not available in this build (built without libsndfile)\n");
        return 2;
    }
#endif
    // Any other name ends here, with the list of the commands this build does have.
    std::fprintf(stderr, "ferrox-host: unknown command '%s'\n", name.c_str());
    printUsage(stderr);
    return 2;
}
