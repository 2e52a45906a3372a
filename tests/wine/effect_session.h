// One effect created through a library's entry, driven through its dispatcher and record as a host
// drives it, and closed when the session ends.
#pragma once

#include <string>

#include "host/plugin_library.h"
#include "platform/vst/aeffect.h"

namespace ferrox::probe {

// The host side of the callback: a VST 2.4 host that answers its version and nothing else.
VstIntPtr VSTCALLBACK probeHost(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                float opt);
// A host that answers 0 to every request, the version included.
VstIntPtr VSTCALLBACK silentHost(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                 float opt);

class EffectSession {
  public:
    explicit EffectSession(PluginEntry entry, audioMasterCallback host = probeHost);
    ~EffectSession();
    EffectSession(const EffectSession&) = delete;
    EffectSession& operator=(const EffectSession&) = delete;

    AEffect* effect() const { return effect_; }
    bool valid() const { return effect_ != nullptr && effect_->magic == kEffectMagic; }

    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f) const;
    // A text query: the buffer is pre-filled with a mark so an untouched or unterminated answer shows.
    std::string text(VstInt32 opcode, VstInt32 index = 0) const;
    // The index of the parameter with that name, or -1.
    VstInt32 parameterIndex(const std::string& name) const;

  private:
    AEffect* effect_ = nullptr;
};

}  // namespace ferrox::probe
