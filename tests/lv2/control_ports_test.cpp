// The unit mappings of the control ports against the editor's controls: the values the switches and
// the stepped gain knobs make, the gain fields' reading of a typed dB value, and the host's odd values.
#include "lv2/control_ports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "dsp/decibels.h"
#include "editor/ferrox_tapedeck_gui.h"

namespace {

using namespace ferrox::lv2;

const ControlPort& port(const EditionPorts& edition, const char* symbol) {
    for (int i = 0; i < edition.controlCount; ++i) {
        if (std::strcmp(edition.controls[i].symbol, symbol) == 0) return edition.controls[i];
    }
    ADD_FAILURE() << symbol;
    return edition.controls[0];
}

// Every switch position of the editor is a scale point, both ways: position i of n makes i / (n - 1).
TEST(ControlPorts, SwitchPositionsAreScalePoints) {
    for (const char* symbol : {"eq_curve", "vu_ref", "vu_path", "hb_attn"}) {
        const ControlPort& p = port(withEditorPorts(), symbol);
        SCOPED_TRACE(symbol);
        for (int i = 0; i < p.pointCount; ++i) {
            const float switchValue = static_cast<float>(i) / static_cast<float>(p.pointCount - 1);
            EXPECT_EQ(toNormalised(p, p.points[i].value, -1.0f), switchValue);
            EXPECT_EQ(toPortValue(p, switchValue), p.points[i].value);
        }
    }
    // The VST default of "VU Ref", 0.625, shows the switch's position 2: -18 dB.
    EXPECT_EQ(toPortValue(port(withEditorPorts(), "vu_ref"), 0.625f), -18.0f);
    for (const char* symbol : {"vu_hold", "hiss_on", "hb_on", "anarchy"}) {
        const ControlPort& p = port(withEditorPorts(), symbol);
        EXPECT_EQ(toNormalised(p, 0.0f, -1.0f), 0.0f);
        EXPECT_EQ(toNormalised(p, 1.0f, -1.0f), 1.0f);
        EXPECT_EQ(toPortValue(p, 1.0f), 1.0f);
    }
}

// The stepped gain knobs move in steps of 1/48 from 0.5, one per dB: a whole dB port value makes the
// knob's own value, bit for bit, and the knob's value shows as that whole dB. A typed gain of a
// whole dB gives the processor that gain too.
TEST(ControlPorts, GainKnobGridIsExact) {
    for (const char* symbol : {"input", "output"}) {
        const ControlPort& p = port(withEditorPorts(), symbol);
        EXPECT_EQ(p.kind, PortKind::steppedGain);
        EXPECT_EQ(p.span, 48.0f);
        for (int db = -24; db <= 24; ++db) {
            const float knob = static_cast<float>(db) * (1.f / 48.f) + 0.5f;
            EXPECT_EQ(toNormalised(p, static_cast<float>(db), -1.0f), knob) << symbol << " " << db;
            EXPECT_EQ(toPortValue(p, knob), static_cast<float>(db)) << db;
            char typed[16];
            std::snprintf(typed, sizeof typed, "%d", db);
            const float field = ferrox::FerroxTapedeckGUI::parseGainText(typed);
            EXPECT_EQ(ferrox::mapToDb(field, 48.0f, 24.0f), db) << db;
            EXPECT_NEAR(ferrox::mapToDb(toNormalised(p, toPortValue(p, field), -1.0f), 48.0f, 24.0f), db,
                        1e-5);
        }
        EXPECT_EQ(toNormalised(p, -24.0f, -1.0f), 0.0f);
        EXPECT_EQ(toNormalised(p, 24.0f, -1.0f), 1.0f);
    }
    for (const char* symbol : {"eq_rec_lo", "eq_rec_hi", "eq_rep_lo", "eq_rep_hi", "hiss_db"}) {
        const ControlPort& p = port(withEditorPorts(), symbol);
        for (float db = p.minimum; db <= p.maximum; db += 1.0f) {
            EXPECT_EQ(ferrox::mapToDb(toNormalised(p, db, -1.0f), p.span, p.offset), db)
                << symbol << " " << db;
        }
    }
}

// Off the grid a port value and back lands within the rounding of the mapping.
TEST(ControlPorts, RoundTripsWithinTheMappingsRounding) {
    for (int i = 0; i < withEditorPorts().controlCount; ++i) {
        const ControlPort& p = withEditorPorts().controls[i];
        if (p.kind != PortKind::linear && p.kind != PortKind::steppedGain) continue;
        for (int k = 0; k <= 1000; ++k) {
            const float value = static_cast<float>(k) / 1000.0f;
            const float back = toNormalised(p, toPortValue(p, value), -1.0f);
            EXPECT_NEAR(back, value, 2e-7f) << p.symbol << " " << value;
        }
    }
}

// What a host may send: values beyond the range are limited, a not-a-number keeps the previous
// value, an enumeration between two points takes the nearer.
TEST(ControlPorts, OddHostValues) {
    const ControlPort& input = port(withEditorPorts(), "input");
    EXPECT_EQ(toNormalised(input, 100.0f, 0.3f), 1.0f);
    EXPECT_EQ(toNormalised(input, -std::numeric_limits<float>::infinity(), 0.3f), 0.0f);
    EXPECT_EQ(toNormalised(input, std::numeric_limits<float>::quiet_NaN(), 0.3f), 0.3f);
    const ControlPort& ref = port(withEditorPorts(), "vu_ref");
    EXPECT_EQ(toNormalised(ref, -15.5f, 0.0f), 1.0f / 3.0f);
    EXPECT_EQ(toNormalised(ref, -17.0f, 0.0f), 2.0f / 3.0f);
    EXPECT_EQ(toNormalised(ref, 5.0f, 0.0f), 0.0f);
    const ControlPort& curve = port(withEditorPorts(), "eq_curve");
    EXPECT_EQ(toNormalised(curve, 1.4f, 0.0f), 0.5f);
    EXPECT_EQ(toNormalised(curve, 1.6f, 0.0f), 1.0f);
    const ControlPort& hiss = port(withEditorPorts(), "hiss_on");
    EXPECT_EQ(toNormalised(hiss, 0.3f, 1.0f), 0.0f);
    EXPECT_EQ(toNormalised(hiss, 0.7f, 0.0f), 1.0f);
}

}  // namespace
