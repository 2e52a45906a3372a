/*
 * Turns the host's C calls into virtual calls on an AudioEffect. The constructor fills the record
 * with free functions and a pointer back to the effect; a host call enters through one of those
 * functions, which looks the effect up and, for requests, goes on to the dispatcher's switch.
 * Calls in the other direction pass through callHost. effClose deletes the effect and the record
 * inside it, so it must be the host's last call.
 */
#include "platform/vst/audioeffect.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/vst/aeffeditor.h"
#include "platform/vst/vst_text.h"

namespace {

// The record's function pointers: each finds its effect through the record's `object` field.
AudioEffect* effectOf(AEffect* record) {
    // The cast mirrors the constructor, which stores this in object as an AudioEffect pointer. A
    // null record or a null object gives null, and the callers then answer 0 or do nothing.
    return record != nullptr ? static_cast<AudioEffect*>(record->object) : nullptr;
}

VstIntPtr VSTCALLBACK dispatchTrampoline(AEffect* record, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                         void* ptr, float opt) {
    AudioEffect* effect = effectOf(record);
    // effClose deletes the effect inside this call, so nothing may use effect or record after it
    // returns.
    return effect != nullptr ? effect->dispatcher(opcode, index, value, ptr, opt) : 0;
}

// The accumulating process call is gone since 2.4; hosts that still call it get nothing added.
void VSTCALLBACK accumulateTrampoline(AEffect*, float**, float**, VstInt32) {}

void VSTCALLBACK processTrampoline(AEffect* record, float** inputs, float** outputs, VstInt32 frames) {
    if (AudioEffect* effect = effectOf(record)) {
        effect->processReplacing(inputs, outputs, frames);
    }
}

void VSTCALLBACK processDoubleTrampoline(AEffect* record, double** inputs, double** outputs,
                                         VstInt32 frames) {
    if (AudioEffect* effect = effectOf(record)) {
        effect->processDoubleReplacing(inputs, outputs, frames);
    }
}

void VSTCALLBACK setParameterTrampoline(AEffect* record, VstInt32 index, float value) {
    if (AudioEffect* effect = effectOf(record)) {
        effect->setParameter(index, value);
    }
}

float VSTCALLBACK getParameterTrampoline(AEffect* record, VstInt32 index) {
    AudioEffect* effect = effectOf(record);
    return effect != nullptr ? effect->getParameter(index) : 0.0f;
}

}  // namespace

AudioEffect::AudioEffect(audioMasterCallback master, VstInt32 programCount, VstInt32 paramCount)
    : audioMaster(master), numPrograms(programCount), numParams(paramCount) {
    // Zeroes the reserved fields and starts flags with no bits set; it has to come before the
    // assignments below and before canProcessReplacing, which sets a bit in flags.
    std::memset(&cEffect, 0, sizeof cEffect);
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = dispatchTrampoline;
    cEffect.processAccumulating = accumulateTrampoline;
    cEffect.setParameter = setParameterTrampoline;
    cEffect.getParameter = getParameterTrampoline;
    cEffect.numPrograms = programCount;
    cEffect.numParams = paramCount;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.ioRatio = 1.0f;
    cEffect.object = this;
    // A default that a derived effect replaces with setUniqueID; effects that leave it would share
    // one id.
    cEffect.uniqueID = vstFourCC('N', 'o', 'E', 'f');
    cEffect.version = 1;
    cEffect.processReplacing = processTrampoline;
    cEffect.processDoubleReplacing = processDoubleTrampoline;
    canProcessReplacing();  // every 2.4 effect processes in place of its input
}

// Deleting needs the full AEffEditor type for its virtual destructor. The derived part of the
// effect is already destroyed here, so virtual calls from the editor's destructor would reach only
// the base versions.
AudioEffect::~AudioEffect() { delete editor; }

