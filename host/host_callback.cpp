/*
 * Answers a plug-in's callbacks and keeps its automation events in one record shared by the whole
 * process. hostCallback hands automate and edit events to add, which appends them under a mutex
 * until the record is full and from then on only counts them. takeHostEvents empties the record
 * under the same lock, which makes room again, while the dropped count carries on.
 */
#include "host/host_callback.h"

#include <mutex>

namespace ferrox {

namespace {

// A plug-in may call back from any of its threads (an editor automates from the user-interface thread).
struct EventRecord {
    std::mutex mutex;
    std::vector<HostEvent> events;
    std::size_t dropped = 0;
};

EventRecord& record() {
    // Built on first use, which C++ guarantees to happen once even when several threads arrive
    // together.
    static EventRecord instance;
    return instance;
}

void add(const HostEvent& event) {
    EventRecord& r = record();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (r.events.size() < kMaxHostEvents) {
        r.events.push_back(event);
    } else {
        ++r.dropped;
    }
}

}  // namespace

VstIntPtr VSTCALLBACK hostCallback(AEffect* /*effect*/, VstInt32 opcode, VstInt32 index, VstIntPtr /*value*/,
                                   void* /*ptr*/, float opt) {
    switch (opcode) {
        case audioMasterVersion:
            return kVstVersion;
        case audioMasterAutomate:
            add({opcode, index, opt});
            return 0;
        case audioMasterBeginEdit:
        case audioMasterEndEdit:
            add({opcode, index, 0.0f});
            return 0;
        default:
            return 0;
    }
}

std::vector<HostEvent> takeHostEvents() {
    EventRecord& r = record();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::vector<HostEvent> taken;
    // The swap holds the lock only briefly and leaves an empty vector behind.
    taken.swap(r.events);
    return taken;
}

std::size_t droppedHostEvents() {
    EventRecord& r = record();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.dropped;
}

}  // namespace ferrox
