/*
 * Connects a toolkit frame with the effect in both directions: host idle, key and wheel calls go
 * down to the frame, while edits and idle requests from the controls go up to the host through
 * effectX. The frame comes from a derived editor, so calls that need it do nothing while it is
 * null. The list of open edits and the idle flags exist because a host callback can re-enter this
 * object before it returns.
 */
#include "platform/vst/aeffguieditor.h"

#include <algorithm>
#include <iterator>

#include "platform/gui/cframe.h"
#include "platform/os/tick_count.h"
#include "platform/vst/audioeffectx.h"
#include "platform/vst/vst_key_translation.h"

#if defined(_WIN32)
#include <ole2.h>
#endif

namespace {
constexpr std::uint32_t kIdleIntervalMs = 50;
}

// Static, so a mode set through one editor applies to the others too.
long AEffGUIEditor::knobMode = VSTGUI::kCircularMode;

AEffGUIEditor::AEffGUIEditor(AudioEffect* owner)
    : AEffEditor(owner),
      effectX(dynamic_cast<AudioEffectX*>(owner)),
      lastIdleTicks(ferrox::os::tickCountMs()) {
    if (owner != nullptr) owner->setEditor(this);
#if defined(_WIN32)
    const HRESULT result = OleInitialize(nullptr);
    oleInitialised = result == S_OK || result == S_FALSE;  // S_FALSE: already initialised, still counted
#endif
}

AEffGUIEditor::~AEffGUIEditor() {
    if (deletedDuringIdleStuff != nullptr) *deletedDuringIdleStuff = true;
#if defined(_WIN32)
    if (oleInitialised) OleUninitialize();
#endif
}

bool AEffGUIEditor::getRect(ERect** out) {
    if (out == nullptr) return false;
    *out = &rect;
    return true;
}

bool AEffGUIEditor::open(void* parent) {
    systemWindow = parent;
    return true;
}

void AEffGUIEditor::close() {
    systemWindow = nullptr;
    // The host may close or reopen us from inside an end-edit: take each tag off before telling it.
    while (!openEdits.empty()) {
        const long tag = openEdits.back();
        openEdits.pop_back();
        if (effectX != nullptr) effectX->endEdit(static_cast<VstInt32>(tag));
    }
}

void AEffGUIEditor::idle() {
    if (inIdleStuff || frame == nullptr) return;
    frame->idle();
}

bool AEffGUIEditor::onKeyDown(VstKeyCode& keyCode) {
    if (frame == nullptr) return false;
    const VSTGUI::CKeyCode key = toolkitKeyFor(keyCode);
    if (key.virt == VSTGUI::VirtualKey::kNone && key.character == 0) return false;
    return frame->onKeyDown(key) == 1;
}

bool AEffGUIEditor::onWheel(float distance) {
    if (frame == nullptr) return false;
    return frame->onWheel(frame->getCurrentMouseLocation(), distance, frame->getCurrentMouseButtons());
}

bool AEffGUIEditor::setKnobMode(VstInt32 mode) {
    knobMode = mode;
    return true;
}

void AEffGUIEditor::beginEdit(long tag) {
    openEdits.push_back(tag);  // before the host hears of it: it may close us from inside the call
    if (effectX != nullptr) effectX->beginEdit(static_cast<VstInt32>(tag));
}

void AEffGUIEditor::endEdit(long tag) {
    // Searches from the newest edit, so with tags 3, 7, 3 open an end of 3 takes off the last one;
    // next(open).base() turns the reverse iterator into a forward one to that same element.
    const auto open = std::find(openEdits.rbegin(), openEdits.rend(), tag);
    if (open == openEdits.rend()) return;  // ended already, by close
    openEdits.erase(std::next(open).base());
    if (effectX != nullptr) effectX->endEdit(static_cast<VstInt32>(tag));
}

void AEffGUIEditor::doIdleStuff() {
    if (inIdleStuff || effectX == nullptr) return;
    const std::uint32_t now = ferrox::os::tickCountMs();
    // Unsigned subtraction survives the counter's wrap: from 0xFFFFFFF0 to 0x20 gives 48 ms, still
    // under 50.
    if (now - lastIdleTicks < kIdleIntervalMs) return;
    lastIdleTicks = now;
    inIdleStuff = true;
    bool deleted = false;  // the host may delete the effect, and us with it, inside its idle
    deletedDuringIdleStuff = &deleted;
    effectX->masterIdle();
    // The object is gone here, so no member may be touched; the flag lives on this stack frame,
    // and the destructor set it through deletedDuringIdleStuff.
    if (deleted) return;
    deletedDuringIdleStuff = nullptr;
    inIdleStuff = false;
}
