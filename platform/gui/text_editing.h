// A line of text being edited as in a native edit box: the text, the caret and the anchor of the
// selection (the selection runs between them), and what the editing keys do to them. Typing replaces
// the selection; Left/Right/Home/End move the caret and, with Shift, extend the selection from the
// anchor; Backspace and Delete remove the selection or one character; Ctrl+A selects everything.
#pragma once

#include <cstddef>
#include <string>

#include "platform/os/key_code.h"

namespace VSTGUI {

class TextEditing {
  public:
    // capacity: the most characters the text may hold.
    explicit TextEditing(std::size_t maxChars) : capacity(maxChars) {}

    // Starts editing `initial` with all of it selected, so that typing replaces it.
    void start(const std::string& initial);
    // Applies an editing key; false for a key that an edit box does not use (Enter and Escape, Tab,
    // Up, Down, shortcuts with Ctrl or Alt), which the caller handles or passes on.
    bool key(const CKeyCode& key);
    void selectAll();
    // The caret at `position` (at most the text's length), nothing selected.
    void placeCaret(std::size_t position);

    const std::string& text() const { return line; }
    std::size_t caret() const { return caretAt; }
    std::size_t selectionStart() const { return caretAt < anchor ? caretAt : anchor; }
    std::size_t selectionEnd() const { return caretAt < anchor ? anchor : caretAt; }
    bool hasSelection() const { return caretAt != anchor; }

  private:
    void moveCaret(std::size_t to, bool extend);
    void removeSelection();
    void insert(char character);

    std::size_t capacity;
    std::string line;
    std::size_t caretAt = 0;
    std::size_t anchor = 0;
};

}  // namespace VSTGUI
