/*
 * Translates between the host's numbered VST 2.x requests and the effect's virtual methods. A host
 * request enters dispatcher, which turns away a null ptr for the opcodes that need one, casts the
 * untyped arguments to what the handler expects and converts the answer to an integer. Opcodes it
 * does not list go on to AudioEffect::dispatcher. In the other direction resume, beginEdit,
 * endEdit, masterIdle and sizeWindow send requests to the host through callHost. A derived effect
 * changes an answer by overriding the virtual method, so the switch can stay as it is.
 */
#include "platform/vst/audioeffectx.h"

#include "platform/vst/aeffeditor.h"

AudioEffectX::AudioEffectX(audioMasterCallback master, VstInt32 programCount, VstInt32 paramCount)
    : AudioEffect(master, programCount, paramCount) {}

void AudioEffectX::resume() {
    // canDo takes a non-const char*, to which a string literal does not convert, so the text is
    // copied into a local array.
    char midiEvents[] = "receiveVstMidiEvent";
    // Only a definite yes counts: 0 (don't know) and -1 (no) both leave the host unasked.
    if (canDo(midiEvents) == 1) {
        callHost(audioMasterWantMidi, 0, 1);
    }
}

VstPlugCategory AudioEffectX::getPlugCategory() {
    // Read from the flags at each call, so a synth flag set after construction still shows in the
    // next answer.
    return (cEffect.flags & effFlagsIsSynth) != 0 ? kPlugCategSynth : kPlugCategUnknown;
}

bool AudioEffectX::beginEdit(VstInt32 index) { return callHost(audioMasterBeginEdit, index) != 0; }

bool AudioEffectX::endEdit(VstInt32 index) { return callHost(audioMasterEndEdit, index) != 0; }

void AudioEffectX::masterIdle() { callHost(audioMasterIdle); }

bool AudioEffectX::sizeWindow(VstInt32 width, VstInt32 height) {
    // The width travels in the index argument and the height in the value argument.
    return callHost(audioMasterSizeWindow, width, height) != 0;
}

VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    // A request whose pointer carries the answer or the argument is answered 0 without one.
    switch (opcode) {
        // The second switch casts ptr without testing it, so a new opcode whose handler reads or
        // writes through ptr has to be added to this list as well.
        case effProcessEvents:
        case effString2Parameter:
        case effGetProgramNameIndexed:
        case effGetInputProperties:
        case effGetOutputProperties:
        case effSetSpeakerArrangement:
        case effGetSpeakerArrangement:
        case effGetEffectName:
        case effGetVendorString:
        case effGetProductString:
        case effCanDo:
        case effGetParameterProperties:
        case effGetMidiProgramName:
        // With a null ptr this request ends here with 0 and does not reach the -1 given further
        // down.
        case effGetCurrentMidiProgram:
        case effGetMidiProgramCategory:
        case effGetMidiKeyName:
        case effShellGetNextPlugin:
        case effBeginLoadBank:
        case effBeginLoadProgram:
            if (ptr == nullptr) {
                return 0;
            }
            break;
        default:
            break;
    }

    switch (opcode) {
        case effProcessEvents:
            return processEvents(static_cast<VstEvents*>(ptr));
        case effCanBeAutomated:
            return canParameterBeAutomated(index) ? 1 : 0;
        case effString2Parameter:
            return string2parameter(index, static_cast<char*>(ptr)) ? 1 : 0;
        case effGetProgramNameIndexed:
            // The category comes in value and the program in index, the reverse of the order in
            // which the method takes them.
            return getProgramNameIndexed(static_cast<VstInt32>(value), index, static_cast<char*>(ptr)) ? 1
                                                                                                       : 0;
        case effGetInputProperties:
            return getInputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
        case effGetOutputProperties:
            return getOutputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
        case effGetPlugCategory:
            return getPlugCategory();

        case effSetSpeakerArrangement: {
            // value: the input arrangement, ptr: the output arrangement.
            auto* input = reinterpret_cast<VstSpeakerArrangement*>(value);
            // The first switch vouches only for ptr, the output. A value of 0 arrives as a null
            // input, which an override has to test itself, as FerroxFX does.
            return setSpeakerArrangement(input, static_cast<VstSpeakerArrangement*>(ptr)) ? 1 : 0;
        }
        case effGetSpeakerArrangement: {
            auto** input = reinterpret_cast<VstSpeakerArrangement**>(value);
            // Here value is the address of a pointer to fill in. The base method writes through
            // both addresses, so this one needs its own null test beside the one already made for
            // ptr.
            if (input == nullptr) {
                return 0;
            }
            return getSpeakerArrangement(input, static_cast<VstSpeakerArrangement**>(ptr)) ? 1 : 0;
        }

        case effSetBypass:
            return setBypass(value != 0) ? 1 : 0;
        case effSetProcessPrecision:
            return setProcessPrecision(static_cast<VstInt32>(value)) ? 1 : 0;
        case effGetTailSize:
            return getGetTailSize();
        case effStartProcess:
            return startProcess();
        case effStopProcess:
            return stopProcess();
        case effSetPanLaw:
            return setPanLaw(static_cast<VstInt32>(value), opt) ? 1 : 0;
        case effSetTotalSampleToProcess:
            return value;
        case effBeginSetProgram:
            return beginSetProgram() ? 1 : 0;
        case effEndSetProgram:
            return endSetProgram() ? 1 : 0;

        case effGetEffectName:
            return getEffectName(static_cast<char*>(ptr)) ? 1 : 0;
        case effGetVendorString:
            return getVendorString(static_cast<char*>(ptr)) ? 1 : 0;
        case effGetProductString:
            return getProductString(static_cast<char*>(ptr)) ? 1 : 0;
        case effGetVendorVersion:
            return getVendorVersion();
        case effVendorSpecific:
            // ptr is passed on untested, so an override must expect null.
            return vendorSpecific(index, value, ptr, opt);
        case effCanDo:
            return canDo(static_cast<char*>(ptr));
        case effGetParameterProperties:
            return getParameterProperties(index, static_cast<VstParameterProperties*>(ptr)) ? 1 : 0;
        case effGetVstVersion:
            return getVstVersion();

        case effEditKeyDown:
        case effEditKeyUp: {
            if (editor == nullptr) {
                return 0;
            }
            VstKeyCode key{};
            key.character = index;
            // The host's key and modifier arrive widened; anything outside a byte (or a NaN) means none.
            key.virt = value >= 0 && value <= 255 ? static_cast<unsigned char>(value) : 0;
            // The range test has to come before the cast, because converting a float that does not
            // fit the target type is undefined. An opt of 9.0 gives 9, one of 300.0 gives 0.
            key.modifier = opt >= 0.0f && opt <= 255.0f ? static_cast<unsigned char>(opt) : 0;
            const bool used = opcode == effEditKeyDown ? editor->onKeyDown(key) : editor->onKeyUp(key);
            return used ? 1 : 0;
        }
        case effSetEditKnobMode:
            // && binds tighter than ?:, so a missing editor gives 0 without a call.
            return editor != nullptr && editor->setKnobMode(static_cast<VstInt32>(value)) ? 1 : 0;

        case effGetCurrentMidiProgram:
            return -1;  // no MIDI programs
        // These end here with a fixed 0 and are not passed to AudioEffect::dispatcher.
        case effGetMidiProgramName:
        case effGetMidiProgramCategory:
        case effHasMidiProgramsChanged:
        case effGetMidiKeyName:
        case effShellGetNextPlugin:
        case effBeginLoadBank:
        case effBeginLoadProgram:
        case effGetNumMidiInputChannels:
        case effGetNumMidiOutputChannels:
            return 0;

        default:
            return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}
