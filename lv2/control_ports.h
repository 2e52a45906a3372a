// The LV2 edition's control ports: one per parameter of an edition, in the edition's order, in the
// unit a user reads, as the parameter table describes them, with the names, comments and groups of
// port_descriptions.h. The Turtle generator, the plug-in and the UI all read these. A continuous port
// maps to the parameter's normalised value by the table's own mapping (the one the editor and every
// other adapter use); a switch's port reads as LV2 reads it (toNormalised).
#pragma once

#include <array>

#include "lv2/port_descriptions.h"
#include "parameters/edition.h"
#include "parameters/parameter_table.h"

namespace ferrox::lv2 {

enum class PortKind {
    continuous,   // a range in the unit
    enumeration,  // the row's steps as scale points (integer values)
    toggle,       // off 0, on 1 (a switch between off and on)
};

struct ControlPort {
    const ParameterRow* row;
    int parameter;  // the edition's parameter index
    const char* symbol;
    const char* name;       // the full name a user reads ("Record low shelf")
    const char* shortName;  // the host's 8-character name, as the VST editions show it ("EQ RecLo")
    const char* comment;    // one sentence: what the port does, in its unit
    PortGroup group;
    PortKind kind;
    float minimum;
    float maximum;
    float defaultValue;
    const char* unit;  // LV2 units term ("db", "hz", "coef" for a plain number) or null
    const Step* points;
    int pointCount;
};

struct EditionPorts {
    const Edition* edition;
    const char* uri;
    std::array<ControlPort, kParameterIdCount> controls;
    int controlCount;
    bool meters;  // VU and peak outputs (the edition with editor)
    const char* name() const { return edition->effectName; }
};

// The ports of every edition, in the order of kEditions.
const std::array<EditionPorts, kEditions.size()>& editionPorts();
// The ports of one of kEditions.
const EditionPorts& portsOf(const Edition& edition);
// The ports of the edition the UI (the editor) shows.
inline const EditionPorts& editorPorts() { return portsOf(kEditorEdition); }

// The normalised value (0..1) for a port value, as LV2 reads the port: a toggle is on for any value
// above zero; an enumeration takes its nearest scale point (halfway between two, the larger), and
// gives that switch position k of n as k / (n - 1); a continuous port is limited to its range, then
// takes the table's inverse mapping. A not-a-number gives `previous`.
float toNormalised(const ControlPort& port, float portValue, float previous);
// The port value that shows a normalised value: the table's mapping to the unit.
float toPortValue(const ControlPort& port, float normalised);

}  // namespace ferrox::lv2
