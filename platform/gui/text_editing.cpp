/*
 * Edits one line of text through two positions, the caret and the anchor, which are equal when
 * nothing is selected. The key handler turns each key into a caret move, an insertion or a
 * removal, and deletion works by first selecting what is to go. Both positions must stay between 0
 * and the text's length, since erase and insert use them directly.
 */
#include "platform/gui/text_editing.h"

#include "platform/gui/cbuttons.h"

namespace VSTGUI {

void TextEditing::start(const std::string& initial) {
    line = initial.size() > capacity ? initial.substr(0, capacity) : initial;
    selectAll();
}

void TextEditing::selectAll() {
    anchor = 0;
    caretAt = line.size();
}

void TextEditing::placeCaret(std::size_t position) {
    caretAt = anchor = position < line.size() ? position : line.size();
}

void TextEditing::moveCaret(std::size_t to, bool extend) {
    // Leaving the anchor behind is what extends the selection; callers pass a position already
    // within the text.
    caretAt = to;
    if (!extend) anchor = to;
}

void TextEditing::removeSelection() {
    // The start is saved first because both positions are stale once the text shrinks. With
    // nothing selected this erases zero characters.
    const std::size_t from = selectionStart();
    line.erase(from, selectionEnd() - from);
    caretAt = anchor = from;
}

void TextEditing::insert(char character) {
    // The selection counts as free room because it is about to go. With capacity 5 and "hello", a
    // key typed over the selected "ell" fits (5 - 3 = 2), but with no selection it does not (5 - 0
    // = 5).
    if (line.size() - (selectionEnd() - selectionStart()) >= capacity) return;  // full: dropped
    removeSelection();
    line.insert(caretAt, 1, character);
    caretAt = anchor = caretAt + 1;
}

bool TextEditing::key(const CKeyCode& key) {
    const bool shift = (key.modifiers & kShift) != 0;
    const long held = key.modifiers & (kControl | kAlt | kApple);
    switch (key.virt) {
        case VirtualKey::kNone:
            // Only printable ASCII is text here; other characters are left to the caller.
            if (key.character < 32 || key.character > 126) return false;
            // Windows reports AltGr as Ctrl+Alt: what it types is text. Any other Ctrl, Alt or
            // Command key is a shortcut, Ctrl+A ours and the rest the host's.
            if (held != 0 && held != (kControl | kAlt)) {
                if (held != kControl || (key.character != 'a' && key.character != 'A')) return false;
                selectAll();
                return true;
            }
            insert(static_cast<char>(key.character));
            return true;
        case VirtualKey::kBack:
            // Selects the character before the caret: in "abc" with the caret at 2, the anchor
            // becomes 1 and "b" goes. At position 0 nothing changes, yet the key still counts as
            // taken.
            if (!hasSelection() && caretAt > 0) anchor = caretAt - 1;
            removeSelection();
            return true;
        case VirtualKey::kDelete:
            if (!hasSelection() && caretAt < line.size()) anchor = caretAt + 1;
            removeSelection();
            return true;
        case VirtualKey::kLeft:
            // Without Shift, a selection collapses to its start; otherwise one character left.
            if (!shift && hasSelection())
                moveCaret(selectionStart(), false);
            else
                moveCaret(caretAt > 0 ? caretAt - 1 : 0, shift);
            return true;
        case VirtualKey::kRight:
            if (!shift && hasSelection())
                moveCaret(selectionEnd(), false);
            else
                moveCaret(caretAt < line.size() ? caretAt + 1 : caretAt, shift);
            return true;
        case VirtualKey::kHome:
            moveCaret(0, shift);
            return true;
        case VirtualKey::kEnd:
            moveCaret(line.size(), shift);
            return true;
        default:
            return false;
    }
}

}  // namespace VSTGUI
