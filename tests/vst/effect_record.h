// One effect instance of a loaded plug-in library, driven as a host drives it: through its record's
// function pointers, closed through effClose when it goes. The test hosts around it differ in how they
// make the instance and what their callback answers.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/vst/aeffect.h"

namespace vsttest {

class EffectRecord {
  public:
    explicit EffectRecord(AEffect* record) : record_(record) {}
    ~EffectRecord() {
        if (record_ != nullptr) {
            dispatch(effClose);
        }
    }
    EffectRecord(const EffectRecord&) = delete;
    EffectRecord& operator=(const EffectRecord&) = delete;

    AEffect* record() const { return record_; }
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f) const {
        return record_->dispatcher(record_, opcode, index, value, ptr, opt);
    }
    void set(VstInt32 index, float value) const { record_->setParameter(record_, index, value); }
    float get(VstInt32 index) const { return record_->getParameter(record_, index); }

    void process(float** in, float** out, VstInt32 frames) const {
        record_->processReplacing(record_, in, out, frames);
    }
    void process(double** in, double** out, VstInt32 frames) const {
        record_->processDoubleReplacing(record_, in, out, frames);
    }

    // The bank chunk the effect hands out, copied; empty when it gives none.
    std::vector<unsigned char> chunk() const {
        void* data = nullptr;
        const VstIntPtr size = dispatch(effGetChunk, 0, 0, &data);
        if (data == nullptr || size <= 0) {
            return {};
        }
        const auto* bytes = static_cast<const unsigned char*>(data);
        return std::vector<unsigned char>(bytes, bytes + size);
    }
    VstIntPtr restore(const void* data, std::size_t size) const {
        return dispatch(effSetChunk, 0, static_cast<VstIntPtr>(size), const_cast<void*>(data));
    }

  private:
    AEffect* record_;
};

}  // namespace vsttest
