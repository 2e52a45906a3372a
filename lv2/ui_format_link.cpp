/*
 * Keeps a normalised value for each control and carries changes between the editor and the host.
 * An edit is limited to 0..1, stored, shown and then written to its port in port units. A port
 * value from the host is converted, stored and shown, but not written back. Both paths meet in
 * store.
 */
#include "lv2/ui_format_link.h"

#include <cmath>

#include "editor/ferrox_tapedeck_gui.h"
#include "lv2/tape_plugin.h"

namespace ferrox::lv2 {

// Only a reference to the ports is kept, so they must outlive this object.
UiFormatLink::UiFormatLink(const EditionPorts& ports, const UiHost& uiHost) : edition(ports), host(uiHost) {
    for (int i = 0; i < edition.controlCount; ++i) {
        const ControlPort& port = edition.controls[static_cast<std::size_t>(i)];
        values[static_cast<std::size_t>(i)] = toNormalised(port, port.defaultValue, 0.0f);
    }
}

void UiFormatLink::store(int index, float value) {
    values[static_cast<std::size_t>(index)] = value;
    // Before attach, values are still kept, just not shown.
    if (gui == nullptr) return;
    const ParameterRow& row = *edition.controls[static_cast<std::size_t>(index)].row;
    if (row.group == ParameterGroup::meter) gui->meterParameterChanged(row.id, value);
    gui->setParameter(index, value);
}

void UiFormatLink::hostChanged(int control, float portValue) {
    if (!inRange(control)) return;
    const ControlPort& port = edition.controls[static_cast<std::size_t>(control)];
    const float current = values[static_cast<std::size_t>(control)];
    // The host's echo of our own write keeps the value the control made, whose port value it is.
    if (toPortValue(port, current) == portValue) return;
    store(control, toNormalised(port, portValue, current));
}

int UiFormatLink::indexOf(ParameterId id) { return parameterIndex(kEditorEdition, id); }

void UiFormatLink::setValue(int index, float value) {
    // clampUnit would let a NaN through, since both its comparisons are false for one.
    if (!inRange(index) || std::isnan(value)) return;
    const float limited = clampUnit(value);
    store(index, limited);
    if (host.write != nullptr) {
        const float portValue = toPortValue(edition.controls[static_cast<std::size_t>(index)], limited);
        // Protocol 0 is LV2's plain float transfer, whose size must be one float.
        host.write(host.controller, kFirstControl + static_cast<std::uint32_t>(index), sizeof portValue, 0,
                   &portValue);
    }
}

float UiFormatLink::parameterValue(ParameterId id) const {
    const int index = indexOf(id);
    // An id the editor's edition does not carry has index -1 and reads as 0.
    return inRange(index) ? values[static_cast<std::size_t>(index)] : 0.0f;
}

void UiFormatLink::touch(int index, bool grabbed) {
    if (!inRange(index) || host.touch == nullptr) return;
    host.touch->touch(host.touch->handle, kFirstControl + static_cast<std::uint32_t>(index), grabbed);
}

}  // namespace ferrox::lv2
