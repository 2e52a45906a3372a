// Libraries that a host must refuse cleanly, chosen by FAKE_KIND: 1 an entry that returns no effect,
// 2 an entry whose record has the wrong magic number, 3 a library without any entry.
#include "platform/vst/aeffect.h"

#if FAKE_KIND == 1
extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback) {
    return nullptr;
}
#elif FAKE_KIND == 2
namespace {
AEffect record{};
}
extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback) {
    record.magic = vstFourCC('N', 'o', 'p', 'e');
    return &record;
}
#elif FAKE_KIND == 3
extern "C" __attribute__((visibility("default"))) int fakeSomethingElse(int x) { return x + 1; }
#else
#error "FAKE_KIND must be 1, 2 or 3"
#endif
