/*
 * Prepares the output files first and fills them at the end, with StateOutputs carrying them from
 * one stage to the other. A null file pointer means that output was not asked for, and
 * reportAndSaveState skips it.
 */
#include "host/state_outputs.h"

#include <cstdio>

#include "host/chunk_file.h"
#include "host/preset_option.h"
#include "host/settings_line.h"

namespace ferrox {

StateOutputs openStateOutputs(const std::string& chunkPath, const std::string& presetPath) {
    StateOutputs outputs;
    outputs.chunkPath = chunkPath;
    outputs.presetPath = presetPath;
    if (!chunkPath.empty()) outputs.chunk = std::make_unique<OutputFile>(chunkPath);
    if (!presetPath.empty()) outputs.preset = std::make_unique<OutputFile>(presetPath);
    return outputs;
}

void reportAndSaveState(Plugin& plugin, const std::vector<float>& fresh, StateOutputs& outputs) {
    // The line is printed even when nothing is to be saved.
    const std::string line = reproducingSettings(plugin, fresh);
    std::printf("settings  %s\n", line.empty() ? "(the fresh effect's)" : line.c_str());
    if (outputs.chunk) {
        writeChunk(plugin, *outputs.chunk);
        // The message follows the commit, so an exception while writing or committing leaves no
        // claim that the file was saved. The chunk is finished before the preset's bytes are made.
        outputs.chunk->commit();
        std::printf("saved     %s\n", outputs.chunkPath.c_str());
    }
    if (outputs.preset) {
        // What the user left, as a program any host can import.
        const std::vector<unsigned char> bytes =
            presetFileBytes(plugin, presetProgramName(outputs.presetPath));
        outputs.preset->write(bytes.data(), bytes.size());
        outputs.preset->commit();
        std::printf("saved     %s\n", outputs.presetPath.c_str());
    }
}

}  // namespace ferrox
