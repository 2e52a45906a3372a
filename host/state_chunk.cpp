/*
 * Moves an effect's state between a file, memory and the effect through the effGetChunk and
 * effSetChunk calls. readChunk only loads and compares; the effect's state changes when
 * restoreChunk is given the result.
 */
#include "host/state_chunk.h"

#include "host/binary_file.h"
#include "host/host_error.h"

namespace ferrox {

namespace {
constexpr std::size_t kMaxChunkBytes = 64 * 1024 * 1024;
}

std::vector<unsigned char> readChunk(Plugin& plugin, const std::string& path) {
    std::vector<unsigned char> chunk = readBinaryFile(path, kMaxChunkBytes);
    void* data = nullptr;
    const VstIntPtr size = plugin.dispatch(effGetChunk, 0, 0, &data);
    // The effect's present chunk serves as the measure, and only when it reports a positive size.
    if (size > 0 && static_cast<std::size_t>(size) != chunk.size()) {
        throw HostError(path + " has " + std::to_string(chunk.size()) + " bytes, but the state chunk of " +
                        plugin.path() + " has " + std::to_string(size));
    }
    return chunk;
}

void restoreChunk(Plugin& plugin, const std::vector<unsigned char>& chunk) {
    if (chunk.empty()) return;
    // This copy lives only until the function returns, so the effect cannot rely on the pointer
    // afterwards.
    std::vector<unsigned char> copy = chunk;
    plugin.dispatch(effSetChunk, 0, static_cast<VstIntPtr>(copy.size()), copy.data());
}

std::vector<unsigned char> currentChunk(Plugin& plugin) {
    void* data = nullptr;
    const VstIntPtr size = plugin.dispatch(effGetChunk, 0, 0, &data);
    // Zero and negative sizes stop here, before the cast below would turn a negative one into a
    // huge unsigned number.
    if (size <= 0 || data == nullptr) throw HostError(plugin.path() + ": the effect gave no state chunk");
    if (static_cast<std::size_t>(size) > kMaxChunkBytes) {
        throw HostError(plugin.path() + ": the effect's state chunk is implausibly large");
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    return std::vector<unsigned char>(bytes, bytes + size);
}

void checkKeepsChunks(Plugin& plugin) {
    if (!plugin.hasFlag(effFlagsProgramChunks))
        throw HostError(plugin.path() + ": the effect does not keep its state in chunks");
}

}  // namespace ferrox
