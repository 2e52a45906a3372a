/*
 * Plays the host for one effect at a time and notes as text every break in the pairing of edits.
 * createEffect comes first. The effect's calls then arrive at a static callback, which finds the
 * host through a file-level pointer, updates the counts and may run the test's own action. Closing
 * the editor or deleting the effect ends with a check that the counts are back at zero.
 */
#include "tests/editor/acting_host.h"

#include <cmath>

#include "shell/aeffguieditor.h"

namespace editortest {

namespace {
ActingHost* activeHost = nullptr;  // the callback's way back to its host (one at a time)
}

ActingHost::ActingHost() : userInterface(std::this_thread::get_id()) { activeHost = this; }

ActingHost::~ActingHost() {
    // The effect has to go while activeHost still points here, or the end-edits it sends on the
    // way out would not be counted.
    if (current != nullptr) deleteEffect();
    activeHost = nullptr;
}

void ActingHost::createEffect() {
    current = new FerroxTapedeck(&ActingHost::callback);
    gui = &dynamic_cast<ferrox::FerroxTapedeckGUI&>(
        dynamic_cast<AEffGUIEditor&>(*current->getEditor()).editor());
    // Drops whatever was counted during construction; begins, ends and faults run on across
    // effects.
    edits.clear();
    current->dispatcher(effOpen, 0, 0, nullptr, 0.0f);
    current->dispatcher(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    current->dispatcher(effMainsChanged, 0, 1, nullptr, 0.0f);
}

void ActingHost::deleteEffect() {
    FerroxTapedeck* gone = current;
    current = nullptr;  // callbacks made while it goes see no effect to act on
    gone->dispatcher(effMainsChanged, 0, 0, nullptr, 0.0f);
    gone->dispatcher(effClose, 0, 0, nullptr, 0.0f);
    checkNoEditOpen("after the effect was deleted");
}

void ActingHost::closeEditor() {
    if (current == nullptr) return;
    current->dispatcher(effEditClose, 0, 0, nullptr, 0.0f);
    checkNoEditOpen("after the editor closed");
}

int ActingHost::openEdits() const {
    int open = 0;
    for (const auto& entry : edits) open += entry.second;
    return open;
}

void ActingHost::checkNoEditOpen(const char* when) {
    for (const auto& entry : edits)
        if (entry.second != 0)
            faults.push_back("edit of " + std::to_string(entry.first) + " still open " + when);
    // A leftover edit is reported once and does not show up again at the next check.
    edits.clear();
}

VstIntPtr VSTCALLBACK ActingHost::callback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*,
                                           float opt) {
    if (opcode == audioMasterVersion) return 2400;
    ActingHost* host = activeHost;
    if (host == nullptr) return 0;
    if (std::this_thread::get_id() != host->userInterface) {
        if (opcode == audioMasterAutomate || opcode == audioMasterBeginEdit || opcode == audioMasterEndEdit)
            host->faults.push_back("edit traffic from a thread other than the user interface's");
        return 0;
    }
    switch (opcode) {
        case audioMasterBeginEdit:
            ++host->begins;
            ++host->edits[index];
            break;
        case audioMasterEndEdit:
            ++host->ends;
            // The count stops at zero: begin, end, end gives 1, 0, then a fault with the count
            // still 0, so a stray end cannot cancel a later begin.
            if (host->edits[index] == 0)
                host->faults.push_back("end-edit of " + std::to_string(index) + " without a begin");
            else
                --host->edits[index];
            break;
        case audioMasterAutomate:
            ++host->automations;
            // The negated range also catches NaN, which fails both comparisons.
            if (index < 0 || index > 16 || !(opt >= 0.0f && opt <= 1.0f))
                host->faults.push_back("automation of " + std::to_string(index) + " to " +
                                       std::to_string(opt));
            break;
        case audioMasterIdle:
            break;
        default:
            return 0;
    }
    // Runs after the counting, so the action sees current books. If it closes the editor on a
    // begin, the resulting end comes back here nested: it lowers the count to 0 but starts no
    // second action.
    if (host->onCallback && !host->acting && host->current != nullptr) {
        host->acting = true;
        host->onCallback(opcode, index);
        host->acting = false;
    }
    return 0;
}

}  // namespace editortest
