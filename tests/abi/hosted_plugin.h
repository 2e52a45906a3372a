// Hosts a built plug-in library the way a host does (ferrox-host's loader, the exported entry, the
// record's function pointers) and records every callback the plug-in makes.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "host/plugin_library.h"
#include "platform/vst/aeffect.h"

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

// One effect instance, closed through effClose when it goes.
class Effect {
  public:
    explicit Effect(Entry entry) : record_(entry != nullptr ? entry(Host::callback) : nullptr) {}
    ~Effect() {
        if (record_ != nullptr) {
            dispatch(effClose);
        }
    }
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    AEffect* record() const { return record_; }
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f) const {
        return record_->dispatcher(record_, opcode, index, value, ptr, opt);
    }
    void set(VstInt32 index, float value) const { record_->setParameter(record_, index, value); }
    float get(VstInt32 index) const { return record_->getParameter(record_, index); }

    std::string text(VstInt32 opcode, VstInt32 index = 0) const {
        char buffer[256] = {};
        dispatch(opcode, index, 0, buffer);
        return buffer;
    }
    std::vector<unsigned char> chunk() const {
        void* data = nullptr;
        const VstIntPtr size = dispatch(effGetChunk, 0, 0, &data);
        if (data == nullptr || size <= 0) {
            return {};
        }
        const auto* bytes = static_cast<const unsigned char*>(data);
        return std::vector<unsigned char>(bytes, bytes + size);
    }
    void restore(std::vector<unsigned char> bytes) const {
        dispatch(effSetChunk, 0, static_cast<VstIntPtr>(bytes.size()), bytes.data());
    }

  private:
    AEffect* record_;
};

}  // namespace hosting
