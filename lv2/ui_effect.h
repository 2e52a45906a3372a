// The UI's stand-in for the effect that the editor was made for: it keeps the parameter values the
// editor shows, turns the editor's changes into port writes in user units and its begin and end of
// an edit into touch gestures, and takes the host's port changes back to the editor.
#pragma once

#include <lv2/ui/ui.h>

#include <array>

#include "lv2/control_ports.h"
#include "platform/vst/audioeffectx.h"

namespace ferrox {
class FerroxTapedeckGUI;
}

namespace ferrox::lv2 {

struct UiHost {
    LV2UI_Write_Function write = nullptr;
    LV2UI_Controller controller = nullptr;
    const LV2UI_Touch* touch = nullptr;  // null when the host offers no ui:touch
};

class UiEffect final : public AudioEffectX {
  public:
    UiEffect(const EditionPorts& edition, const UiHost& host);

    // The editor this stand-in owns (AudioEffect deletes its editor).
    void attach(FerroxTapedeckGUI* shown) { gui = shown; }

    // A port value the host reports (port_event) for control `control`; the editor shows it.
    void hostChanged(int control, float portValue);

    // From the editor: a control's or a typed gain's change, stored, shown and written to the port.
    void setParameter(VstInt32 index, float value) override;
    void setParameterAutomated(VstInt32 index, float value) override { setParameter(index, value); }
    float getParameter(VstInt32 index) override;
    bool beginEdit(VstInt32 index) override { return touch(index, true); }
    bool endEdit(VstInt32 index) override { return touch(index, false); }

    void processReplacing(float**, float**, VstInt32) override {}

  private:
    bool inRange(VstInt32 index) const { return index >= 0 && index < edition.controlCount; }
    // Stores the value and tells the editor, as the VST edition's parameter store does.
    void store(int index, float value);
    bool touch(VstInt32 index, bool grabbed);

    const EditionPorts& edition;
    UiHost host;
    FerroxTapedeckGUI* gui = nullptr;
    std::array<float, 17> values{};
};

}  // namespace ferrox::lv2
