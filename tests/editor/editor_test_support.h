// Shared pieces of the editor tests: the edition with editor behind a host callback that records the
// automation traffic, a fixed tick count, synthetic mouse and keyboard input on a headless frame,
// and PNG reading and writing for the golden panel.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/ferrox_tapedeck_gui.h"
#include "shell/ferrox_tapedeck.h"

namespace editortest {

struct HostCall {
    VstInt32
        opcode;      // audioMasterAutomate, audioMasterBeginEdit, audioMasterEndEdit or audioMasterSizeWindow
    VstInt32 index;  // the parameter; the width for audioMasterSizeWindow
    float value;     // the automated value; the height for audioMasterSizeWindow
};

// The recorded calls since the last take, oldest first (thread-safe).
std::vector<HostCall> takeHostCalls();
// "begin 3", "automate 3 0.7500", "end 3", "size 1040 x 880", one per line.
std::string describe(const std::vector<HostCall>& calls);

VstIntPtr VSTCALLBACK recordingHost(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                    void* ptr, float opt);

// Pins the tick count for the lifetime of the object, so the meters draw the same at every run.
class FixedTicks {
  public:
    explicit FixedTicks(std::uint32_t now = 100000);
    ~FixedTicks();
    static void set(std::uint32_t now);
};

// One effect of the edition with editor and its editor.
struct Deck {
    Deck();
    std::unique_ptr<FerroxTapedeck> effect;
    ferrox::FerroxTapedeckGUI* gui;
    VSTGUI::CFrame* frame() const { return gui->getFrame(); }
};

// Input on a frame, in frame pixels.
void press(VSTGUI::CFrame* frame, int x, int y, long buttons = VSTGUI::kLButton);
void moveTo(VSTGUI::CFrame* frame, int x, int y, long buttons = VSTGUI::kLButton);
void release(VSTGUI::CFrame* frame, int x, int y);
void click(VSTGUI::CFrame* frame, int x, int y, long buttons = VSTGUI::kLButton);
// Clicks into the field, types `text` (which replaces what it shows; '\b' is Backspace) and presses
// Enter.
void typeInto(VSTGUI::CFrame* frame, const VSTGUI::CRect& field, const std::string& text);

// The control on the frame whose tag is `tag`, found among the frame's views (not through the editor),
// or null.
VSTGUI::CControl* controlWithTag(const VSTGUI::CFrame* frame, long tag);
// The "VU Ref" switch of an open editor.
VSTGUI::CHorizontalSwitch& vuRefSwitch(const ferrox::FerroxTapedeckGUI& gui);

// The frame's surface (all its pixels, at its scale) as 0x00RRGGBB words.
std::vector<std::uint32_t> pixels(const VSTGUI::CFrame* frame);

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;  // 0x00RRGGBB, rows top first
};
bool readPng(const std::string& path, Image& out);
bool writePng(const std::string& path, const Image& image);
// A PNG of the given size in one opaque colour (for small stand-in skins).
std::vector<unsigned char> solidPng(int width, int height, std::uint32_t rgb);

}  // namespace editortest
