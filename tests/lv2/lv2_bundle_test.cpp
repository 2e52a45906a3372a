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

struct EditionCase {
    const EditionPorts& ports;
    const stress::Edition& vst;
};

const EditionCase kEditions[] = {{portsOf(ferrox::kEditionWithEditor), stress::kEditions[0]},
                                 {portsOf(ferrox::kPlainEdition), stress::kEditions[1]}};

class Bundle : public ::testing::TestWithParam<EditionCase> {};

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
    LilvNode* name = lilv_plugin_get_name(plugin);
    EXPECT_EQ(text(name), edition.name());
    lilv_node_free(name);
    LilvNode* author = lilv_plugin_get_author_name(plugin);
    EXPECT_EQ(text(author), ferrox::kVendorName);
    lilv_node_free(author);
    const std::string binary = text(lilv_plugin_get_library_uri(plugin));
    EXPECT_NE(binary.find("/ferrox-kt27.lv2/ferrox-kt27.so"), std::string::npos) << binary;

    const std::uint32_t expected =
        4 + static_cast<std::uint32_t>(edition.controlCount) + (edition.meters ? 2 : 0);
    ASSERT_EQ(lilv_plugin_get_num_ports(plugin), expected);
    // Every index once (lilv drops a port whose index repeats, so the count above and this together
    // show that none does), audio ports first.
    std::set<std::string> symbols;
    for (std::uint32_t i = 0; i < expected; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
        ASSERT_NE(port, nullptr) << i;
        symbols.insert(text(lilv_port_get_symbol(plugin, port)));
        const bool audio = i < 4;
        EXPECT_EQ(isA(plugin, port, LV2_CORE__AudioPort), audio) << i;
        EXPECT_EQ(isA(plugin, port, LV2_CORE__ControlPort), !audio) << i;
        const bool input = i < 2 || (i >= 4 && i < 4 + static_cast<std::uint32_t>(edition.controlCount));
        EXPECT_EQ(isA(plugin, port, LV2_CORE__InputPort), input) << i;
        EXPECT_EQ(isA(plugin, port, LV2_CORE__OutputPort), !input) << i;
    }
    EXPECT_EQ(symbols.size(), expected);
}

TEST_P(Bundle, ControlPortsCarryTheTablesRangesDefaultsUnitsAndScalePoints) {
    const EditionPorts& edition = GetParam().ports;
    const LilvPlugin* plugin = World::instance().plugin(edition.uri);
    ASSERT_NE(plugin, nullptr);
    LilvNode* unitPredicate = lilv_new_uri(World::instance().world(), LV2_UNITS__unit);
    for (int c = 0; c < edition.controlCount; ++c) {
        const ControlPort& expected = edition.controls[static_cast<std::size_t>(c)];
        SCOPED_TRACE(expected.symbol);
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, 4 + static_cast<std::uint32_t>(c));
        ASSERT_NE(port, nullptr);
        EXPECT_EQ(text(lilv_port_get_symbol(plugin, port)), expected.symbol);
        LilvNode* name = lilv_port_get_name(plugin, port);
        EXPECT_EQ(text(name), expected.name);
        lilv_node_free(name);

        LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
        lilv_port_get_range(plugin, port, &def, &min, &max);
        ASSERT_TRUE(def && min && max);
        EXPECT_EQ(lilv_node_as_float(def), expected.defaultValue);
        EXPECT_EQ(lilv_node_as_float(min), expected.minimum);
        EXPECT_EQ(lilv_node_as_float(max), expected.maximum);
        lilv_node_free(def);
        lilv_node_free(min);
        lilv_node_free(max);

        LilvNodes* units = lilv_port_get_value(plugin, port, unitPredicate);
        if (expected.unit == nullptr) {
            EXPECT_EQ(lilv_nodes_size(units), 0u);
        } else {
            ASSERT_EQ(lilv_nodes_size(units), 1u);
            EXPECT_EQ(text(lilv_nodes_get_first(units)), std::string(LV2_UNITS_PREFIX) + expected.unit);
        }
        lilv_nodes_free(units);

        EXPECT_EQ(has(plugin, port, LV2_CORE__toggled), expected.kind == PortKind::toggle);
        EXPECT_EQ(has(plugin, port, LV2_CORE__enumeration), expected.kind == PortKind::enumeration);
        EXPECT_EQ(has(plugin, port, LV2_CORE__integer), expected.kind == PortKind::enumeration);

        LilvScalePoints* points = lilv_port_get_scale_points(plugin, port);
        ASSERT_EQ(points != nullptr ? static_cast<int>(lilv_scale_points_size(points)) : 0,
                  expected.pointCount);
        for (int p = 0; p < expected.pointCount; ++p) {
            bool found = false;
            LILV_FOREACH(scale_points, i, points) {
                const LilvScalePoint* point = lilv_scale_points_get(points, i);
                if (lilv_node_as_float(lilv_scale_point_get_value(point)) == expected.points[p].unitValue) {
                    found = true;
                    // The table's label, capitalised as a menu shows it ("input" as "Input").
                    std::string label = expected.points[p].label;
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
    stress::Effect effect(edition.vst);
    ASSERT_TRUE(effect.valid());
    ASSERT_EQ(ports.controlCount, effect.record()->numParams);
    for (int i = 0; i < ports.controlCount; ++i) {
        const ControlPort& port = ports.controls[static_cast<std::size_t>(i)];
        char name[64] = {};
        effect.dispatch(effGetParamName, i, 0, name);
        EXPECT_STREQ(port.name, name) << i;
        EXPECT_EQ(toPortValue(port, effect.get(i)), port.defaultValue) << port.symbol;
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, Bundle, ::testing::ValuesIn(kEditions),
                         [](const ::testing::TestParamInfo<EditionCase>& param) {
                             return param.index == 0 ? std::string("KT27G") : std::string("KT27");
                         });

TEST(BundleUi, TheEditionWithEditorHasTheX11UiInABinaryOfItsOwn) {
    const LilvPlugin* plugin = World::instance().plugin(portsOf(ferrox::kEditionWithEditor).uri);
    ASSERT_NE(plugin, nullptr);
    LilvUIs* uis = lilv_plugin_get_uis(plugin);
    ASSERT_EQ(lilv_uis_size(uis), 1u);
    const LilvUI* ui = lilv_uis_get(uis, lilv_uis_begin(uis));
    EXPECT_EQ(text(lilv_ui_get_uri(ui)), kUiUri);
    EXPECT_TRUE(lilv_ui_is_a(ui, World::instance().uri(LV2_UI__X11UI)));
    const std::string binary = text(lilv_ui_get_binary_uri(ui));
    EXPECT_NE(binary.find("/ferrox-kt27.lv2/ferrox-kt27-ui.so"), std::string::npos) << binary;
    lilv_uis_free(uis);

    const LilvPlugin* plain = World::instance().plugin(portsOf(ferrox::kPlainEdition).uri);
    ASSERT_NE(plain, nullptr);
    LilvUIs* none = lilv_plugin_get_uis(plain);
    EXPECT_EQ(lilv_uis_size(none), 0u);
    lilv_uis_free(none);
}

}  // namespace
