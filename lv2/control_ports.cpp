#include "lv2/control_ports.h"

#include <cmath>

#include "lv2/lv2_identity.h"

namespace ferrox::lv2 {

namespace {

EditionPorts makePorts(const Edition& edition, const char* uri) {
    EditionPorts ports{&edition, uri, {}, parameterCount(edition), edition.hasEditor};
    for (int i = 0; i < ports.controlCount; ++i) {
        const ParameterRow& row = *parameterAt(edition, i);
        const UnitRange range = unitRange(row);
        const PortKind kind = row.kind == ParameterKind::toggle    ? PortKind::toggle
                              : row.kind == ParameterKind::stepped ? PortKind::enumeration
                                                                   : PortKind::continuous;
        ports.controls[static_cast<std::size_t>(i)] = {
            &row,
            i,
            row.symbol,
            row.name,
            kind,
            static_cast<float>(range.lowest),
            static_cast<float>(range.highest),
            static_cast<float>(range.defaultValue),
            kind == PortKind::toggle ? nullptr : unitWords(row.unit).term,
            kind == PortKind::enumeration ? row.steps : nullptr,
            kind == PortKind::enumeration ? row.stepCount : 0,
        };
    }
    return ports;
}

}  // namespace

const std::array<EditionPorts, kEditions.size()>& editionPorts() {
    static const std::array<EditionPorts, kEditions.size()> ports = [] {
        std::array<EditionPorts, kEditions.size()> all{};
        for (std::size_t i = 0; i < all.size(); ++i)
            all[i] = makePorts(*kEditionUris[i].edition, kEditionUris[i].uri);
        return all;
    }();
    return ports;
}

const EditionPorts& portsOf(const Edition& edition) {
    for (const EditionPorts& ports : editionPorts()) {
        if (ports.edition == &edition) return ports;
    }
    return editionPorts()[0];  // not reached for an edition of kEditions
}

float toNormalised(const ControlPort& port, float portValue, float previous) {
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
