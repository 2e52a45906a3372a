// "--preset NAME|FILE.fxp" and "--save-preset FILE.fxp": a factory preset of our own plug-ins by name
// (compared without regard to case), or a VST program file in the chunk form for any plug-in that keeps
// its state in chunks; and the effect's state written as such a file. A preset is resolved and checked
// in full before anything is processed: a file of another effect (fxID), of another edition (the size
// of its state) or of another form is refused, and nothing is applied.
#pragma once

#include <string>
#include <vector>

#include "host/plugin.h"
#include "parameters/edition.h"

namespace ferrox {

// Whether the --preset argument names a file (a .fxp, or a path) rather than a factory preset.
bool isPresetFile(const std::string& nameOrFile);

// The program name a saved preset file carries: its file name without folder and extension.
std::string presetProgramName(const std::string& path);

// Our edition behind the plug-in: its effect name and parameter count are the edition's; else null.
const Edition* ownEdition(Plugin& plugin);

struct PresetChoice {
    std::string name;  // the factory preset's, or the file's
    std::vector<unsigned char> chunk;
};

// Throws HostError (UsageError for an empty argument) saying what is wrong.
PresetChoice resolvePreset(Plugin& plugin, const std::string& nameOrFile);

// Restores the preset's state as a host loading a program does (effSetChunk with isPreset set).
void applyPreset(Plugin& plugin, const PresetChoice& preset);

// The effect's program state as the bytes of a .fxp file named `programName`.
std::vector<unsigned char> presetFileBytes(Plugin& plugin, const std::string& programName);

}  // namespace ferrox
