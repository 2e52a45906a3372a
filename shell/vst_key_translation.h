// The host's key records (effEditKeyDown) as the toolkit's key codes.
#pragma once

#include "platform/os/key_code.h"
#include "platform/vst/vstkeycode.h"

// Space comes as VKEY_SPACE from some hosts and as the character ' ' from others: both give ' '.
// Virtual keys the toolkit has no name for give an empty key (kNone, character 0), as do characters
// outside printable ASCII.
VSTGUI::CKeyCode toolkitKeyFor(const VstKeyCode& key);
