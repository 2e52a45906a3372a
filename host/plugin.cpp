/*
 * Loads a plug-in library and wraps the effect it returns. The constructor goes from file check to
 * library, entry point and effect record, throwing HostError at the first step that fails, and
 * opens the effect last. Afterwards calls go through the record's function pointers, with dispatch
 * as the common path for opcodes and text queries.
 */
#include "host/plugin.h"

#include <array>
#include <filesystem>
#include <system_error>

#include "host/host_callback.h"
#include "host/host_error.h"

namespace ferrox {

namespace {

// Counts beyond these are not a real effect record but garbage; refusing them keeps our buffers sane.
constexpr VstInt32 kMaxParameters = 100000;
constexpr VstInt32 kMaxChannels = 1024;

void checkFile(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Symbolic links are followed, so a link to a regular file passes. The error_code overload
    // reports failure without throwing a filesystem exception, which lets the caller see a
    // HostError.
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) throw HostError("cannot open plug-in " + path + ": no such file");
    if (fs::is_directory(status)) throw HostError("cannot open plug-in " + path + ": is a directory");
    // The loader would wait for ever on a named pipe and read a device to its end.
    if (!fs::is_regular_file(status)) throw HostError("cannot open plug-in " + path + ": not a regular file");
}

}  // namespace

Plugin::Plugin(const std::string& path) : path_(path) {
    checkFile(path);
    if (!library_.open(path)) throw HostError(path + " is not a loadable library: " + library_.error());
    PluginEntry entry = library_.entry();
    if (entry == nullptr) {
        throw HostError(path + " is not a VST 2.4 plug-in: it exports neither VSTPluginMain nor main");
    }
    AEffect* effect = entry(hostCallback);
    if (effect == nullptr) throw HostError(path + ": the plug-in returned no effect");
    // The magic number is checked before any other field is used, because in a foreign record
    // those fields could hold anything.
    if (effect->magic != kEffectMagic) {
        throw HostError(path + " is not a VST 2.4 plug-in: its effect record has the wrong magic number");
    }
    if (effect->dispatcher == nullptr) throw HostError(path + ": the effect record has no dispatcher");
    if (effect->numParams < 0 || effect->numParams > kMaxParameters || effect->numInputs < 0 ||
        effect->numInputs > kMaxChannels || effect->numOutputs < 0 || effect->numOutputs > kMaxChannels ||
        effect->numPrograms < 0) {
        throw HostError(path + ": the effect record has implausible counts");
    }
    // Set only after every check. A throw above skips the destructor, so a rejected effect never
    // gets effClose, while library_ is still destroyed as a finished member.
    effect_ = effect;
    dispatch(effOpen);
}

Plugin::~Plugin() {
    // This body runs before the members are destroyed, so the plug-in's code is still loaded when
    // it is asked to close.
    if (effect_ != nullptr) dispatch(effClose);
    effect_ = nullptr;
}

VstIntPtr Plugin::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

std::string Plugin::text(VstInt32 opcode, VstInt32 index) {
    std::array<char, 512> buffer{};
    dispatch(opcode, index, 0, buffer.data());
    // Ends the string even if the plug-in filled all 512 bytes.
    buffer.back() = '\0';
    std::string result(buffer.data());
    for (char& c : result) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8
        // letters would turn into '?'.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    }
    return result;
}

float Plugin::parameter(int index) const {
    // A missing getter reads as 0, whereas a missing setter throws, since a setting silently lost
    // would go unnoticed.
    if (effect_->getParameter == nullptr) return 0.0f;
    return effect_->getParameter(effect_, index);
}

void Plugin::setParameter(int index, float value) {
    if (effect_->setParameter == nullptr) throw HostError(path_ + ": the plug-in cannot set parameters");
    effect_->setParameter(effect_, index, value);
}

}  // namespace ferrox
