// The VST 2.4 editor base for editors drawn with our toolkit: it registers with the effect, answers
// the host's editor requests (rectangle, open, close, idle, keys as the toolkit's key codes, wheel,
// knob mode) from the format-free editor it owns, and on Windows initialises OLE on its thread.
#pragma once

#include <memory>

#include "editor/toolkit_editor.h"
#include "platform/vst/aeffeditor.h"

class AEffGUIEditor : public AEffEditor {
  public:
    // Registers itself as the effect's editor (the effect then owns it) and takes the editor's size.
    AEffGUIEditor(AudioEffect* effect, std::unique_ptr<ferrox::ToolkitEditor> editor);
    // Closes a window the host left open, then uninitialises OLE when the constructor initialised it.
    ~AEffGUIEditor() override;

    // The window's size at the editor's screen scale (520 x 440 at 1x).
    bool getRect(ERect** rect) override;
    bool open(void* parent) override;
    // Closes the editor's window; it ends the edits still open.
    void close() override;
    // Open while a frame exists (a headless one too) or the host's window is known.
    bool isOpen() override { return shown->getFrame() != nullptr || systemWindow != nullptr; }
    void idle() override;
    // A stored parameter change, by the effect's index (the editor's tag).
    void setParameter(VstInt32 index, float value) override;
    bool onKeyDown(VstKeyCode& keyCode) override;
    bool onWheel(float distance) override;
    bool setKnobMode(VstInt32 mode) override;

    ferrox::ToolkitEditor& editor() const { return *shown; }

  private:
    std::unique_ptr<ferrox::ToolkitEditor> shown;
    ERect rect{};
    bool oleInitialised = false;
};
