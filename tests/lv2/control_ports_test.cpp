// The control ports' unit mappings as the LV2 edition uses them: switch positions as scale points,
// whole dB on the gain ports as the processor's gain, and the round trip a UI makes (control value to
// port value and back in the plug-in) giving the processor the very value the control holds.
#include "lv2/control_ports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "editor/ferrox_tapedeck_gui.h"

namespace {

using namespace ferrox::lv2;

const ControlPort& port(const EditionPorts& edition, const char* symbol) {
    for (int i = 0; i < edition.controlCount; ++i) {
        if (std::strcmp(edition.controls[static_cast<std::size_t>(i)].symbol, symbol) == 0)
            return edition.controls[static_cast<std::size_t>(i)];
    }
    ADD_FAILURE() << symbol;
    return edition.controls[0];
}

// What the processor takes from a normalised value: the unit value, as the table computes it.
double processorUnit(const ControlPort& p, float value) { return ferrox::toUnit(*p.row, value); }

// Every switch position of the editor is a scale point, both ways: position i of n makes i / (n - 1).
TEST(ControlPorts, SwitchPositionsAreScalePoints) {
    for (const char* symbol : {"eq_curve", "vu_ref", "hb_attn", "vu_path"}) {
        const ControlPort& p = port(portsOf(ferrox::kEditionWithEditor), symbol);
        SCOPED_TRACE(symbol);
        ASSERT_EQ(p.kind, PortKind::enumeration);
        for (int i = 0; i < p.pointCount; ++i) {
            const float switchValue = static_cast<float>(i) / static_cast<float>(p.pointCount - 1);
            EXPECT_EQ(toNormalised(p, p.points[i].unitValue, -1.0f), switchValue);
            EXPECT_EQ(toPortValue(p, switchValue), p.points[i].unitValue);
        }
    }
    // The VST default of "VU Ref", 0.625, shows the switch's position 2: -18 dB.
    EXPECT_EQ(toPortValue(port(portsOf(ferrox::kEditionWithEditor), "vu_ref"), 0.625f), -18.0f);
    for (const char* symbol : {"vu_hold", "hiss_on", "hb_on", "anarchy"}) {
        const ControlPort& p = port(portsOf(ferrox::kEditionWithEditor), symbol);
        ASSERT_EQ(p.kind, PortKind::toggle) << symbol;
        EXPECT_EQ(toNormalised(p, 0.0f, -1.0f), 0.0f);
        EXPECT_EQ(toNormalised(p, 1.0f, -1.0f), 1.0f);
        EXPECT_EQ(toPortValue(p, 0.0f), 0.0f);
        EXPECT_EQ(toPortValue(p, 1.0f), 1.0f);
    }
}

// A whole dB on a gain port is what typing it into the editor's gain field stores, and the processor
// applies exactly that gain.
TEST(ControlPorts, WholeDecibelsAreExact) {
    for (const char* symbol : {"input_gain", "output_gain"}) {
        const ControlPort& p = port(portsOf(ferrox::kEditionWithEditor), symbol);
        for (int db = -24; db <= 24; ++db) {
            char typed[16];
            std::snprintf(typed, sizeof typed, "%d", db);
            const float value = toNormalised(p, static_cast<float>(db), -1.0f);
            EXPECT_EQ(value, ferrox::FerroxTapedeckGUI::parseGainText(typed)) << db;
            EXPECT_EQ(processorUnit(p, value), db) << symbol << " " << db;
        }
    }
    for (const char* symbol : {"eq_rec_lo", "eq_rec_hi", "eq_rep_lo", "eq_rep_hi", "hiss_level"}) {
        const ControlPort& p = port(portsOf(ferrox::kEditionWithEditor), symbol);
        for (float db = p.minimum; db <= p.maximum; db += 1.0f)
            EXPECT_EQ(processorUnit(p, toNormalised(p, db, -1.0f)), db) << symbol << " " << db;
    }
}

// A UI writes the unit value of its control's value; the plug-in maps it back. For the ports whose
// unit is computed in single precision (gains, shelves, hiss) the processor then works with exactly
// what the control's value gives it; the head-bump frequency, computed in double precision, comes
// back within the resolution of a float port value (every 61st float of 0..1: a few million values
// over the whole exponent range).
TEST(ControlPorts, ControlToPortAndBackKeepsWhatTheProcessorUses) {
    for (int i = 0; i < portsOf(ferrox::kEditionWithEditor).controlCount; ++i) {
        const ControlPort& p = portsOf(ferrox::kEditionWithEditor).controls[static_cast<std::size_t>(i)];
        if (p.kind != PortKind::continuous) continue;
        const bool single = p.row->mapping.form == ferrox::MappingForm::singleLinear;
        long differ = 0;
        for (std::uint32_t bits = 0; bits <= 0x3f800000u; bits += 61) {
            float value;
            std::memcpy(&value, &bits, sizeof value);
            const float portValue = toPortValue(p, value);
            const double back = processorUnit(p, toNormalised(p, portValue, -1.0f));
            const double exact = processorUnit(p, value);
            const double resolution = std::nextafter(std::fabs(portValue), HUGE_VALF) - std::fabs(portValue);
            differ += single ? back != exact : std::fabs(back - exact) > resolution;
        }
        EXPECT_EQ(differ, 0) << p.symbol;
    }
}

// What a host may send, as LV2 reads it: a toggle is on for any value above zero; an enumeration takes
// the nearest scale point, the larger one halfway between two, and beyond its range the end point;
// a continuous port is limited to its range; a not-a-number keeps the previous value (here 0.3).
TEST(ControlPorts, HostValuesAsLv2ReadsThem) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const struct {
        const char* symbol;
        float portValue;
        float normalised;
    } cases[] = {
        {"input_gain", 100.0f, 1.0f},
        {"input_gain", -kInf, 0.0f},
        {"input_gain", std::numeric_limits<float>::quiet_NaN(), 0.3f},
        // Toggles: every value above zero is on, the smallest float too.
        {"anarchy", 0.3f, 1.0f},
        {"anarchy", 0.51f, 1.0f},
        {"anarchy", std::numeric_limits<float>::denorm_min(), 1.0f},
        {"anarchy", 0.0f, 0.0f},
        {"anarchy", -0.0f, 0.0f},
        {"anarchy", -1.0f, 0.0f},
        {"hiss_on", 0.5f, 1.0f},
        {"hb_on", 0.01f, 1.0f},
        {"vu_hold", kInf, 1.0f},
        {"vu_hold", -kInf, 0.0f},
        {"hiss_on", std::numeric_limits<float>::quiet_NaN(), 0.3f},
        // "EQ Curve" NAB 0, IEC 1, AES 2.
        {"eq_curve", 0.49f, 0.0f},
        {"eq_curve", 0.5f, 0.5f},
        {"eq_curve", 1.4f, 0.5f},
        {"eq_curve", 1.5f, 1.0f},
        {"eq_curve", 7.0f, 1.0f},
        {"eq_curve", -kInf, 0.0f},
        // "VU Ref" -12, -14, -18, -20 dB: halfway goes to the larger.
        {"vu_ref", -13.0f, 0.0f},
        {"vu_ref", -13.01f, 1.0f / 3.0f},
        {"vu_ref", -16.0f, 1.0f / 3.0f},
        {"vu_ref", -17.0f, 2.0f / 3.0f},
        {"vu_ref", -19.0f, 2.0f / 3.0f},
        {"vu_ref", -19.5f, 1.0f},
        {"vu_ref", 5.0f, 0.0f},
        // "HB Attn" 0, 1, 2 dB: a switch position, never a value in between.
        {"hb_attn", 0.4f, 0.0f},
        {"hb_attn", 0.5f, 0.5f},
        {"hb_attn", 1.3f, 0.5f},
        {"hb_attn", 1.5f, 1.0f},
        // "VU Path" input 0, output 1.
        {"vu_path", 0.3f, 0.0f},
        {"vu_path", 0.5f, 1.0f},
    };
    for (const auto& c : cases) {
        const ControlPort& p = port(portsOf(ferrox::kEditionWithEditor), c.symbol);
        EXPECT_EQ(toNormalised(p, c.portValue, 0.3f), c.normalised) << c.symbol << " " << c.portValue;
    }
}

}  // namespace
