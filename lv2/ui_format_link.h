// The UI's side of the core's format interface: it keeps the parameter values the editor shows,
// turns the editor's edits into port writes in user units and its begin and end of an edit into
// touch gestures, and takes the host's port changes back to the editor.
#pragma once

#include <lv2/ui/ui.h>

#include <array>

#include "core/format_link.h"
#include "lv2/control_ports.h"

namespace ferrox {
class FerroxTapedeckGUI;
}

namespace ferrox::lv2 {

struct UiHost {
    LV2UI_Write_Function write = nullptr;
    LV2UI_Controller controller = nullptr;
    const LV2UI_Touch* touch = nullptr;  // null when the host offers no ui:touch
};

class UiFormatLink final : public FormatLink {
  public:
    UiFormatLink(const EditionPorts& edition, const UiHost& host);

    // The editor that shows these values.
    void attach(FerroxTapedeckGUI* shown) { gui = shown; }

    // A port value the host reports (port_event) for control `control`; the editor shows it.
    void hostChanged(int control, float portValue);

    // FormatLink: an edit or a typed gain is stored, shown and written to the port.
    float parameterValue(ParameterId id) const override;
    void beginEdit(ParameterId id) override { touch(indexOf(id), true); }
    void performEdit(ParameterId id, float value) override { setValue(indexOf(id), value); }
    void endEdit(ParameterId id) override { touch(indexOf(id), false); }
    void setTypedValue(ParameterId id, float value) override { setValue(indexOf(id), value); }

  private:
    static int indexOf(ParameterId id);
    bool inRange(int index) const { return index >= 0 && index < edition.controlCount; }
    // Stores the value and tells the editor, as the VST edition's parameter store does.
    void store(int index, float value);
    void setValue(int index, float value);
    void touch(int index, bool grabbed);

    const EditionPorts& edition;
    UiHost host;
    FerroxTapedeckGUI* gui = nullptr;
    std::array<float, kParameterIdCount> values{};  // by the edition's index
};

}  // namespace ferrox::lv2