void AudioEffect::setParameterAutomated(VstInt32 index, float value) {
    // Stored before the host is told, so a host that reads the parameter back inside the callback
    // gets the new value.
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

void AudioEffect::setEditor(AEffEditor* newEditor) {
    editor = newEditor;
    setFlag(effFlagsHasEditor, newEditor != nullptr);
}

VstInt32 AudioEffect::getMasterVersion() { return static_cast<VstInt32>(callHost(audioMasterVersion)); }

void AudioEffect::float2string(float value, char* text, VstInt32 maxLen) {
    // Cast to size_t, a negative length would become a huge limit: -1 would turn into the largest
    // size_t. The text is left untouched instead.
    if (maxLen < 0) {
        return;
    }
    vstFloatToText(value, text, static_cast<std::size_t>(maxLen));
}

VstIntPtr AudioEffect::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    // Without a host callback a request answers 0, which is also what getMasterVersion then gives.
    return audioMaster != nullptr ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
}

void AudioEffect::setFlag(VstInt32 flag, bool state) {
    if (state) {
        cEffect.flags |= flag;
    } else {
        // Clears only the given flag: 0x11 without effFlagsHasEditor (0x01) becomes 0x10.
        cEffect.flags &= ~flag;
    }
}

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    switch (opcode) {
        case effOpen:
            open();
            return 0;
        case effClose:
            // An editor left open is closed while the whole effect still exists, so that it can end
            // the edits still open.
            if (editor != nullptr && editor->isOpen()) editor->close();
            close();
            // The effect must have been allocated with new. The virtual close() runs first, while
            // the whole object still exists; the answer is a constant because no member can be
            // read any more.
            delete this;
            return 1;

        case effSetProgram:
            // Only programs the effect has; with none, every number is ignored.
            if (value >= 0 && value < numPrograms) {
                setProgram(static_cast<VstInt32>(value));
            }
            return 0;
        case effGetProgram:
            return getProgram();
        case effSetProgramName:
            if (ptr == nullptr) {
                return 0;
            }
            setProgramName(static_cast<char*>(ptr));
            return 0;
        case effGetProgramName:
            if (ptr == nullptr) {
                return 0;
            }
            getProgramName(static_cast<char*>(ptr));
            return 0;

        case effGetParamLabel:
            if (ptr != nullptr) {
                getParameterLabel(index, static_cast<char*>(ptr));
            }
            return 0;
        case effGetParamDisplay:
            if (ptr != nullptr) {
                getParameterDisplay(index, static_cast<char*>(ptr));
            }
            return 0;
        case effGetParamName:
            if (ptr != nullptr) {
                getParameterName(index, static_cast<char*>(ptr));
            }
            return 0;

        case effSetSampleRate:
            setSampleRate(opt);
            return 0;
        case effSetBlockSize:
            setBlockSize(static_cast<VstInt32>(value));
            return 0;
        case effMainsChanged:
            if (value != 0) {
                resume();
            } else {
                suspend();
            }
            return 0;

        case effEditGetRect:
            if (editor == nullptr || ptr == nullptr) {
                return 0;
            }
            // The editor writes the rectangle's address through ptr; the base AEffEditor writes
            // null and answers false, so the host gets 0.
            return editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
        case effEditOpen:
            if (editor == nullptr || ptr == nullptr) {
                return 0;
            }
            return editor->open(ptr) ? 1 : 0;
        case effEditClose:
            if (editor != nullptr) {
                editor->close();
            }
            return 0;
        case effEditIdle:
            if (editor != nullptr) {
                editor->idle();
            }
            return 0;

        case effGetChunk:
            if (ptr == nullptr) {
                return 0;
            }
            return getChunk(static_cast<void**>(ptr), index != 0);
        case effSetChunk: {
            if (ptr == nullptr || value <= 0) {
                return 0;
            }
            // A pointer-sized value can exceed the 32-bit range: on 64-bit, 3000000000 is cut to
            // 2147483647, where a plain cast would come out negative.
            const auto byteSize =
                static_cast<VstInt32>(std::min<std::int64_t>(value, std::numeric_limits<VstInt32>::max()));
            return setChunk(ptr, byteSize, index != 0);
        }

        default:
            // Deprecated requests (effGetVu, effIdentify, the old editor mouse and draw calls, ...) and
            // anything unknown.
            return 0;
    }
}
