/*
 * Describes each edition's parameters as control ports and converts between port values and
 * normalised ones. Each description is built from the parameter table at first use and then kept
 * for the program's life, so references and pointers to it stay valid. The conversions go through
 * the port's row, which keeps the table the single source of the mapping.
 */
#include "lv2/control_ports.h"

#include <cmath>

namespace ferrox::lv2 {

namespace {

const char* unitTerm(Unit unit) {
    switch (unit) {
        case Unit::decibel:
            return "db";
        case Unit::hertz:
            return "hz";
        case Unit::none:
            break;
    }
    // Null makes the Turtle generator leave the unit property out.
    return nullptr;
}

EditionPorts portsOf(const Edition& edition, const char* uri) {
    EditionPorts ports{&edition, uri, {}, parameterCount(edition), edition.hasEditor};
    for (int i = 0; i < ports.controlCount; ++i) {
        const ParameterRow& row = *parameterAt(edition, i);
        const UnitRange range = unitRange(row);
        const PortKind kind = row.kind == ParameterKind::toggle    ? PortKind::toggle
                              : row.kind == ParameterKind::stepped ? PortKind::enumeration
                                                                   : PortKind::continuous;
        // Slot i is both the port's place and the edition's parameter index; slots past
        // controlCount stay zeroed. A toggle drops its row's unit, and kinds other than
        // enumeration carry no points.
        ports.controls[static_cast<std::size_t>(i)] = {
            &row,
            i,
            row.symbol,
            row.name,
            kind,
            static_cast<float>(range.lowest),
            static_cast<float>(range.highest),
            static_cast<float>(range.defaultValue),
            kind == PortKind::toggle ? nullptr : unitTerm(row.unit),
            kind == PortKind::enumeration ? row.steps : nullptr,
            kind == PortKind::enumeration ? row.stepCount : 0,
        };
    }
    return ports;
}

}  // namespace

const EditionPorts& withEditorPorts() {
    static const EditionPorts ports = portsOf(kEditionWithEditor, "urn:mossgate-lab:kt27-g");
    return ports;
}

const EditionPorts& plainPorts() {
    static const EditionPorts ports = portsOf(kPlainEdition, "urn:mossgate-lab:kt27");
    return ports;
}

float toNormalised(const ControlPort& port, float portValue, float previous) {
    // Tested before the limits, since comparisons with a not-a-number are false and would let it
    // through. An infinity is simply limited to the range.
    if (std::isnan(portValue)) return previous;
    float x = portValue;
    if (x < port.minimum) x = port.minimum;
    if (x > port.maximum) x = port.maximum;
    const float value = ferrox::toNormalised(*port.row, static_cast<double>(x));
    return std::isnan(value) ? previous : value;
}

float toPortValue(const ControlPort& port, float normalised) {
    return static_cast<float>(toUnit(*port.row, normalised));
}

}  // namespace ferrox::lv2
