// The editor base for editors drawn with our toolkit: keeps the window rectangle and the frame, hands
// the host's idle, key and wheel requests to the frame, and carries the toolkit's begin and end of an
// edit to the effect (audioMasterBeginEdit / audioMasterEndEdit with the control's tag).
//
// Every edit that began ends: close ends the edits still open (a host closing the editor, or deleting
// the effect, in the middle of a drag), and an end without its begin (the late release of that drag) is
// not passed on. The host may close the editor or delete the effect from inside any of its callbacks.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gui/ceditorinterface.h"
#include "platform/vst/aeffeditor.h"

namespace VSTGUI {
class CFrame;
}
class AudioEffectX;

class AEffGUIEditor : public AEffEditor, public VSTGUI::CEditorInterface {
  public:
    // Registers itself as the effect's editor and, on Windows, initialises OLE on this thread.
    explicit AEffGUIEditor(AudioEffect* effect);
    // Uninitialises OLE when the constructor initialised it. The frame is the derived editor's to close.
    ~AEffGUIEditor() override;

    // The rectangle that a derived editor sets in `rect`; valid from construction on.
    bool getRect(ERect** rect) override;
    // Stores the host's window; a derived editor creates its frame after calling this.
    bool open(void* parent) override;
    // Ends the edits still open and forgets the host's window; a derived editor destroys its frame
    // (frame->forget()) first.
    void close() override;
    // Open while a frame exists (a headless one too) or the host's window is known.
    bool isOpen() override { return frame != nullptr || systemWindow != nullptr; }
    // Host idle: the frame reads its window's input and redraws dirty views (not while the effect's
    // own idle work runs from inside a drag).
    void idle() override;
    bool onKeyDown(VstKeyCode& keyCode) override;
    bool onWheel(float distance) override;
    bool setKnobMode(VstInt32 mode) override;

    // CEditorInterface
    void beginEdit(long tag) override;
    void endEdit(long tag) override;
    // Lets the host run its idle work (audioMasterIdle), at most once per 50 ms.
    void doIdleStuff() override;
    long getKnobMode() const override { return knobMode; }

    VSTGUI::CFrame* getFrame() const { return frame; }
    AudioEffectX* getEffectX() const { return effectX; }

  protected:
    ERect rect{};
    VSTGUI::CFrame* frame = nullptr;
    bool inIdleStuff = false;

  private:
    static long knobMode;
    AudioEffectX* effectX;
    std::uint32_t lastIdleTicks;
    bool oleInitialised = false;
    std::vector<long> openEdits;  // tags begun and not yet ended, oldest first
    bool* deletedDuringIdleStuff = nullptr;
};
