// Dispatcher requests as the VST tests write them down: a request with the answer it must get, and the
// requests whose pointer argument a plug-in reads or writes.
#pragma once

#include "platform/vst/aeffect.h"

namespace vsttest {

struct Request {
    const char* name;
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    void* ptr;
    VstIntPtr expected;
};

// With a null pointer each of these must answer 0 and touch nothing, whichever layer answers it.

inline constexpr VstInt32 kPointerOpcodes[] = {
    effSetProgramName,
    effGetProgramName,
    effGetParamLabel,
    effGetParamDisplay,
    effGetParamName,
    effEditGetRect,
    effEditOpen,
    effGetChunk,
    effSetChunk,
    effProcessEvents,
    effString2Parameter,
    effGetProgramNameIndexed,
    effGetInputProperties,
    effGetOutputProperties,
    effSetSpeakerArrangement,
    effGetSpeakerArrangement,
    effGetEffectName,
    effGetVendorString,
    effGetProductString,
    effCanDo,
    effGetParameterProperties,
    effVendorSpecific,
    effGetMidiProgramName,
    effGetCurrentMidiProgram,
    effGetMidiProgramCategory,
    effGetMidiKeyName,
    effShellGetNextPlugin,
    effBeginLoadBank,
    effBeginLoadProgram,
};

}  // namespace vsttest
