// The effect's state as a file: --chunk restores it (effSetChunk) and --save-chunk keeps it
// (effGetChunk), for render, play and editor alike.
#pragma once

#include <string>
#include <vector>

#include "host/plugin.h"

namespace ferrox {

// The file's bytes; refused unless it has the size of the effect's own chunk.
std::vector<unsigned char> readChunk(Plugin& plugin, const std::string& path);

// Hands the effect a copy of the bytes (it may keep or change what it is given); nothing if empty.
void restoreChunk(Plugin& plugin, const std::vector<unsigned char>& chunk);

// The effect's current chunk, to be written where --save-chunk says.
std::vector<unsigned char> currentChunk(Plugin& plugin);

// Throws HostError unless the effect keeps its state in chunks.
void checkKeepsChunks(Plugin& plugin);

}  // namespace ferrox
