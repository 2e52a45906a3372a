// The LV2 edition's control ports: each parameter of an edition in the unit a user reads, and the
// exact mapping between that unit and the parameter's normalised value as the editor's controls make
// it. The Turtle generator, the plug-in and the UI all read these descriptions.
#pragma once

#include <cstdint>

namespace ferrox::lv2 {

enum class PortKind {
    linear,       // user = value * span - offset, each step rounded to single precision
    steppedGain,  // the stepped gain knobs: `span` steps of 1 dB from 0.5, value = dB * (1 / span) + 0.5
    enumeration,  // scale point i of n is the switch position i: value = i / (n - 1)
    toggle,       // 0 or 1: value 0 or 1
};

struct ScalePoint {
    float value;
    const char* label;
};

struct ControlPort {
    std::int32_t parameter;  // the edition's parameter index
    const char* symbol;
    const char* name;
    PortKind kind;
    float minimum;
    float maximum;
    float defaultValue;
    const char* unit;  // LV2 units term ("db", "hz") or null
    float span;        // linear and steppedGain
    float offset;      // linear and steppedGain
    const ScalePoint* points;
    int pointCount;
    bool integer;  // lv2:integer (enumerations)
};

struct EditionPorts {
    const char* uri;
    const char* name;
    const ControlPort* controls;
    int controlCount;
    bool meters;  // VU and peak outputs (the edition with editor)
};

const EditionPorts& withEditorPorts();
const EditionPorts& plainPorts();

// The normalised value (0..1) for a port value; the port value is limited to the port's range first.
// A not-a-number gives `previous`.
float toNormalised(const ControlPort& port, float portValue, float previous);
// The port value that shows a normalised value: the unit mapping, or the switch position's scale point.
float toPortValue(const ControlPort& port, float normalised);

}  // namespace ferrox::lv2
