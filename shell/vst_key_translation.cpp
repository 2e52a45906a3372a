/*
 * Turns a host key record into a toolkit key code: the modifier bits are carried over first, then
 * at most one source fills the key, tried in the order space, virtual key, character.
 */
#include "shell/vst_key_translation.h"

#include "platform/gui/cbuttons.h"

namespace {

using VSTGUI::VirtualKey;

VirtualKey toolkitVirtualKey(unsigned char virt) {
    switch (virt) {
        case VKEY_BACK:
            return VirtualKey::kBack;
        case VKEY_TAB:
            return VirtualKey::kTab;
        case VKEY_RETURN:
            return VirtualKey::kReturn;
        case VKEY_ENTER:
            return VirtualKey::kEnter;
        case VKEY_ESCAPE:
            return VirtualKey::kEscape;
        case VKEY_DELETE:
            return VirtualKey::kDelete;
        case VKEY_HOME:
            return VirtualKey::kHome;
        case VKEY_END:
            return VirtualKey::kEnd;
        case VKEY_LEFT:
            return VirtualKey::kLeft;
        case VKEY_RIGHT:
            return VirtualKey::kRight;
        case VKEY_UP:
            return VirtualKey::kUp;
        case VKEY_DOWN:
            return VirtualKey::kDown;
        case VKEY_PAGEUP:
            return VirtualKey::kPageUp;
        case VKEY_PAGEDOWN:
            return VirtualKey::kPageDown;
        default:
            // The caller then passes on the modifiers alone.
            return VirtualKey::kNone;
    }
}

}  // namespace

VSTGUI::CKeyCode toolkitKeyFor(const VstKeyCode& key) {
    VSTGUI::CKeyCode out;
    if ((key.modifier & MODIFIER_SHIFT) != 0) out.modifiers |= VSTGUI::kShift;
    if ((key.modifier & MODIFIER_ALTERNATE) != 0) out.modifiers |= VSTGUI::kAlt;
    if ((key.modifier & MODIFIER_COMMAND) != 0) out.modifiers |= VSTGUI::kApple;
    if ((key.modifier & MODIFIER_CONTROL) != 0) out.modifiers |= VSTGUI::kControl;
    // Must come before the general branch, because toolkitVirtualKey has no case for VKEY_SPACE
    // and would give kNone.
    if (key.virt == VKEY_SPACE) {
        out.character = ' ';
    } else if (key.virt != 0) {
        // A virtual key wins over a character in the same record, which is then dropped.
        out.virt = toolkitVirtualKey(key.virt);
    } else if (key.character >= 32 && key.character < 127) {
        // Accepts 32 to 126; control codes and 127 leave the key empty.
        out.character = key.character;
    }
    return out;
}
