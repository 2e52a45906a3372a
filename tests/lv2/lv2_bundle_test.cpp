// The built bundle as lilv (Debian's liblilv) reads it: both plug-ins and the UI, every port with its
// index, direction, symbol, name, range, default, unit, properties and scale points as the control
// port descriptions say, and the descriptions against the VST edition's parameter tables (the same
// names in the same order, and each VST default showing as the port's default).
#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>
#include <lv2/units/units.h>

#include <cctype>
#include <set>
#include <string>

#include "lv2/control_ports.h"
#include "lv2/lv2_identity.h"
#include "tests/lv2/lilv_host.h"
#include "tests/stress/effect_host.h"

namespace {

using namespace ferrox::lv2;
using lv2test::World;

// Ties one edition's LV2 port description to the VST edition it is compared with. Both members are
// references, so the objects behind them must outlive every test that takes the case as its
// parameter.
struct EditionCase {
    const EditionPorts& ports;
    const stress::Edition& vst;
};

// The two halves of a row must mean the same edition, or the comparison of parameters would set
// one edition against the other. The order matters too: the suite's name generator at the end
// calls index 0 KT27G and the other KT27.
const EditionCase kEditions[] = {{portsOf(ferrox::kEditionWithEditor), stress::kEditions[0]},
                                 {portsOf(ferrox::kPlainEdition), stress::kEditions[1]}};

class Bundle : public ::testing::TestWithParam<EditionCase> {};

// A null node becomes an empty string, so a value absent from the bundle shows up as a failed
// comparison instead of undefined behaviour in std::string's constructor. The text is copied,
// which lets callers free the node and still use the result; freeing stays with the caller.
std::string text(const LilvNode* node) { return node != nullptr ? lilv_node_as_string(node) : ""; }

bool isA(const LilvPlugin* plugin, const LilvPort* port, const char* uri) {
    return lilv_port_is_a(plugin, port, World::instance().uri(uri));
}
bool has(const LilvPlugin* plugin, const LilvPort* port, const char* uri) {
    return lilv_port_has_property(plugin, port, World::instance().uri(uri));
}

TEST_P(Bundle, PluginNameBinaryAndPortLayout) {
    const EditionPorts& edition = GetParam().ports;
    const LilvPlugin* plugin = World::instance().plugin(edition.uri);
    ASSERT_NE(plugin, nullptr) << edition.uri;
    ASSERT_TRUE(lilv_plugin_verify(plugin));
    // lilv hands over the name and author nodes to the caller, so each is freed after its text is
    // compared.
    LilvNode* name = lilv_plugin_get_name(plugin);
    EXPECT_EQ(text(name), edition.name());
    lilv_node_free(name);
    LilvNode* author = lilv_plugin_get_author_name(plugin);
    EXPECT_EQ(text(author), ferrox::kVendorName);
    lilv_node_free(author);
    // The library URI belongs to the plug-in and is not freed, unlike the name and author above.
    // Only the end of the path is checked, since the directory the bundle lies in depends on the
    // build.
    const std::string binary = text(lilv_plugin_get_library_uri(plugin));
    EXPECT_NE(binary.find("/ferrox-kt27.lv2/ferrox-kt27.so"), std::string::npos) << binary;

    // The enabled port comes after all others, so the earlier indices are those of every earlier build.
    const std::uint32_t enabled =
        4 + static_cast<std::uint32_t>(edition.controlCount) + (edition.meters ? 2 : 0);
    // With 20 controls and meters, for example, the enabled port is 4 + 20 + 2 = 26 and the
    // plug-in has 27 ports; without meters they are 24 and 25. The count is asserted fatally
    // because the loop below asks for each of these indices.
    const std::uint32_t expected = enabled + 1;
    ASSERT_EQ(lilv_plugin_get_num_ports(plugin), expected);
    // Every index once (lilv drops a port whose index repeats, so the count above and this together
    // show that none does), audio ports first.
    std::set<std::string> symbols;
    for (std::uint32_t i = 0; i < expected; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
        ASSERT_NE(port, nullptr) << i;
        symbols.insert(text(lilv_port_get_symbol(plugin, port)));
        // Indices 0 and 1 are the audio inputs, 2 and 3 the audio outputs. Everything from 4 on
        // has to be a control port, the meters and the enabled port included.
        const bool audio = i < 4;
        EXPECT_EQ(isA(plugin, port, LV2_CORE__AudioPort), audio) << i;
        EXPECT_EQ(isA(plugin, port, LV2_CORE__ControlPort), !audio) << i;
        // Inputs are the first two audio ports, the controls and the enabled port; what remains is
        // output. With 20 controls and meters that makes 0, 1, 4 to 23 and 26 inputs, and 2, 3, 24
        // and 25 outputs.
        const bool input =
            i < 2 || (i >= 4 && i < 4 + static_cast<std::uint32_t>(edition.controlCount)) || i == enabled;
        EXPECT_EQ(isA(plugin, port, LV2_CORE__InputPort), input) << i;
        EXPECT_EQ(isA(plugin, port, LV2_CORE__OutputPort), !input) << i;
    }
    // The set drops repeats, so it reaches the port count only if no two ports share a symbol.
    EXPECT_EQ(symbols.size(), expected);
    const LilvPort* bypass = lilv_plugin_get_port_by_index(plugin, enabled);
    EXPECT_EQ(text(lilv_port_get_symbol(plugin, bypass)), kEnabledSymbol);
    LilvNode* designation = lilv_port_get(plugin, bypass, World::instance().uri(LV2_CORE__designation));
    // The designation is what tells a host that this port is the plug-in's on/off control; the
    // symbol alone carries no such meaning in LV2.
    EXPECT_EQ(text(designation), LV2_CORE__enabled);
    lilv_node_free(designation);
    EXPECT_TRUE(has(plugin, bypass, LV2_CORE__toggled));
    LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
    lilv_port_get_range(plugin, bypass, &def, &min, &max);
    // The sense is the reverse of a bypass switch: 1 means the plug-in is processing, so the
    // default leaves it on.
    EXPECT_EQ(lilv_node_as_float(def), 1.0f);
    EXPECT_EQ(lilv_node_as_float(min), 0.0f);
    EXPECT_EQ(lilv_node_as_float(max), 1.0f);
    lilv_node_free(def);
    lilv_node_free(min);
    lilv_node_free(max);
}

TEST_P(Bundle, ControlPortsCarryTheTablesRangesDefaultsUnitsAndScalePoints) {
    const EditionPorts& edition = GetParam().ports;
    const LilvPlugin* plugin = World::instance().plugin(edition.uri);
    ASSERT_NE(plugin, nullptr);
    // Made once and used for every port in the loop, then freed after it.
    LilvNode* unitPredicate = lilv_new_uri(World::instance().world(), LV2_UNITS__unit);
    for (int c = 0; c < edition.controlCount; ++c) {
        const ControlPort& expected = edition.controls[static_cast<std::size_t>(c)];
        SCOPED_TRACE(expected.symbol);
        // Control c sits behind the four audio ports, so control 0 is port 4 and control 5 is port
        // 9.
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, 4 + static_cast<std::uint32_t>(c));
        ASSERT_NE(port, nullptr);
        EXPECT_EQ(text(lilv_port_get_symbol(plugin, port)), expected.symbol);
        LilvNode* name = lilv_port_get_name(plugin, port);
        EXPECT_EQ(text(name), expected.name);
        lilv_node_free(name);

        LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
        lilv_port_get_range(plugin, port, &def, &min, &max);
        // A port may lack any of the three values, in which case lilv leaves the pointer null; the
        // fatal check ends the test before they are read.
        ASSERT_TRUE(def && min && max);
        // The comparison is exact, so the decimal text in the bundle has to read back as the very
        // float in the table, without a tolerance for rounding.
        EXPECT_EQ(lilv_node_as_float(def), expected.defaultValue);
        EXPECT_EQ(lilv_node_as_float(min), expected.minimum);
        EXPECT_EQ(lilv_node_as_float(max), expected.maximum);
        lilv_node_free(def);
        lilv_node_free(min);
        lilv_node_free(max);

        LilvNodes* units = lilv_port_get_value(plugin, port, unitPredicate);
        // A null unit in the table means the port must state none at all. Otherwise there is
        // exactly one, and the table holds just the part after the units prefix: "db" would stand
        // for the full URI of units:db.
        if (expected.unit == nullptr) {
            EXPECT_EQ(lilv_nodes_size(units), 0u);
        } else {
            ASSERT_EQ(lilv_nodes_size(units), 1u);
            EXPECT_EQ(text(lilv_nodes_get_first(units)), std::string(LV2_UNITS_PREFIX) + expected.unit);
        }
        lilv_nodes_free(units);

        EXPECT_EQ(has(plugin, port, LV2_CORE__toggled), expected.kind == PortKind::toggle);
        EXPECT_EQ(has(plugin, port, LV2_CORE__enumeration), expected.kind == PortKind::enumeration);
        // Enumerations carry the integer property as well as their own; toggles and continuous
        // ports must not have it.
        EXPECT_EQ(has(plugin, port, LV2_CORE__integer), expected.kind == PortKind::enumeration);

        LilvScalePoints* points = lilv_port_get_scale_points(plugin, port);
        // A port without scale points may give a null collection, which counts as zero. Equal
        // counts, together with the search below, mean the bundle has no points beyond the
        // table's.
        ASSERT_EQ(points != nullptr ? static_cast<int>(lilv_scale_points_size(points)) : 0,
                  expected.pointCount);
        for (int p = 0; p < expected.pointCount; ++p) {
            bool found = false;
            // Points are looked up by value because lilv's collection need not follow the table's
            // order.
            LILV_FOREACH(scale_points, i, points) {
                const LilvScalePoint* point = lilv_scale_points_get(points, i);
                if (lilv_node_as_float(lilv_scale_point_get_value(point)) == expected.points[p].unitValue) {
                    found = true;
                    // The table's label, capitalised as a menu shows it ("input" as "Input").
                    std::string label = expected.points[p].label;
                    // The cast to unsigned char is needed because toupper is undefined for
                    // negative values other than EOF, which a plain char can hold.
                    label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
                    EXPECT_EQ(text(lilv_scale_point_get_label(point)), label);
                }
            }
            EXPECT_TRUE(found) << expected.points[p].label;
        }
        lilv_scale_points_free(points);
    }
    lilv_node_free(unitPredicate);
}

