// The format-free base of an editor drawn with our toolkit: its size, the frame while a window is
// open, the host's idle, key and wheel requests handed to the frame, and the toolkit's begin and end
// of an edit carried to the plug-in format (by the control's tag, the parameter's index in the
// editor's edition). A format's adapter owns one and forwards its host's editor requests to it.
//
// Every edit that began ends: close ends the edits still open (a host closing the editor, or deleting
// the effect, in the middle of a drag), and an end without its begin (the late release of that drag) is
// not passed on. The host may close the editor or delete the effect from inside any of its callbacks.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "core/format_link.h"
#include "parameters/edition.h"
#include "platform/gui/ceditorinterface.h"
#include "platform/os/key_code.h"

namespace VSTGUI {
class CFrame;
}

namespace ferrox {

class ToolkitEditor : public VSTGUI::CEditorInterface {
  public:
    // Controls are tagged with their parameter's index in `edition`.
    ToolkitEditor(FormatLink& format, const Edition& edition);
    virtual ~ToolkitEditor();
    ToolkitEditor(const ToolkitEditor&) = delete;
    ToolkitEditor& operator=(const ToolkitEditor&) = delete;

    // The window's size in pixels at the editor's scale; valid from construction on.
    int width() const;
    int height() const;
    // The screen scale the editor draws at, as an index of VSTGUI::kScales: the host's factor when it
    // gave one, else the screen's (os::screenScale), the nearest that the editor draws at. Chosen on
    // the first ask for it and again at every open in a host's window.
    int scaleIndex();
    // A scale factor of the host's own (LV2's ui:scaleFactor) in place of the screen's; 0 for none.
    void setHostScale(double factor) { hostScale = factor; }

    // Stores the host's window and chooses the scale for it (telling the format of a size other than
    // the one it had); a derived editor creates its frame after calling this.
    virtual bool open(void* parent);
    // Ends the edits still open and forgets the host's window; a derived editor destroys its frame
    // (frame->forget()) first.
    virtual void close();
    // A parameter's stored value changed (tag: its index in the edition); any thread.
    virtual void setParameter(long tag, float value);

    // Host idle: the frame reads its window's input and redraws dirty views (not while the host's own
    // idle work runs from inside a drag). After the window's screen changed its scale the editor opens
    // anew in the same window at the new scale and tells the format its new size.
    void idle();
    bool onKeyDown(const VSTGUI::CKeyCode& key);
    bool onWheel(float distance);
    // The host's knob mode, shared by every editor of the process (on any editor's thread).
    static void setKnobMode(long mode) { knobMode.store(mode, std::memory_order_relaxed); }

    // CEditorInterface
    void beginEdit(long tag) override;
    void endEdit(long tag) override;
    // Lets the host run its idle work, at most once per 50 ms.
    void doIdleStuff() override;
    long getKnobMode() const override { return knobMode.load(std::memory_order_relaxed); }

    VSTGUI::CFrame* getFrame() const { return frame; }
    void* parentWindow() const { return hostWindow; }

  protected:
    // The parameter a control's tag stands for; false for a tag that is no parameter index.
    bool parameterOfTag(long tag, ParameterId& id) const;
    float storedValue(long tag) const;

    FormatLink& format;
    const Edition& edition;
    int panelWidth = 0;  // in panel units (the 1x pixels)
    int panelHeight = 0;
    VSTGUI::CFrame* frame = nullptr;

  private:
    void chooseScale(void* parent);
    void followScaleChange();

    int scale = -1;  // index of kScales; -1 until chosen
    double hostScale = 0.0;
    static std::atomic<long> knobMode;
    void* hostWindow = nullptr;
    bool inIdleStuff = false;
    std::uint32_t lastIdleTicks;
    std::vector<ParameterId> openEdits;  // begun and not yet ended, oldest first
    bool* deletedDuringIdleStuff = nullptr;
};

}  // namespace ferrox
