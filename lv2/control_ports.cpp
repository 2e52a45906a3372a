#include "lv2/control_ports.h"

#include <cmath>

namespace ferrox::lv2 {

namespace {

constexpr ScalePoint kCurves[] = {{0.0f, "NAB"}, {1.0f, "IEC"}, {2.0f, "AES"}};
constexpr ScalePoint kVuReferences[] = {
    {-12.0f, "-12 dB"}, {-14.0f, "-14 dB"}, {-18.0f, "-18 dB"}, {-20.0f, "-20 dB"}};
constexpr ScalePoint kMeterPaths[] = {{0.0f, "Input"}, {1.0f, "Output"}};
constexpr ScalePoint kAttenuations[] = {{0.0f, "0 dB"}, {1.0f, "1 dB"}, {2.0f, "2 dB"}};

constexpr ControlPort linear(std::int32_t index, const char* symbol, const char* name, float minimum,
                             float maximum, float defaultValue, const char* unit, float span, float offset) {
    return {index, symbol, name,   PortKind::linear, minimum, maximum, defaultValue,
            unit,  span,   offset, nullptr,          0,       false};
}
constexpr ControlPort steppedGain(std::int32_t index, const char* symbol, const char* name, float steps) {
    return {index, symbol, name,  PortKind::steppedGain, -steps / 2.0f, steps / 2.0f,
            0.0f,  "db",   steps, steps / 2.0f,          nullptr,       0,
            false};
}
template <int N>
constexpr ControlPort enumeration(std::int32_t index, const char* symbol, const char* name,
                                  float defaultValue, const char* unit, const ScalePoint (&points)[N]) {
    float lo = points[0].value, hi = points[0].value;
    for (const ScalePoint& p : points) {
        if (p.value < lo) lo = p.value;
        if (p.value > hi) hi = p.value;
    }
    return {index,  symbol, name, PortKind::enumeration, lo, hi, defaultValue, unit, 0.0f, 0.0f,
            points, N,      true};
}
constexpr ControlPort toggle(std::int32_t index, const char* symbol, const char* name, float defaultValue) {
    return {index,   symbol, name, PortKind::toggle, 0.0f, 1.0f, defaultValue,
            nullptr, 0.0f,   0.0f, nullptr,          0,    true};
}

// The parameters that both editions share, by index.
#define FERROX_COMMON_PORTS                                                             \
    steppedGain(0, "input", "Input", 48.0f), steppedGain(1, "output", "Output", 48.0f), \
        enumeration(2, "eq_curve", "EQ Curve", 1.0f, nullptr, kCurves),                 \
        linear(3, "eq_rec_lo", "EQ RecLo", -10.0f, 10.0f, 0.0f, "db", 20.0f, 10.0f),    \
        linear(4, "eq_rec_hi", "EQ RecHi", -14.0f, 14.0f, 0.0f, "db", 28.0f, 14.0f),    \
        linear(5, "eq_rep_lo", "EQ RepLo", -10.0f, 10.0f, 0.0f, "db", 20.0f, 10.0f),    \
        linear(6, "eq_rep_hi", "EQ RepHi", -14.0f, 14.0f, 0.0f, "db", 28.0f, 14.0f),    \
        linear(7, "hb_freq", "HB Freq", 65.0f, 105.0f, 65.0f, "hz", 40.0f, -65.0f),     \
        linear(8, "hb_strn", "HB Strn", 0.0f, 10.0f, 0.0f, nullptr, 10.0f, 0.0f),       \
        linear(9, "hiss_db", "Hiss dB", -96.0f, -36.0f, -66.0f, "db", 60.0f, 96.0f)

constexpr ControlPort kWithEditor[] = {
    FERROX_COMMON_PORTS,
    enumeration(10, "vu_ref", "VU Ref", -18.0f, "db", kVuReferences),
    toggle(11, "vu_hold", "VU Hold", 0.0f),
    enumeration(12, "vu_path", "VU Path", 1.0f, nullptr, kMeterPaths),
    enumeration(13, "hb_attn", "HB Attn", 2.0f, "db", kAttenuations),
    toggle(14, "hiss_on", "Hiss On", 1.0f),
    toggle(15, "hb_on", "HB On", 1.0f),
    toggle(16, "anarchy", "Anarchy", 0.0f),
};

constexpr ControlPort kPlain[] = {
    FERROX_COMMON_PORTS,
    enumeration(10, "hb_attn", "HB Attn", 2.0f, "db", kAttenuations),
    toggle(11, "hiss_on", "Hiss On", 1.0f),
    toggle(12, "hb_on", "HB On", 1.0f),
    toggle(13, "anarchy", "Anarchy", 0.0f),
};
#undef FERROX_COMMON_PORTS

constexpr EditionPorts kWithEditorEdition{"urn:mossgate-lab:kt27-g", "KT27-G Tape Recorder", kWithEditor,
                                          static_cast<int>(sizeof kWithEditor / sizeof kWithEditor[0]), true};
constexpr EditionPorts kPlainEdition{"urn:mossgate-lab:kt27", "KT27 Tape Recorder", kPlain,
                                     static_cast<int>(sizeof kPlain / sizeof kPlain[0]), false};

}  // namespace

const EditionPorts& withEditorPorts() { return kWithEditorEdition; }
const EditionPorts& plainPorts() { return kPlainEdition; }

float toNormalised(const ControlPort& port, float portValue, float previous) {
    if (std::isnan(portValue)) return previous;
    float x = portValue;
    if (x < port.minimum) x = port.minimum;
    if (x > port.maximum) x = port.maximum;
    switch (port.kind) {
        case PortKind::linear: {
            const float value = (x + port.offset) / port.span;
            return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
        }
        case PortKind::steppedGain: {
            // As the knob steps from its centre: steps * (1 / stepCount) + 0.5.
            const float value = x * (1.0f / port.span) + 0.5f;
            return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
        }
        case PortKind::enumeration: {
            // The nearest scale point; between two, the first.
            int nearest = 0;
            for (int i = 1; i < port.pointCount; ++i) {
                if (std::fabs(port.points[i].value - x) < std::fabs(port.points[nearest].value - x))
                    nearest = i;
            }
            return static_cast<float>(nearest) / static_cast<float>(port.pointCount - 1);
        }
        case PortKind::toggle:
            return x >= 0.5f ? 1.0f : 0.0f;
    }
    return previous;
}

float toPortValue(const ControlPort& port, float normalised) {
    switch (port.kind) {
        case PortKind::linear:
            return normalised * port.span - port.offset;
        case PortKind::steppedGain: {
            // A value on the knob's grid shows its whole number of steps; any other the processor's dB.
            const float steps = std::round((normalised - 0.5f) * port.span);
            if (steps * (1.0f / port.span) + 0.5f == normalised) return steps;
            return normalised * port.span - port.offset;
        }
        case PortKind::enumeration: {
            // The position the switch shows for the value.
            const float last = static_cast<float>(port.pointCount - 1);
            int position = static_cast<int>(std::floor(last * normalised + 0.5f));
            if (position < 0) position = 0;
            if (position > port.pointCount - 1) position = port.pointCount - 1;
            return port.points[position].value;
        }
        case PortKind::toggle:
            return normalised > 0.5f ? 1.0f : 0.0f;
    }
    return 0.0f;
}

}  // namespace ferrox::lv2