// Control port i is the edition's parameter i, as the VST edition's library names it, and shows its
// default in the unit.
TEST_P(Bundle, ControlPortsAreTheVstEditionsParametersInOrder) {
    const EditionCase& edition = GetParam();
    const EditionPorts& ports = edition.ports;
    // A newly made effect with nothing set on it, so the values read below are its defaults.
    stress::Effect effect(edition.vst);
    ASSERT_TRUE(effect.valid());
    // Fatal, because the loop uses one index for both the port table and the effect's parameters.
    ASSERT_EQ(ports.controlCount, effect.record()->numParams);
    for (int i = 0; i < ports.controlCount; ++i) {
        const ControlPort& port = ports.controls[static_cast<std::size_t>(i)];
        // Zeroed and larger than the short names VST 2.4 provides for, so the text stays
        // terminated.
        char name[64] = {};
        effect.dispatch(effGetParamName, i, 0, name);
        EXPECT_STREQ(port.shortName, name) << i;
        // The effect answers in its normalised range, so the value is converted to the port's unit
        // before the exact comparison.
        EXPECT_EQ(toPortValue(port, effect.get(i)), port.defaultValue) << port.symbol;
    }
}

// What hosts show beyond ranges: the licence and a release version on the plug-in; on every control
// port its full name, the VST name as lv2:shortName, a comment and its group (the groups named, each
// port of one group in it); the stereo input and output as groups with left and right designations.
TEST_P(Bundle, MetadataForHostsAndUsers) {
    const EditionPorts& edition = GetParam().ports;
    World& world = World::instance();
    const LilvPlugin* plugin = world.plugin(edition.uri);
    ASSERT_NE(plugin, nullptr);
    // Gives the first value as text, or an empty string when the plug-in states none. The copy is
    // taken before the nodes are freed, since they own the text.
    auto first = [&](const char* predicate) -> std::string {
        LilvNodes* nodes = lilv_plugin_get_value(plugin, world.uri(predicate));
        const std::string value = nodes != nullptr ? text(lilv_nodes_get_first(nodes)) : "";
        lilv_nodes_free(nodes);
        return value;
    };
    EXPECT_EQ(first("http://usefulinc.com/ns/doap#license"), kLicenseUri);
    EXPECT_EQ(first(LV2_CORE__minorVersion), std::to_string(kMinorVersion));
    EXPECT_EQ(first(LV2_CORE__microVersion), std::to_string(kMicroVersion));
    // The checks above tie the bundle to the constants; these two tie the constants to literal
    // numbers, so a change of version has to be made here as well.
    EXPECT_EQ(kMinorVersion, 262);
    EXPECT_EQ(kMicroVersion, 0);

    const std::string pg = "http://lv2plug.in/ns/ext/port-groups#";
    auto portValue = [&](const LilvPort* port, const std::string& predicate) -> std::string {
        LilvNodes* nodes = lilv_port_get_value(plugin, port, world.uri(predicate));
        const std::string value = nodes != nullptr ? text(lilv_nodes_get_first(nodes)) : "";
        lilv_nodes_free(nodes);
        return value;
    };
    // A group's symbol, and whether it is of a class, as lilv's world reads them.
    auto groupSymbol = [&](const std::string& group) -> std::string {
        // A port without a group yields an empty URI, which names nothing to look up; the empty
        // result then fails the caller's comparison.
        if (group.empty()) return "";
        LilvNode* node = lilv_new_uri(world.world(), group.c_str());
        // The null object asks for whatever symbol the group has. Unlike the URI nodes from World,
        // the answer is the caller's to free.
        LilvNode* symbol = lilv_world_get(world.world(), node, world.uri(LV2_CORE__symbol), nullptr);
        const std::string value = text(symbol);
        lilv_node_free(symbol);
        lilv_node_free(node);
        return value;
    };
    auto groupIs = [&](const std::string& group, const std::string& type) {
        LilvNode* node = lilv_new_uri(world.world(), group.c_str());
        const bool is = lilv_world_ask(world.world(), node, world.uri(LILV_NS_RDF "type"), world.uri(type));
        lilv_node_free(node);
        return is;
    };

    // One row per audio port in index order: the group's symbol, the channel designation and the
    // group's class. The last two are local names, completed with the port-groups prefix below.
    const char* audio[][3] = {{"in", "left", "InputGroup"},
                              {"in", "right", "InputGroup"},
                              {"out", "left", "OutputGroup"},
                              {"out", "right", "OutputGroup"}};
    for (std::uint32_t i = 0; i < 4; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
        const std::string group = portValue(port, pg + "group");
        EXPECT_EQ(groupSymbol(group), audio[i][0]) << i;
        EXPECT_TRUE(groupIs(group, pg + "StereoGroup") && groupIs(group, pg + audio[i][2])) << group;
        EXPECT_EQ(portValue(port, LV2_CORE__designation), pg + audio[i][1]) << i;
    }
    // The plug-in itself must also point to these groups as its main input and output, beyond each
    // port naming its own.
    EXPECT_EQ(groupSymbol(first((pg + "mainInput").c_str())), "in");
    EXPECT_EQ(groupSymbol(first((pg + "mainOutput").c_str())), "out");

    std::set<std::string> comments;
    for (int c = 0; c < edition.controlCount; ++c) {
        const ControlPort& expected = edition.controls[static_cast<std::size_t>(c)];
        SCOPED_TRACE(expected.symbol);
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, 4 + static_cast<std::uint32_t>(c));
        ASSERT_NE(port, nullptr);
        EXPECT_EQ(portValue(port, LV2_CORE_PREFIX "shortName"), expected.row->name);
        const std::string comment = portValue(port, LILV_NS_RDFS "comment");
        EXPECT_EQ(comment, expected.comment);
        // insert reports false for a text already in the set, so a comment copied from one control
        // to another is caught even if the table agrees with it.
        EXPECT_TRUE(comments.insert(comment).second) << "the same comment twice";
        const std::string group = portValue(port, pg + "group");
        // An ungrouped control must have no group statement at all, rather than one pointing to
        // some default group.
        if (expected.group == PortGroup::none) {
            EXPECT_EQ(group, "");
        } else {
            EXPECT_EQ(groupSymbol(group), groupName(expected.group).symbol);
            EXPECT_TRUE(groupIs(group, pg + "Group"));
        }
    }
    // The groups as a user finds the ports in them.
    const std::pair<const char*, PortGroup> members[] = {
        {"eq_rec_lo", PortGroup::recordEq}, {"eq_rep_hi", PortGroup::reproduceEq},
        {"hb_attn", PortGroup::headBump},   {"hb_on", PortGroup::headBump},
        {"hiss_on", PortGroup::hiss},       {"hiss_level", PortGroup::hiss},
        {"input_gain", PortGroup::none},
    };
    // Literal symbols and groups, checked against the table itself: the loop above only shows that
    // bundle and table agree, which would still hold if a control were put in the wrong group in
    // both.
    for (const auto& [symbol, group] : members) {
        for (int c = 0; c < edition.controlCount; ++c) {
            if (std::string(edition.controls[static_cast<std::size_t>(c)].symbol) == symbol) {
                EXPECT_EQ(edition.controls[static_cast<std::size_t>(c)].group, group) << symbol;
            }
        }
    }
    // "HB Strn" is a plain number: units:coef.
    for (int c = 0; c < edition.controlCount; ++c) {
        if (std::string(edition.controls[static_cast<std::size_t>(c)].symbol) != "hb_strength") continue;
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, 4 + static_cast<std::uint32_t>(c));
        EXPECT_EQ(portValue(port, LV2_UNITS__unit), LV2_UNITS__coef);
    }
    if (edition.meters) {
        // The meters lie between the controls and the enabled port, which the upper bound leaves
        // out as the last index. With 20 controls and 27 ports the loop visits 24 and 25.
        for (std::uint32_t i = 4 + static_cast<std::uint32_t>(edition.controlCount);
             i < lilv_plugin_get_num_ports(plugin) - 1; ++i) {
            const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
            EXPECT_EQ(groupSymbol(portValue(port, pg + "group")), "meter") << i;
            EXPECT_EQ(portValue(port, LV2_UNITS__unit), LV2_UNITS__coef) << i;
            EXPECT_NE(portValue(port, LILV_NS_RDFS "comment"), "") << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, Bundle, ::testing::ValuesIn(kEditions),
                         [](const ::testing::TestParamInfo<EditionCase>& param) {
                             // The index follows the order of kEditions. googletest requires these
                             // names to be unique and made of letters, digits or underscores.
                             return param.index == 0 ? std::string("KT27G") : std::string("KT27");
                         });

TEST(BundleUi, TheEditionWithEditorHasTheX11UiInABinaryOfItsOwn) {
    const LilvPlugin* plugin = World::instance().plugin(portsOf(ferrox::kEditionWithEditor).uri);
    ASSERT_NE(plugin, nullptr);
    LilvUIs* uis = lilv_plugin_get_uis(plugin);
    ASSERT_EQ(lilv_uis_size(uis), 1u);
    // The UI belongs to the collection, so everything read from it comes before the collection is
    // freed. The size check above makes sure there is a first element.
    const LilvUI* ui = lilv_uis_get(uis, lilv_uis_begin(uis));
    EXPECT_EQ(text(lilv_ui_get_uri(ui)), kUiUri);
    EXPECT_TRUE(lilv_ui_is_a(ui, World::instance().uri(LV2_UI__X11UI)));
    const std::string binary = text(lilv_ui_get_binary_uri(ui));
    EXPECT_NE(binary.find("/ferrox-kt27.lv2/ferrox-kt27-ui.so"), std::string::npos) << binary;
    lilv_uis_free(uis);

    const LilvPlugin* plain = World::instance().plugin(portsOf(ferrox::kPlainEdition).uri);
    ASSERT_NE(plain, nullptr);
    LilvUIs* none = lilv_plugin_get_uis(plain);
    // Both editions live in the same bundle, so this shows that the UI is attached to the one
    // plug-in and not to the other.
    EXPECT_EQ(lilv_uis_size(none), 0u);
    lilv_uis_free(none);
}

}  // namespace
