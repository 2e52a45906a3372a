/*
 * Connects the host's editor requests to the ToolkitEditor it owns. The constructor registers the
 * object with the effect, and from then on most calls pass straight through. Its own state is the
 * rectangle handed to the host, the parent window remembered between open and close, and whether
 * OLE needs undoing.
 */
#include "shell/aeffguieditor.h"

#include "platform/vst/audioeffect.h"
#include "shell/vst_key_translation.h"

#if defined(_WIN32)
#include <ole2.h>
#endif

AEffGUIEditor::AEffGUIEditor(AudioEffect* owner, std::unique_ptr<ferrox::ToolkitEditor> editor)
    : AEffEditor(owner), shown(std::move(editor)) {
    rect.right = static_cast<VstInt16>(shown->width());
    rect.bottom = static_cast<VstInt16>(shown->height());
    if (owner != nullptr) owner->setEditor(this);
#if defined(_WIN32)
    const HRESULT result = OleInitialize(nullptr);
    oleInitialised = result == S_OK || result == S_FALSE;  // S_FALSE: already initialised, still counted
#endif
}

AEffGUIEditor::~AEffGUIEditor() {
    // Destroyed by hand, because members otherwise outlive the destructor's body and the editor
    // would go after OleUninitialize.
    shown.reset();
#if defined(_WIN32)
    if (oleInitialised) OleUninitialize();
#endif
}

bool AEffGUIEditor::getRect(ERect** out) {
    if (out == nullptr) return false;
    shown->scaleIndex();  // chosen on the first ask, before any open: hosts size their window from it
    // Read again at each ask; the host receives a pointer to this member, which the next call
    // overwrites.
    rect.right = static_cast<VstInt16>(shown->width());
    rect.bottom = static_cast<VstInt16>(shown->height());
    *out = &rect;
    return true;
}

bool AEffGUIEditor::open(void* parent) {
    systemWindow = parent;
    return shown->open(parent);
}

void AEffGUIEditor::close() {
    shown->close();
    systemWindow = nullptr;
}

void AEffGUIEditor::idle() { shown->idle(); }

void AEffGUIEditor::setParameter(VstInt32 index, float value) { shown->setParameter(index, value); }

bool AEffGUIEditor::onKeyDown(VstKeyCode& keyCode) { return shown->onKeyDown(toolkitKeyFor(keyCode)); }

bool AEffGUIEditor::onWheel(float distance) { return shown->onWheel(distance); }

bool AEffGUIEditor::setKnobMode(VstInt32 mode) {
    // A static call: the mode is not kept per editor.
    ferrox::ToolkitEditor::setKnobMode(mode);
    return true;
}
