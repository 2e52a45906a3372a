#include "lv2/control_ports.h"

#include <cmath>

#include "lv2/lv2_identity.h"

namespace ferrox::lv2 {

namespace {

// A switch between off and on is a toggle; one between two named states ("VU Path": input, output)
// is a choice of the two, an enumeration.
PortKind kindOf(const ParameterRow& row) {
    switch (row.kind) {
        case ParameterKind::toggle:
            return row.steps == parameter_steps::kOffOn ? PortKind::toggle : PortKind::enumeration;
        case ParameterKind::stepped:
            return PortKind::enumeration;
        case ParameterKind::continuous:
            break;
    }
    return PortKind::continuous;
}

// The scale point nearest the value (limited to the port's range); halfway between two, the one with
// the larger value.
int nearestPoint(const ControlPort& port, float value) {
    const float x = value < port.minimum ? port.minimum : (value > port.maximum ? port.maximum : value);
    int nearest = 0;
    for (int k = 1; k < port.pointCount; ++k) {
        const float distance = std::fabs(x - port.points[k].unitValue);
        const float best = std::fabs(x - port.points[nearest].unitValue);
        if (distance < best ||
            (distance == best && port.points[k].unitValue > port.points[nearest].unitValue))
            nearest = k;
    }
    return nearest;
}

// A continuous value without a unit of its own ("HB Strn") is a coefficient; switches have none but
// their scale points' ("VU Ref" in dB).
const char* unitTerm(const ParameterRow& row, PortKind kind) {
    if (kind == PortKind::toggle) return nullptr;
    if (kind == PortKind::continuous && row.unit == Unit::none) return kCoefficientTerm;
    return unitWords(row.unit).term;
}

EditionPorts makePorts(const Edition& edition, const char* uri) {
    EditionPorts ports{&edition, uri, {}, parameterCount(edition), edition.hasEditor};
    for (int i = 0; i < ports.controlCount; ++i) {
        const ParameterRow& row = *parameterAt(edition, i);
        const UnitRange range = unitRange(row);
        const PortKind kind = kindOf(row);
        ports.controls[static_cast<std::size_t>(i)] = {
            &row,
            i,
            row.symbol,
            portDescription(row.id).name,
            row.name,
            portDescription(row.id).comment,
            portDescription(row.id).group,
            kind,
            static_cast<float>(range.lowest),
            static_cast<float>(range.highest),
            static_cast<float>(range.defaultValue),
            unitTerm(row, kind),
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
    switch (port.kind) {
        case PortKind::toggle:  // LV2 reads a toggled port as on for any value above zero
            return stepPosition(*port.row, portValue > 0.0f ? 1 : 0);
        case PortKind::enumeration:  // a switch's position, as a click on it stores it
            return stepPosition(*port.row, nearestPoint(port, portValue));
        case PortKind::continuous:
            break;
    }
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
