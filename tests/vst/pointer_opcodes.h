// The requests whose pointer argument a plug-in reads or writes: with a null pointer each must answer 0
// and touch nothing, whichever layer answers it.
#pragma once

#include "platform/vst/aeffect.h"

namespace vsttest {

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
