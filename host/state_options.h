// The state a command starts from and saves: --chunk, --save-chunk, --preset and --save-preset, as
// render, editor and play take them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/arguments.h"
#include "host/plugin.h"
#include "host/preset_option.h"

namespace ferrox {

struct StateOptions {
    std::string chunkIn, chunkOut;
    std::string preset, presetOut;  // --preset NAME|FILE.fxp, --save-preset FILE.fxp
};

// Throws UsageError for an option given without its value.
void readStateOptions(const Arguments& args, StateOptions& options);

// The chunk and preset to start from, read and checked before anything is applied.
struct StartingState {
    std::vector<unsigned char> chunk;  // empty: none
    std::unique_ptr<PresetChoice> preset;
};

StartingState readStartingState(Plugin& plugin, const StateOptions& options);

}  // namespace ferrox
