// One effect of a VST 2.4 library, seen only through the binary interface: the library is opened, its
// entry called with our host callback, the record checked and opened; the destructor closes the effect
// before the library is unloaded.
#pragma once

#include <string>

#include "host/plugin_library.h"
#include "platform/vst/aeffect.h"

namespace ferrox {

class Plugin {
  public:
    // Throws HostError with one line naming `path` if the file is missing, is not a library, has no
    // entry, returns no effect or returns a record that is not a VST 2.4 effect.
    explicit Plugin(const std::string& path);
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    AEffect& effect() { return *effect_; }
    const AEffect& effect() const { return *effect_; }
    const std::string& path() const { return path_; }

    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f);
    // A text query (effGetEffectName, effGetParamName, ...): the plug-in writes into a zeroed buffer far
    // larger than the interface's limits; the text is cut at its end and control characters are shown
    // as '?', so a careless plug-in cannot make us read past it or garble the terminal.
    std::string text(VstInt32 opcode, VstInt32 index = 0);

    int parameterCount() const { return effect_->numParams; }
    std::string parameterName(int index) { return text(effGetParamName, index); }
    std::string parameterLabel(int index) { return text(effGetParamLabel, index); }
    std::string parameterDisplay(int index) { return text(effGetParamDisplay, index); }
    float parameter(int index) const;
    void setParameter(int index, float value);

    bool hasFlag(VstInt32 flag) const { return (effect_->flags & flag) != 0; }

  private:
    std::string path_;
    PluginLibrary library_;  // declared before the effect: unloaded only after the effect is closed
    AEffect* effect_ = nullptr;
};

}  // namespace ferrox
