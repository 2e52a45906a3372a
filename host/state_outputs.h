// How editor and play end: the --set line that gives the state they leave, then that state saved as a
// chunk and as a program where asked (both files checked and opened before the run began).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/output_file.h"
#include "host/plugin.h"

namespace ferrox {

struct StateOutputs {
    std::unique_ptr<OutputFile> chunk;  // --save-chunk
    std::string chunkPath;
    std::unique_ptr<OutputFile> preset;  // --save-preset
    std::string presetPath;
};

// Opens the outputs named (empty paths name none).
StateOutputs openStateOutputs(const std::string& chunkPath, const std::string& presetPath);

// `fresh`: the values of the effect as loaded, before any option changed it.
void reportAndSaveState(Plugin& plugin, const std::vector<float>& fresh, StateOutputs& outputs);

}  // namespace ferrox
