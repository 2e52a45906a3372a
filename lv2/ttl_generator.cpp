// Writes the bundle's Turtle from the control-port descriptions and the preset table: manifest.ttl,
// one description and one file of factory presets per edition, and the UI's description. Run by the build;
// nothing of it is written by hand.
//   ferrox-lv2-ttl OUTPUT_DIR PLUGIN_BINARY UI_BINARY
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "lv2/control_ports.h"
#include "lv2/lv2_identity.h"
#include "parameters/preset_table.h"

namespace {

using namespace ferrox::lv2;

// Turtle resolves a prefixed name only after its @prefix line, so each generated file begins with
// this text. A vocabulary newly used below needs a line here, or its full URI in angle brackets as
// uiDescription does for the options and URID terms.
const char* const kPrefixes =
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix pg: <http://lv2plug.in/ns/ext/port-groups#> .\n"
    "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n\n";

// A Turtle decimal that reads back as the same float.
std::string number(float value) {
    // Room for the longest finite result: the first form stays under ten million, and nine
    // significant digits with sign and exponent, as in -1.17549435e-38, take 15 characters.
    char text[32];
    // Whole values keep one decimal, so 3 becomes 3.0 and is read as a decimal, not an integer.
    // The rest get nine significant digits, enough for a float to survive the round trip: 0.1f
    // becomes 0.100000001.
    if (std::floor(value) == value && std::fabs(value) < 1.0e7f) {
        std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
    } else {
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    }
    return text;
}

// Escapes the two characters that would end or distort a Turtle string. Line breaks pass through
// unescaped and the short string form does not allow them, so the text must be a single line; it
// must not be null either.
std::string quoted(const char* text) {
    std::string out = "\"";
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '"' || *p == '\\') out += '\\';
        out += *p;
    }
    return out + "\"";
}

