// A minimal VST 2.4 effect for the host's tests, written against the binary interface only.
// Parameters: "Gain" (factor 2·value, so the default 0.5 passes the signal unchanged) and "Swap"
// (above 0.5 the channels are exchanged). Its state chunk reports what the host set up, so a test can
// check the host's calls: gain, swap, sample rate, block size, resumes, suspends, and the longest block
// it was handed.
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/vst/aeffect.h"

namespace {

// Scales two channels, exchanges them if asked, and keeps a tally of the host's calls that can be
// read back as a chunk. The entry point calls create, which allocates this state, fills the record
// inside it and stores a pointer back in the record's object field. The callbacks reach the state
// through that pointer by way of self. Audio, parameter and dispatcher calls share it without a
// lock. effClose deletes the state and the record with it, so it must be the host's last call.
struct FakeGain {
    AEffect effect{};
    float gain = 0.5f;
    float swap = 0.0f;
    float sampleRate = 0.0f;
    VstInt32 blockSize = 0;
    VstInt32 resumes = 0;
    VstInt32 suspends = 0;
    VstInt32 longestBlock = 0;
    // Three floats and four 32-bit integers make 28 bytes. The buffer belongs to the object
    // because effGetChunk hands out its address; the next effGetChunk overwrites it.
    unsigned char chunk[28] = {};
};

FakeGain& self(AEffect* e) { return *static_cast<FakeGain*>(e->object); }

// The limit does not count the terminator, so the destination needs limit + 1 bytes. strncpy
// leaves a text of that length or more unterminated, hence the explicit zero.
void copyText(void* ptr, const char* text, std::size_t limit) {
    std::strncpy(static_cast<char*>(ptr), text, limit);
    static_cast<char*>(ptr)[limit] = '\0';
}

template <typename Sample>
void process(AEffect* e, Sample** in, Sample** out, VstInt32 frames) {
    FakeGain& g = self(e);
    if (frames > g.longestBlock) g.longestBlock = frames;
    // Read once, so the factor is the same for a whole block: gain 0.25 gives 0.5, which halves
    // the signal.
    const float factor = 2.0f * g.gain;
    // The output that receives the left input. A swap value of exactly 0.5 still leaves the
    // channels in place.
    const int left = g.swap > 0.5f ? 1 : 0;
    for (VstInt32 i = 0; i < frames; ++i) {
        // Both inputs are read before either output is written, so the host may pass the same
        // buffers for input and output, even with the channels exchanged.
        const Sample l = in[0][i];
        const Sample r = in[1][i];
        out[left][i] = l * static_cast<Sample>(factor);
        out[1 - left][i] = r * static_cast<Sample>(factor);
    }
}

void VSTCALLBACK processFloat(AEffect* e, float** in, float** out, VstInt32 frames) {
    process(e, in, out, frames);
}
void VSTCALLBACK processDouble(AEffect* e, double** in, double** out, VstInt32 frames) {
    process(e, in, out, frames);
}

// Values are stored as given, without clamping, and an unknown index is ignored.
void VSTCALLBACK setParameter(AEffect* e, VstInt32 index, float value) {
    if (index == 0) self(e).gain = value;
    if (index == 1) self(e).swap = value;
}

float VSTCALLBACK getParameter(AEffect* e, VstInt32 index) {
    return index == 0 ? self(e).gain : index == 1 ? self(e).swap : 0.0f;
}

VstIntPtr VSTCALLBACK dispatcher(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                 float opt) {
    FakeGain& g = self(e);
    switch (opcode) {
        case effClose:
            // g refers to freed memory after this, so the case returns at once.
            delete &g;
            return 1;
        case effSetSampleRate:
            g.sampleRate = opt;
            return 0;
        case effSetBlockSize:
            g.blockSize = static_cast<VstInt32>(value);
            return 0;
        case effMainsChanged:
            (value != 0 ? g.resumes : g.suspends) += 1;
            return 0;
        case effGetParamName:
            // For an unknown index the host's buffer is left untouched.
            if (index == 0 || index == 1) copyText(ptr, index == 0 ? "Gain" : "Swap", kVstMaxParamStrLen);
            return 0;
        case effGetParamLabel:
            if (index == 0 || index == 1) copyText(ptr, index == 0 ? "x" : "n/y", kVstMaxParamStrLen);
            return 0;
        case effGetParamDisplay:
            if (index == 0 || index == 1) {
                // snprintf counts the terminator in its size, unlike copyText, hence the + 1. Gain
                // is shown as its factor, so 0.5 reads "1.00".
                std::snprintf(static_cast<char*>(ptr), kVstMaxParamStrLen + 1, "%.2f",
                              static_cast<double>(index == 0 ? 2.0f * g.gain : g.swap));
            }
            return 0;
        case effGetChunk: {
            const float floats[] = {g.gain, g.swap, g.sampleRate};
            const VstInt32 ints[] = {g.blockSize, g.resumes, g.suspends, g.longestBlock};
            // The floats take bytes 0 to 11 and the integers 12 to 27, in the machine's own byte
            // order. Readers of the chunk depend on this order.
            std::memcpy(g.chunk, floats, sizeof floats);
            std::memcpy(g.chunk + sizeof floats, ints, sizeof ints);
            *static_cast<void**>(ptr) = g.chunk;
            return sizeof g.chunk;
        }
        case effSetChunk:
            // The first eight bytes are enough: gain and swap are restored, while the sample rate,
            // block size and counters stay as this instance recorded them.
            if (value >= 8 && ptr != nullptr) {
                std::memcpy(&g.gain, ptr, 4);
                std::memcpy(&g.swap, static_cast<const unsigned char*>(ptr) + 4, 4);
            }
            return 0;
        case effGetEffectName:
            copyText(ptr, "Fake Gain", kVstMaxEffectNameLen);
            return 1;
        case effGetVendorString:
            copyText(ptr, "Ferrox Tests", kVstMaxVendorStrLen);
            return 1;
        case effGetProductString:
            copyText(ptr, "Fake Gain Product", kVstMaxProductStrLen);
            return 1;
        case effGetVendorVersion:
            return 7;
        case effGetVstVersion:
            return kVstVersion;
        case effGetPlugCategory:
            return kPlugCategEffect;
        default:
            return 0;
    }
}

AEffect* create(audioMasterCallback host) {
    // Asks for the host's version before anything is allocated. There is no record yet, so the
    // effect argument is null; an answer of 0 makes the entry return no effect.
    if (host == nullptr || host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
    // Without nothrow, a failed allocation would throw through the C entry point instead of
    // returning null.
    auto* g = new (std::nothrow) FakeGain;
    if (g == nullptr) return nullptr;
    AEffect& e = g->effect;
    e.magic = kEffectMagic;
    e.dispatcher = dispatcher;
    e.setParameter = setParameter;
    e.getParameter = getParameter;
    e.numParams = 2;
    e.numInputs = 2;
    e.numOutputs = 2;
    // The flags promise the two processing functions set below and the chunk opcodes that the
    // dispatcher handles.
    e.flags = effFlagsCanReplacing | effFlagsProgramChunks | effFlagsCanDoubleReplacing;
    e.ioRatio = 1.0f;
    e.object = g;
    e.uniqueID = vstFourCC('F', 'k', 'G', 'n');
    e.version = 1;
    e.processReplacing = processFloat;
    e.processDoubleReplacing = processDouble;
    return &e;
}

}  // namespace

#if defined(FAKE_ENTRY_MAIN_ONLY)
// Only the older entry name, as some plug-ins still ship.
extern "C" __attribute__((visibility("default"))) AEffect* fakeMainEntry(audioMasterCallback host) __asm__(
    "main");
// The definition stands apart because an assembler name can be given only on a declaration.
extern "C" AEffect* fakeMainEntry(audioMasterCallback host) { return create(host); }
#else
extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback host) {
    return create(host);
}
#endif
