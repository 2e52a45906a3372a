// Key events as VST 2.4 hosts pass them to an editor (effEditKeyDown: index = character,
// value = virtual key, opt = modifier bits).
#pragma once

#include <cstdint>

struct VstKeyCode {
    std::int32_t character;  // ASCII character, 0 for a virtual key
    unsigned char virt;      // VstVirtualKey, 0 for a character
    unsigned char modifier;  // VstModifierKey bits
};

enum VstVirtualKey : unsigned char {
    VKEY_BACK = 1,
    VKEY_TAB,
    VKEY_CLEAR,
    VKEY_RETURN,
    VKEY_PAUSE,
    VKEY_ESCAPE,
    VKEY_SPACE,
    VKEY_NEXT,
    VKEY_END,
    VKEY_HOME,
    VKEY_LEFT,
    VKEY_UP,
    VKEY_RIGHT,
    VKEY_DOWN,
    VKEY_PAGEUP,
    VKEY_PAGEDOWN,
    VKEY_SELECT,
    VKEY_PRINT,
    VKEY_ENTER,
    VKEY_SNAPSHOT,
    VKEY_INSERT,
    VKEY_DELETE,
};
static_assert(VKEY_RETURN == 4 && VKEY_ESCAPE == 6 && VKEY_LEFT == 11 && VKEY_DOWN == 14 &&
                  VKEY_ENTER == 19 && VKEY_DELETE == 22,
              "virtual key numbering");

enum VstModifierKey : unsigned char {
    MODIFIER_SHIFT = 1 << 0,
    MODIFIER_ALTERNATE = 1 << 1,
    MODIFIER_COMMAND = 1 << 2,  // Macintosh command key
    MODIFIER_CONTROL = 1 << 3,
};
