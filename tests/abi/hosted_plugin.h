// Hosts a built plug-in library the way a host does (ferrox-host's loader, the exported entry, the
// record's function pointers) and records every callback the plug-in makes.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "host/plugin_library.h"
#include "platform/vst/aeffect.h"
#include "tests/vst/effect_record.h"

namespace hosting {

using Entry = ferrox::PluginEntry;
using ferrox::PluginLibrary;

struct HostCall {
    VstInt32 opcode;
    VstInt32 index;
};

// The host side: answers the version query with `versionAnswer` and logs every call.
struct Host {
    static std::atomic<VstIntPtr> versionAnswer;
    static std::mutex mutex;
    static std::vector<HostCall> calls;

    static VstIntPtr VSTCALLBACK callback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*,
                                          float) {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back({opcode, index});
        return opcode == audioMasterVersion ? versionAnswer.load() : 0;
    }
    static std::vector<HostCall> takeCalls() {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<HostCall> taken;
        taken.swap(calls);
        return taken;
    }
};

// One effect instance made with this host's callback.
class Effect : public vsttest::EffectRecord {
  public:
    explicit Effect(Entry entry) : EffectRecord(entry != nullptr ? entry(Host::callback) : nullptr) {}

    std::string text(VstInt32 opcode, VstInt32 index = 0) const {
        char buffer[256] = {};
        dispatch(opcode, index, 0, buffer);
        return buffer;
    }
    void restore(std::vector<unsigned char> bytes) const {
        EffectRecord::restore(bytes.data(), bytes.size());
    }
};

}  // namespace hosting
