// A key as the window back-ends deliver it and the toolkit's views receive it: a printable character
// (space included) or a named key, with the modifier keys held. The back-ends make these from the
// system's key events; a plug-in format's adapter translates the format's own key records to and from
// them. Plain values in the toolkit's namespace, kept here so that the back-ends need nothing of the
// toolkit.
#pragma once

namespace VSTGUI {

enum class VirtualKey : unsigned char {
    kNone = 0,  // a character key: see CKeyCode::character
    kBack,
    kTab,
    kReturn,
    kEnter,  // the keypad's
    kEscape,
    kDelete,
    kHome,
    kEnd,
    kLeft,
    kRight,
    kUp,
    kDown,
    kPageUp,
    kPageDown,
};

struct CKeyCode {
    int character = 0;  // printable ASCII (32..126) when virt is kNone, else 0
    VirtualKey virt = VirtualKey::kNone;
    long modifiers = 0;  // kShift, kControl, kAlt, kApple (the toolkit's cbuttons.h)
};

}  // namespace VSTGUI
