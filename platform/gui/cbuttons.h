// Mouse-button and modifier flags, mouse-event answers, fonts, alignment and knob modes.
#pragma once

namespace VSTGUI {

// The state of the mouse buttons and modifier keys, as getMouseButtons reports it.
enum CButton : long {
    kLButton = 1 << 0,  // the primary button (the right one when the system swaps them)
    kMButton = 1 << 1,
    kRButton = 1 << 2,
    kShift = 1 << 3,
    kControl = 1 << 4,
    kAlt = 1 << 5,
    kApple = 1 << 6,
};
constexpr long kMouseButtonsMask = kLButton | kMButton | kRButton;
constexpr long kModifiersMask = kShift | kControl | kAlt | kApple;

// What a view answers to a press: whether it wants the moves and the release that follow.
enum CMouseEventResult {
    kMouseEventNotHandled = 0,
    kMouseEventHandled,  // the view tracks the drag: moves and the release come to it
    kMouseDownEventHandledButDontNeedMovedOrUpEvents,
};

// Font ids; every id draws with the one built-in face, Liberation Sans at 9 pixels.
enum CFont {
    kSystemFont = 0,
    kNormalFontVeryBig,
    kNormalFontBig,
    kNormalFont,
    kNormalFontSmall,
    kNormalFontSmaller,
    kNormalFontVerySmall,
    kSymbolFont,
};
static_assert(kNormalFontVerySmall == 6, "font numbering");

enum CHoriTxtAlign {
    kLeftText = 0,
    kCenterText,
    kRightText,
};

enum CKnobMode {
    kCircularMode = 0,
    kRelativCircularMode,
    kLinearMode,
};

}  // namespace VSTGUI
