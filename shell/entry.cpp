// The library's exported entry, under its own name and a second time as `main` for older hosts.
#include "shell/ferrox_tapedeck.h"

#if defined(_WIN32)
#define FERROX_EXPORT  // exports.def names the exports
#else
#define FERROX_EXPORT __attribute__((visibility("default")))
#endif

extern "C" FERROX_EXPORT AEffect* VSTCALLBACK VSTPluginMain(audioMasterCallback audioMaster) {
    // A host that gives no callback or answers 0 to the version query gets no effect.
    if (audioMaster == nullptr || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) {
        return nullptr;
    }
    try {
        auto* effect = new FerroxTapedeck(audioMaster);
        return effect->getAeffect();
    } catch (...) {
        return nullptr;  // nothing may unwind into the host
    }
}

#if !defined(_WIN32)
// C++ reserves the name main for the program's int main(): this definition takes the symbol name only.
extern "C" FERROX_EXPORT AEffect* ferroxLegacyMain(audioMasterCallback audioMaster) __asm__("main");
extern "C" AEffect* ferroxLegacyMain(audioMasterCallback audioMaster) { return VSTPluginMain(audioMaster); }
#endif
