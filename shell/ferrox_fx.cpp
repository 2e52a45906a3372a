/*
 * Holds the effect's parameters and serves them to the host as values, texts and a saved state.
 * Changes from setParameter and setChunk both pass through storeParameter, which cleans the value,
 * stores it and then tells the derived effect and the editor. getChunk writes four bytes per
 * parameter in index order and setChunk reads them back the same way, so a parameter's index is
 * also its place in saved states: reordering parameters changes what old states mean.
 */
#include "shell/ferrox_fx.h"

#include <cmath>
#include <cstring>
#include <new>

#include "parameters/edition.h"
#include "platform/vst/aeffeditor.h"
#include "platform/vst/vst_text.h"

namespace {

constexpr std::size_t kBytesPerValue = 4;

// The chunk holds IEEE single floats, least significant byte first, on every platform.
void writeLittleEndian(float value, unsigned char* bytes) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (std::size_t i = 0; i < kBytesPerValue; ++i) {
        // 1.0f has the bits 3F800000 and is written as 00 00 80 3F.
        bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
    }
}

float readLittleEndian(const unsigned char* bytes) {
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < kBytesPerValue; ++i) {
        // Widened before the shift: a byte would otherwise be promoted to signed int, which a
        // shift by 24 can overflow.
        bits |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    }
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

FerroxFX::FerroxFX(audioMasterCallback master, std::uint16_t count)
    : AudioEffectX(master, 0, count), params(new ParameterRecord[count]), paramCount(count) {
    stateBuffers.reserve(kChunkCallers + 1);  // saves never reallocate it
}

FerroxFX::~FerroxFX() = default;

// Sets a parameter up without telling parameterChanged or the editor, and without a range check:
// index must be below paramCount.
void FerroxFX::loadParameter(VstInt32 index, const char* name, const char* label, float defaultValue) {
    params[index].name = name;
    params[index].label = label;
    params[index].value.store(defaultValue, std::memory_order_relaxed);
}

void FerroxFX::storeParameter(VstInt32 index, float value) {
    // The parameter keeps its earlier value. In setChunk this skips just the one entry, and the
    // rest still load.
    if (std::isnan(value)) {
        return;
    }
    const float stored = ferrox::clampUnit(value);
    params[index].value.store(stored, std::memory_order_relaxed);
    // Runs after the store, so code called from here already reads the new value; it and the
    // editor get the clamped one.
    parameterChanged(index, stored);
    if (AEffEditor* ownEditor = getEditor()) {
        ownEditor->setParameter(index, stored);
    }
}

void FerroxFX::setParameter(VstInt32 index, float value) {
    if (inRange(index)) {
        storeParameter(index, value);
    }
}

float FerroxFX::getParameter(VstInt32 index) { return inRange(index) ? parameterValue(index) : 0.0f; }

void FerroxFX::getParameterName(VstInt32 index, char* text) {
    // For an unknown index the host's buffer is left untouched.
    if (inRange(index)) {
        vstCopyText(text, params[index].name, kVstMaxParamStrLen);
    }
}

void FerroxFX::getParameterLabel(VstInt32 index, char* label) {
    if (inRange(index)) {
        vstCopyText(label, params[index].label, kVstMaxParamStrLen);
    }
}

void FerroxFX::getParameterDisplay(VstInt32 index, char* text) {
    if (inRange(index)) {
        float2string(parameterValue(index), text, kVstMaxParamStrLen);
    }
}

void FerroxFX::setSampleRate(float rate) {
    AudioEffectX::setSampleRate(rate);
    sampleRateChanged(rate);
}

bool FerroxFX::setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output) {
    if (input == nullptr || output == nullptr) {
        return false;
    }
    // The meter follows the arrangement even when the answer is no; the audio path stays stereo.
    monoMetering.store(input->numChannels == 1 && output->numChannels == 1, std::memory_order_relaxed);
    // 1 to 1 and 2 to 2 are accepted; 1 to 2 and 6 to 6 are not.
    return input->numChannels == output->numChannels && (input->numChannels == 1 || input->numChannels == 2);
}

// The host receives a pointer to memory this object keeps. It stays valid until the same thread
// asks again, or until saves from other threads push its entry out.
VstInt32 FerroxFX::getChunk(void** data, bool /*isPreset*/) {
    if (data == nullptr) {
        return 0;
    }
    // Keeps setChunk and other saves out while the values are collected; setParameter does not
    // take this lock.
    const std::lock_guard<std::mutex> hold(chunkLock);
    const std::thread::id caller = std::this_thread::get_id();
    // This caller's earlier chunk is released first.
    for (auto it = stateBuffers.begin(); it != stateBuffers.end(); ++it) {
        if (it->caller == caller) {
            stateBuffers.erase(it);
            // erase invalidates the iterator, so the loop must end here. One match is enough, as a
            // thread has at most one entry.
            break;
        }
    }
    const std::size_t size = paramCount * kBytesPerValue;
    // A failed allocation becomes a null pointer and a size of 0 instead of an exception.
    std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[size]);
    if (!bytes) {
        *data = nullptr;
        return 0;
    }
    for (std::uint16_t i = 0; i < paramCount; ++i) {
        writeLittleEndian(parameterValue(i), bytes.get() + i * kBytesPerValue);
    }
    *data = bytes.get();
    // New entries go to the back, so the front one is the oldest save.
    if (stateBuffers.size() == kChunkCallers) stateBuffers.erase(stateBuffers.begin());
    // Moving the unique_ptr leaves the block where it is, so the address already given to the host
    // holds.
    stateBuffers.push_back({caller, std::move(bytes)});
    return static_cast<VstInt32>(size);
}

VstInt32 FerroxFX::setChunk(void* data, VstInt32 byteSize, bool /*isPreset*/) {
    if (data == nullptr || byteSize <= 0) {
        return 0;
    }
    // Only complete values are read, in index order; parameters beyond a short chunk keep their values.
    const std::lock_guard<std::mutex> hold(chunkLock);
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Integer division drops an incomplete last value: 10 bytes give 2.
    const std::size_t available = static_cast<std::size_t>(byteSize) / kBytesPerValue;
    const std::size_t count = available < paramCount ? available : paramCount;
    for (std::size_t i = 0; i < count; ++i) {
        // Called with chunkLock held, and std::mutex is not recursive: parameterChanged and the
        // editor's setParameter must not call getChunk or setChunk from here.
        storeParameter(static_cast<VstInt32>(i), readLittleEndian(bytes + i * kBytesPerValue));
    }
    return 0;
}

void FerroxFX::getProgramName(char* name) { vstCopyText(name, "Default", kVstMaxProgNameLen); }

bool FerroxFX::getVendorString(char* text) {
    vstCopyText(text, ferrox::kVendorName, kVstMaxVendorStrLen);
    return true;
}

// Answers no to every question, so AudioEffectX::resume does not ask for MIDI unless a derived
// class overrides this.
VstInt32 FerroxFX::canDo(char* /*text*/) { return -1; }
