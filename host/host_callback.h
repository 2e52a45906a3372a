// The host's side of the callback a plug-in calls. It answers audioMasterVersion with 2400 and 0 to
// everything else, and keeps a bounded record of the automation traffic (automate, begin and end of an
// edit) for the commands that show or check it.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/vst/aeffect.h"

namespace ferrox {

struct HostEvent {
    VstInt32 opcode;  // audioMasterAutomate, audioMasterBeginEdit or audioMasterEndEdit
    VstInt32 index;   // parameter index
    float value;      // the automated value; 0 for begin and end
};

VstIntPtr VSTCALLBACK hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                   void* ptr, float opt);

// Takes the recorded events, oldest first, and empties the record. The record keeps at most
// kMaxHostEvents; events beyond that are counted, over the whole run, by droppedHostEvents().
std::vector<HostEvent> takeHostEvents();
std::size_t droppedHostEvents();
constexpr std::size_t kMaxHostEvents = 1 << 16;

}  // namespace ferrox
