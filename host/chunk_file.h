// --save-chunk: the effect's current chunk into its output file (committed by the caller).
#pragma once

#include <vector>

#include "host/output_file.h"
#include "host/state_chunk.h"

namespace ferrox {

inline void writeChunk(Plugin& plugin, OutputFile& file) {
    const std::vector<unsigned char> chunk = currentChunk(plugin);
    file.write(chunk.data(), chunk.size());
}

}  // namespace ferrox
