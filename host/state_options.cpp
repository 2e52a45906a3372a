/*
 * Handles the state options in two stages: readStateOptions needs only the arguments, while
 * readStartingState needs a loaded effect to check them against. The result is returned for the
 * caller to apply.
 */
#include "host/state_options.h"

#include "host/host_error.h"
#include "host/state_chunk.h"

namespace ferrox {

void readStateOptions(const Arguments& args, StateOptions& options) {
    options.chunkIn = args.value("chunk");
    options.chunkOut = args.value("save-chunk");
    // Once these checks pass, an empty string means the option was not given, which is what
    // readStartingState tests.
    if (args.has("chunk") && options.chunkIn.empty()) throw UsageError("--chunk needs a file name");
    if (args.has("save-chunk") && options.chunkOut.empty())
        throw UsageError("--save-chunk needs a file name");
    options.preset = args.value("preset");
    if (args.has("preset") && options.preset.empty())
        throw UsageError("--preset needs a preset name or a .fxp file");
    options.presetOut = args.value("save-preset");
    if (args.has("save-preset") && options.presetOut.empty())
        throw UsageError("--save-preset needs a file name");
}

StartingState readStartingState(Plugin& plugin, const StateOptions& options) {
    // Saving needs chunks as much as restoring does, so an effect without them is refused here,
    // before any file is read.
    if (!options.chunkIn.empty() || !options.chunkOut.empty() || !options.presetOut.empty())
        checkKeepsChunks(plugin);
    StartingState state;
    if (!options.chunkIn.empty()) state.chunk = readChunk(plugin, options.chunkIn);
    if (!options.preset.empty())
        state.preset = std::make_unique<PresetChoice>(resolvePreset(plugin, options.preset));
    return state;
}

}  // namespace ferrox
