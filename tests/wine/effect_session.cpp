/*
 * Creates one effect from a library entry, opens it, and forwards requests to its dispatcher until
 * the destructor closes it. Only a record with the right magic is opened or closed; the request
 * methods skip that test, so callers check valid() first.
 */
#include "tests/wine/effect_session.h"

#include <cstring>

namespace ferrox::probe {

VstIntPtr VSTCALLBACK probeHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

VstIntPtr VSTCALLBACK silentHost(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float) { return 0; }

EffectSession::EffectSession(PluginEntry entry, audioMasterCallback host) {
    if (entry == nullptr) return;
    effect_ = entry(host);
    if (valid()) dispatch(effOpen);
}

EffectSession::~EffectSession() {
    if (valid()) dispatch(effClose);
}

VstIntPtr EffectSession::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                  float opt) const {
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

std::string EffectSession::text(VstInt32 opcode, VstInt32 index) const {
    // Larger than any VST text (64 characters and the zero) so an overrun stays inside and shows.
    char buffer[256];
    std::memset(buffer, '#', sizeof buffer);
    // Ends the string even when the plug-in writes nothing; the result is then 255 marks.
    buffer[sizeof buffer - 1] = '\0';
    dispatch(opcode, index, 0, buffer);
    return std::string(buffer);
}

// Names are compared in full and the first match wins.
VstInt32 EffectSession::parameterIndex(const std::string& name) const {
    for (VstInt32 i = 0; i < effect_->numParams; ++i) {
        if (text(effGetParamName, i) == name) return i;
    }
    return -1;
}

}  // namespace ferrox::probe