// A scale point's label as a menu shows it: "input" as "Input" ("NAB" and "-12 dB" stay).
std::string pointLabel(const char* label) {
    std::string text = label;
    // The plain range test changes ASCII letters only and does not depend on the locale, so every
    // build machine writes the same label.
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

// Group resources are named after the plug-in: "<urn:mossgate-lab:kt27-g#record_eq>".
std::string groupUri(const EditionPorts& edition, const char* symbol) {
    // The angle brackets are included, so callers add none. Ports and the group definitions both
    // take the URI from here, which keeps each pg:group reference equal to the subject that
    // groups() writes.
    return std::string("<") + edition.uri + "#" + symbol + ">";
}

void audioPort(std::ostream& out, const EditionPorts& edition, unsigned index) {
    // Decodes the index in the order of the AudioPort enum: 0 is in_l, 1 in_r, 2 out_l, 3 out_r.
    // TapePlugin::connect stores buffers by the same numbers, so the two must change together.
    const bool input = index < 2, left = index % 2 == 0;
    out << "    [\n        a lv2:" << (input ? "InputPort" : "OutputPort") << " , lv2:AudioPort ;\n"
        << "        lv2:index " << index << " ;\n        lv2:symbol "
        << quoted((std::string(input ? "in_" : "out_") + (left ? "l" : "r")).c_str()) << " ;\n"
        << "        lv2:name " << quoted((std::string(input ? "In " : "Out ") + (left ? "L" : "R")).c_str())
        << " ;\n        pg:group " << groupUri(edition, input ? "in" : "out") << " ;\n"
        << "        lv2:designation pg:" << (left ? "left" : "right") << "\n    ]";
}

void controlPort(std::ostream& out, const EditionPorts& edition, unsigned index, const ControlPort& port) {
    out << "    [\n        a lv2:InputPort , lv2:ControlPort ;\n"
        << "        lv2:index " << index << " ;\n        lv2:symbol " << quoted(port.symbol) << " ;\n"
        << "        lv2:name " << quoted(port.name) << " ;\n"
        << "        lv2:shortName " << quoted(port.shortName) << " ;\n"
        << "        rdfs:comment " << quoted(port.comment) << " ;\n"
        << "        lv2:default " << number(port.defaultValue) << " ;\n"
        << "        lv2:minimum " << number(port.minimum) << " ;\n"
        << "        lv2:maximum " << number(port.maximum);
    // The maximum above was written without a separator. Each optional property therefore brings
    // its own leading semicolon, and the block closes correctly whichever of them are present.
    if (port.group != PortGroup::none)
        out << " ;\n        pg:group " << groupUri(edition, groupName(port.group).symbol);
    if (port.unit != nullptr) out << " ;\n        units:unit units:" << port.unit;
    switch (port.kind) {
        case PortKind::continuous:
            break;
        case PortKind::toggle:
            out << " ;\n        lv2:portProperty lv2:toggled";
            break;
        case PortKind::enumeration:
            // lv2:enumeration limits the port to the listed points; without it a host may treat
            // them as mere marks on a continuous range. The points form one comma-separated object
            // list after a single lv2:scalePoint.
            out << " ;\n        lv2:portProperty lv2:integer , lv2:enumeration ;\n        lv2:scalePoint ";
            for (int i = 0; i < port.pointCount; ++i) {
                out << (i > 0 ? " , " : "") << "[ rdfs:label "
                    << quoted(pointLabel(port.points[i].label).c_str()) << " ; rdf:value "
                    << number(port.points[i].unitValue) << " ]";
            }
            break;
    }
    out << "\n    ]";
}

// No lv2:default is written, because the plug-in sets this value and the host only reads it.
void meterPort(std::ostream& out, const EditionPorts& edition, unsigned index, const char* symbol,
               const char* name, const char* comment) {
    out << "    [\n        a lv2:OutputPort , lv2:ControlPort ;\n"
        << "        lv2:index " << index << " ;\n        lv2:symbol " << quoted(symbol) << " ;\n"
        << "        lv2:name " << quoted(name) << " ;\n"
        << "        rdfs:comment " << quoted(comment) << " ;\n"
        << "        pg:group " << groupUri(edition, groupName(PortGroup::meter).symbol) << " ;\n"
        << "        units:unit units:" << kCoefficientTerm << " ;\n"
        << "        lv2:minimum 0.0 ;\n        lv2:maximum " << number(kMeterPortMaximum) << "\n    ]";
}

// lv2:enabled: hosts switch the plug-in off through it (a crossfade to the input) instead of cutting
// it out.
void enabledPort(std::ostream& out, unsigned index) {
    // The default of 1 agrees with enabledState_ starting as true, so the effect is on whether or
    // not a host connects this port.
    out << "    [\n        a lv2:InputPort , lv2:ControlPort ;\n"
        << "        lv2:index " << index << " ;\n        lv2:symbol " << quoted(kEnabledSymbol) << " ;\n"
        << "        lv2:name \"Enabled\" ;\n"
        << "        rdfs:comment \"Switched off, the output fades to the input within 15 ms; on again, "
           "back.\" ;\n"
        << "        lv2:designation lv2:enabled ;\n"
        << "        lv2:default 1 ;\n        lv2:minimum 0 ;\n        lv2:maximum 1 ;\n"
        << "        lv2:portProperty lv2:toggled\n    ]";
}

// The groups the edition's ports sit in: the stereo input and output, then each control group that
// has a port.
void groups(std::ostream& out, const EditionPorts& edition) {
    out << "\n"
        << groupUri(edition, "in") << "\n    a pg:InputGroup , pg:StereoGroup ;\n"
        << "    lv2:symbol \"in\" ;\n    lv2:name \"Input\" .\n";
    // pg:source marks the output group as the processed form of the input group, which lets a host
    // pair the two.
    out << "\n"
        << groupUri(edition, "out") << "\n    a pg:OutputGroup , pg:StereoGroup ;\n"
        << "    lv2:symbol \"out\" ;\n    lv2:name \"Output\" ;\n"
        << "    pg:source " << groupUri(edition, "in") << " .\n";
    // The loop walks the enumerators by number, so a new group is described only if it lies
    // between recordEq and meter.
    for (int g = static_cast<int>(PortGroup::recordEq); g <= static_cast<int>(PortGroup::meter); ++g) {
        const auto group = static_cast<PortGroup>(g);
        // Meter ports are not among edition.controls, so the scan below cannot find them and
        // edition.meters has to vouch for their group.
        bool used = group == PortGroup::meter && edition.meters;
        for (int i = 0; i < edition.controlCount; ++i)
            used = used || edition.controls[static_cast<std::size_t>(i)].group == group;
        // A group that no port refers to is left out of the file.
        if (!used) continue;
        out << "\n"
            << groupUri(edition, groupName(group).symbol) << "\n    a pg:Group ;\n"
            << "    lv2:symbol " << quoted(groupName(group).symbol) << " ;\n"
            << "    lv2:name " << quoted(groupName(group).name) << " .\n";
    }
}

// One statement about the plug-in stays open from its type to its last port. groups() starts
// statements with subjects of their own, so it can run only after the closing full stop.
std::string pluginDescription(const EditionPorts& edition) {
    std::ostringstream out;
    out << kPrefixes << "<" << edition.uri << ">\n"
        << "    a lv2:Plugin , lv2:SimulatorPlugin , doap:Project ;\n"
        << "    doap:name " << quoted(edition.name()) << " ;\n"
        << "    doap:maintainer [ foaf:name " << quoted(ferrox::kVendorName) << " ] ;\n"
        << "    doap:license <" << kLicenseUri << "> ;\n"
        << "    lv2:minorVersion " << kMinorVersion << " ;\n"
        << "    lv2:microVersion " << kMicroVersion << " ;\n"
        << "    lv2:optionalFeature lv2:hardRTCapable ;\n"
        // The state interface only tells the plug-in that a whole state (a preset) arrives; the
        // control ports hold every value.
        << "    lv2:extensionData state:interface ;\n"
        << "    pg:mainInput " << groupUri(edition, "in") << " ;\n"
        << "    pg:mainOutput " << groupUri(edition, "out") << " ;\n";
    // Just the edition with meter ports names the UI, which asks for notifications from exactly
    // those ports.
    if (edition.meters) out << "    ui:ui <" << kUiUri << "> ;\n";
    out << "    lv2:port\n";
    for (unsigned index = 0; index < 4; ++index) {
        if (index > 0) out << " ,\n";
        audioPort(out, edition, index);
    }
    // Port indices are a contract with TapePlugin, whose vuPort, peakPort and enabledPort compute
    // the same layout. With 10 controls and meters this counts 4 to 13, then 14, 15 and 16.
    // Descriptions must be written in that order, since index++ numbers them as they come.
    unsigned index = 4;
    for (int i = 0; i < edition.controlCount; ++i) {
        out << " ,\n";
        controlPort(out, edition, index++, edition.controls[static_cast<std::size_t>(i)]);
    }
    if (edition.meters) {
        out << " ,\n";
        meterPort(out, edition, index++, kVuLevelSymbol, "VU level", kVuLevelComment);
        out << " ,\n";
        meterPort(out, edition, index++, kPeakLevelSymbol, "Peak level", kPeakLevelComment);
    }
    // The audio ports always precede this one, so the comma is right even for an edition without
    // controls or meters.
    out << " ,\n";
    enabledPort(out, index++);
    out << " .\n";
    groups(out, edition);
    return out.str();
}

// Each factory preset: every control port by symbol, at the port value that maps to the preset's
// normalised value.
std::string presetDescriptions(const EditionPorts& edition) {
    std::ostringstream out;
    out << kPrefixes;
    for (const ferrox::Preset& preset : ferrox::kPresetTable) {
        // The URI must equal the one manifest() writes for this preset, because a host follows the
        // manifest's rdfs:seeAlso here and looks for the same subject.
        out << "<" << presetUri(edition.uri, preset.name) << ">\n"
            << "    a pset:Preset ;\n    lv2:appliesTo <" << edition.uri << "> ;\n"
            << "    rdfs:label " << quoted(preset.name) << " ;\n"
            << "    rdfs:comment " << quoted(preset.description) << " ;\n    lv2:port";
        // Only the edition's controls are listed, so loading a preset leaves lv2:enabled as it
        // was.
        for (int i = 0; i < edition.controlCount; ++i) {
            const ControlPort& port = edition.controls[static_cast<std::size_t>(i)];
            // The table holds normalised values while ports carry user units. readControls
            // converts in the opposite direction when the host sets the port, so the two
            // conversions have to stay inverse to each other.
            out << (i > 0 ? " ," : "") << "\n        [ lv2:symbol " << quoted(port.symbol) << " ; pset:value "
                << number(toPortValue(port, ferrox::presetValue(preset, port.row->id))) << " ]";
        }
        out << " .\n\n";
    }
    return out.str();
}

std::string uiDescription() {
    const EditionPorts& edition = editorPorts();
    std::ostringstream out;
    // ui:parent is required because instantiate gives up without a parent window. The UI can open
    // without the URID map, options, resize or touch, so these are optional.
    out << kPrefixes << "<" << kUiUri << ">\n"
        << "    a ui:X11UI ;\n"
        << "    lv2:requiredFeature ui:parent , ui:idleInterface ;\n"
        << "    lv2:optionalFeature ui:resize , ui:touch , ui:noUserResize , <" LV2_URID__map
           "> , <" LV2_OPTIONS__options "> ;\n"
        << "    <" LV2_OPTIONS__supportedOption "> ui:scaleFactor ;\n"
        << "    lv2:extensionData ui:idleInterface ;\n"
        << "    ui:portNotification\n";
    // By default a host reports only control inputs to a UI. The meters are outputs, so without
    // these two entries TapeUi::portEvent would not be told their levels.
    const char* meters[] = {kVuLevelSymbol, kPeakLevelSymbol};
    for (int i = 0; i < 2; ++i) {
        out << (i > 0 ? " ,\n" : "") << "    [\n        ui:plugin <" << edition.uri << "> ;\n"
            << "        lv2:symbol " << quoted(meters[i])
            << " ;\n        ui:protocol ui:floatProtocol\n    ]";
    }
    out << " .\n";
    return out.str();
}

// Hosts read the manifest of each bundle when they scan, so it holds just enough to find things:
// type, binary and where to read on. Both binary names are written as relative references, which
// resolve against the bundle directory.
std::string manifest(const std::string& binary, const std::string& uiBinary) {
    std::ostringstream out;
    out << kPrefixes;
    for (const EditionPorts& edition : editionPorts()) {
        out << "<" << edition.uri << ">\n    a lv2:Plugin ;\n    lv2:binary <" << binary << "> ;\n"
            << "    rdfs:seeAlso <" << descriptionFile(edition.uri) << "> .\n\n";
        // Each preset is announced once per edition, under a URI built from both: two editions and
        // ten presets would give twenty entries. A preset absent here would not be discovered,
        // even with its values in the presets file.
        for (const ferrox::Preset& preset : ferrox::kPresetTable) {
            out << "<" << presetUri(edition.uri, preset.name) << ">\n    a pset:Preset ;\n"
                << "    lv2:appliesTo <" << edition.uri << "> ;\n"
                << "    rdfs:seeAlso <" << presetsFile(edition.uri) << "> .\n\n";
        }
    }
    // Written once, outside the edition loop, since there is a single UI.
    out << "<" << kUiUri << ">\n    a ui:X11UI ;\n    ui:binary <" << uiBinary << "> ;\n"
        << "    rdfs:seeAlso <" << kUiDescriptionFile << "> .\n";
    return out.str();
}

bool write(const std::string& path, const std::string& text) {
    // Binary mode keeps line ends the same on every platform, and truncation replaces what an
    // earlier build left.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    // Closing before the test matters: the text may still sit in the buffer, and a full disk can
    // show up only when it is flushed. A failed open also leaves the stream in a failed state, so
    // the one check below covers opening, writing and closing.
    file.close();
    if (!file) {
        std::fprintf(stderr, "ferrox-lv2-ttl: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // The exit code tells the build what went wrong: 2 for a wrong call, 1 for a file that could
    // not be written, 0 when all were.
    if (argc != 4) {
        std::fprintf(stderr, "usage: ferrox-lv2-ttl OUTPUT_DIR PLUGIN_BINARY UI_BINARY\n");
        return 2;
    }
    // The directory must already exist, as opening a file does not create one.
    const std::string dir = argv[1];
    bool ok = write(dir + "/manifest.ttl", manifest(argv[2], argv[3]));
    for (const EditionPorts& edition : editionPorts()) {
        // After the first failure the && skips the later writes and does not even build their
        // text; files already written stay in place. The names come from the same functions and
        // constant that manifest() uses for its references.
        ok = ok && write(dir + "/" + descriptionFile(edition.uri), pluginDescription(edition));
        ok = ok && write(dir + "/" + presetsFile(edition.uri), presetDescriptions(edition));
    }
    ok = ok && write(dir + "/" + kUiDescriptionFile, uiDescription());
    return ok ? 0 : 1;
}
