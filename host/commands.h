// The subcommands of ferrox-host. Each lives in its own file and takes the arguments that follow its
// name; it returns the exit status, or throws HostError / UsageError with one line for the user.
#pragma once

namespace ferrox {

struct Command {
    const char* name;
    const char* synopsis;  // the arguments, for the usage text
    const char* help;      // what it does and its options, for --help
    int (*run)(int argc, char** argv);
};

int runInfo(int argc, char** argv);
int runRender(int argc, char** argv);
int runBench(int argc, char** argv);
int runEditor(int argc, char** argv);
int runPlay(int argc, char** argv);
int runPresets(int argc, char** argv);

}  // namespace ferrox
