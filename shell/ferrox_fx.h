// The effect base of the tape machine: the parameter store and its two hooks, the sample rate, the
// host's speaker arrangement, the state chunk, the program name, the vendor and the capability query.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/vst/audioeffectx.h"
#include "shell/parameter_record.h"

class FerroxFX : public AudioEffectX {
  public:
    FerroxFX(audioMasterCallback audioMaster, std::uint16_t paramCount);
    ~FerroxFX() override;

    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;
    void getParameterName(VstInt32 index, char* text) override;
    void getParameterLabel(VstInt32 index, char* label) override;
    void getParameterDisplay(VstInt32 index, char* text) override;

    void setSampleRate(float rate) override;
    bool setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output) override;

    // Any threads at once: a save never sees part of a restore, and the chunk handed to a thread stays
    // valid and unchanged until that thread's next save (or the effect's end).
    VstInt32 getChunk(void** data, bool isPreset) override;
    VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;

    void getProgramName(char* name) override;
    bool getVendorString(char* text) override;
    VstInt32 canDo(char* text) override;

    // True while the host has arranged one input and one output channel.
    bool isMonoMetering() const { return monoMetering.load(std::memory_order_relaxed); }

  protected:
    // Called after a new sample rate is stored.
    virtual void sampleRateChanged(float /*sampleRate*/) {}
    // Called after params[index] holds a new value; index is always inside the store.
    virtual void parameterChanged(VstInt32 /*index*/, float /*value*/) {}

    // Fills one entry of the store: name, label and the default as its value (index inside the store).
    void loadParameter(VstInt32 index, const char* name, const char* label, float defaultValue);
    float parameterValue(VstInt32 index) const { return params[index].value.load(std::memory_order_relaxed); }

    std::unique_ptr<ParameterRecord[]> params;
    std::uint16_t paramCount;
    std::atomic<bool> monoMetering{false};

  private:
    bool inRange(VstInt32 index) const { return index >= 0 && index < paramCount; }
    // Limits the value to 0..1, stores it, runs the hook and tells the editor. A not-a-number is
    // never stored: it changes nothing and calls nothing.
    void storeParameter(VstInt32 index, float value);

    // The chunks handed out, one per thread that saved, the most recent last. A host that saves from
    // more threads than this loses the buffer of the thread that saved longest ago.
    static constexpr std::size_t kChunkCallers = 16;
    struct StateBuffer {
        std::thread::id caller;
        std::unique_ptr<unsigned char[]> bytes;
    };
    std::mutex chunkLock;  // held by saves and restores, never by the audio path
    std::vector<StateBuffer> stateBuffers;
};
