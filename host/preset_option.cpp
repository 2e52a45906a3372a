/*
 * Turns the --preset argument into a name and a state chunk, and moves such chunks between the
 * plug-in and .fxp files. resolvePreset takes one of two routes: a file is read and compared with
 * the loaded effect, a factory name is looked up and its chunk built for the edition that
 * ownEdition recognises. Resolving only reads from the plug-in; applyPreset is the separate step
 * that changes its state, so a refused argument leaves the effect as it was. Problems are thrown
 * as exceptions whose text is meant for the user.
 */
#include "host/preset_option.h"

#include <filesystem>

#include "host/binary_file.h"
#include "host/host_error.h"
#include "host/text.h"
#include "parameters/preset_chunk.h"
#include "platform/vst/fx_preset_file.h"

namespace ferrox {

namespace {

// Far more than any program file holds; a larger one is not a preset.
constexpr std::size_t kMaxPresetFileBytes = 16 * 1024 * 1024;

// Takes the bytes from the highest down, so 0x41624364 reads 'AbCd'. Bytes outside printable ASCII
// become dots, which keeps the error message on one readable line.
std::string fourCharacters(VstInt32 id) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((static_cast<std::uint32_t>(id) >> shift) & 0xffu);
        text += (c >= 0x20 && c < 0x7f) ? c : '.';
    }
    return "'" + text + "'";
}

// The effect owns the memory it points `data` at, so the bytes are copied out before any further
// dispatch could change them. Index 1 asks for the current program, 0 for the whole bank.
std::vector<unsigned char> currentChunk(Plugin& plugin, bool isPreset) {
    void* data = nullptr;
    const VstIntPtr size = plugin.dispatch(effGetChunk, isPreset ? 1 : 0, 0, &data);
    if (size <= 0 || data == nullptr) throw HostError(plugin.path() + ": the effect gave no state chunk");
    // The size is the plug-in's own claim, so it is bounded before the copy allocates that much.
    if (static_cast<std::size_t>(size) > kMaxPresetFileBytes)
        throw HostError(plugin.path() + ": the effect's state chunk is implausibly large");
    const auto* bytes = static_cast<const unsigned char*>(data);
    return std::vector<unsigned char>(bytes, bytes + size);
}

PresetChoice fromFile(Plugin& plugin, const std::string& path) {
    const std::vector<unsigned char> bytes = readBinaryFile(path, kMaxPresetFileBytes);
    vst::FxProgram program;
    std::string problem;
    if (!vst::readFxProgram(bytes, program, problem)) throw HostError(path + " is refused: " + problem);
    const VstInt32 ownId = plugin.effect().uniqueID;
    if (program.identity.fxId != ownId) {
        throw HostError(path + " is refused: it is a preset of the effect " +
                        fourCharacters(program.identity.fxId) + ", not of " + fourCharacters(ownId) + " (" +
                        plugin.path() + ")");
    }
    // The effect's present chunk is the yardstick: a file whose state is even one byte longer or
    // shorter is refused. This works for foreign plug-ins too, as it needs no edition.
    const std::size_t own = currentChunk(plugin, true).size();
    if (program.chunk.size() != own) {
        const Edition* edition = ownEdition(plugin);
        std::string other;
        for (const Edition* e : kEditions) {
            // Counts four bytes per parameter, so an edition of 10 parameters matches a 40-byte
            // state. The match only adds a hint to the message; the file is refused either way.
            if (static_cast<std::size_t>(parameterCount(*e)) * 4 == program.chunk.size())
                other = " (the state of " + std::string(e->effectName) + ")";
        }
        throw HostError(path + " is refused: it holds a " + std::to_string(program.chunk.size()) +
                        "-byte state" + other + ", but " +
                        (edition != nullptr ? edition->effectName : plugin.path()) + " keeps " +
                        std::to_string(own) + " bytes");
    }
    return {program.name, program.chunk};
}

}  // namespace

// "warm.FXP" and "sets/warm" are files, "warm" is a factory name. A file in the current folder
// without the extension has to be given as "./warm".
bool isPresetFile(const std::string& text) {
    if (text.empty()) return false;
    const std::string extension = std::filesystem::path(text).extension().string();
    return sameIgnoringCase(extension, ".fxp") || text.find('/') != std::string::npos ||
           text.find('\\') != std::string::npos;
}

std::string presetProgramName(const std::string& path) { return std::filesystem::path(path).stem().string(); }

const Edition* ownEdition(Plugin& plugin) {
    const std::string effectName = plugin.text(effGetEffectName);
    for (const Edition* edition : kEditions) {
        if (effectName == edition->effectName && plugin.parameterCount() == parameterCount(*edition))
            return edition;
    }
    return nullptr;
}

PresetChoice resolvePreset(Plugin& plugin, const std::string& nameOrFile) {
    if (nameOrFile.empty()) throw UsageError("--preset needs a preset name or a .fxp file");
    // Tested before the file branch, because fromFile asks the effect for its chunk.
    if (!plugin.hasFlag(effFlagsProgramChunks))
        throw HostError(plugin.path() + ": the effect does not keep its state in chunks");
    // Comes before the edition lookup, so that a plug-in that is not ours can still take a .fxp
    // file.
    if (isPresetFile(nameOrFile)) return fromFile(plugin, nameOrFile);
    const Edition* edition = ownEdition(plugin);
    if (edition == nullptr) {
        throw HostError(plugin.path() + " has no factory presets; --preset takes a .fxp file for it");
    }
    const Preset* preset = findPreset(nameOrFile.c_str());
    if (preset == nullptr) {
        std::string names;
        for (const Preset& p : kPresetTable) names += (names.empty() ? "" : ", ") + std::string(p.name);
        throw HostError("no factory preset '" + nameOrFile + "'; the presets are: " + names +
                        " (or give a .fxp file)");
    }
    return {preset->name, presetChunk(*edition, *preset)};
}

void applyPreset(Plugin& plugin, const PresetChoice& preset) {
    std::vector<unsigned char> copy = preset.chunk;  // the effect may keep or change what it is given
    plugin.dispatch(effSetChunk, 1, static_cast<VstIntPtr>(copy.size()), copy.data());
}

// The uniqueID stored here is the one fromFile compares when the file is loaded again.
std::vector<unsigned char> presetFileBytes(Plugin& plugin, const std::string& programName) {
    const vst::FxIdentity identity{plugin.effect().uniqueID,
                                   static_cast<std::int32_t>(plugin.dispatch(effGetVendorVersion))};
    return vst::fxProgramFile(identity, programName, currentChunk(plugin, true));
}

}  // namespace ferrox
