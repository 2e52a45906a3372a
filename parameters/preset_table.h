// The factory presets: starting points a musician picks by name. Each sets every parameter of the
// edition with editor, in the parameter's own terms (dB, Hz, the curve's step, on/off); the plain
// edition takes the values of the parameters it carries. The normalised values come from the parameter
// table's own inverse mappings, so a preset sets the very floats that typing the same values would.
// Every format's presets (the .fxp and .fxb files, the LV2 presets, ferrox-host --preset) are made
// from this table.
#pragma once

#include <array>

#include "parameters/edition.h"
#include "parameters/parameter_table.h"

namespace ferrox {

inline constexpr int kPresetNameLength = 24;  // the VST program-name bound

struct PresetValue {
    ParameterId id;
    double unit;  // in the row's unit; a stepped or toggle row's step value
};

struct Preset {
    const char* name;         // at most kPresetNameLength characters, unique without regard to case
    const char* description;  // one line: what it is for
    std::array<PresetValue, kParameterIdCount> values;  // in id order
};

namespace preset_terms {
// Step values of the stepped and toggle rows, as the rows' steps define them.
inline constexpr double nab = 0.0, iec = 1.0, aes = 2.0;
inline constexpr double off = 0.0, on = 1.0;
inline constexpr double meterInput = 0.0, meterOutput = 1.0;
}  // namespace preset_terms

// Output is trimmed so that a programme at -18 dBFS (a sine sweep, pink noise) peaks below full scale.
// clang-format off
inline constexpr std::array<Preset, 12> kPresetTable = [] {
    using Id = ParameterId;
    using namespace preset_terms;
    return std::array<Preset, 12>{{
        {"Factory Init", "The parameters' defaults: IEC, flat equaliser, 2 dB head bump at 65 Hz, hiss at -66 dB",
         {{{Id::input, 0}, {Id::output, 0}, {Id::eqCurve, iec}, {Id::eqRecLo, 0}, {Id::eqRecHi, 0}, {Id::eqRepLo, 0},
           {Id::eqRepHi, 0}, {Id::hbFreq, 65}, {Id::hbStrength, 0}, {Id::hissLevel, -66}, {Id::vuRef, -18},
           {Id::vuHold, off}, {Id::vuPath, meterOutput}, {Id::hbAttenuation, 2}, {Id::hissOn, on}, {Id::hbOn, on},
           {Id::anarchy, off}}}},
        {"Clean Machine", "As transparent as tape gets: low drive, no head bump, no hiss, unity level",
         {{{Id::input, -12}, {Id::output, 11}, {Id::eqCurve, iec}, {Id::eqRecLo, 0}, {Id::eqRecHi, 0}, {Id::eqRepLo, 0},
           {Id::eqRepHi, 0}, {Id::hbFreq, 65}, {Id::hbStrength, 0}, {Id::hissLevel, -96}, {Id::vuRef, -18},
           {Id::vuHold, off}, {Id::vuPath, meterOutput}, {Id::hbAttenuation, 2}, {Id::hissOn, off}, {Id::hbOn, off},
           {Id::anarchy, off}}}},
        {"Warm NAB Hot", "NAB driven hard: thick low end, rounded top, level brought back down",
         {{{Id::input, 9}, {Id::output, -9}, {Id::eqCurve, nab}, {Id::eqRecLo, 2}, {Id::eqRecHi, -2}, {Id::eqRepLo, 0},
           {Id::eqRepHi, -1}, {Id::hbFreq, 75}, {Id::hbStrength, 0.5}, {Id::hissLevel, -72}, {Id::vuRef, -18},
           {Id::vuHold, off}, {Id::vuPath, meterOutput}, {Id::hbAttenuation, 1}, {Id::hissOn, on}, {Id::hbOn, on},
           {Id::anarchy, off}}}},
        {"Bright AES", "AES with an open top: record and playback lift above 9 kHz, light drive",
         {{{Id::input, 3}, {Id::output, -5}, {Id::eqCurve, aes}, {Id::eqRecLo, 0}, {Id::eqRecHi, 3}, {Id::eqRepLo, 0},
           {Id::eqRepHi, 2}, {Id::hbFreq, 100}, {Id::hbStrength, 0}, {Id::hissLevel, -78}, {Id::vuRef, -18},
           {Id::vuHold, off}, {Id::vuPath, meterOutput}, {Id::hbAttenuation, 2}, {Id::hissOn, on}, {Id::hbOn, on},
           {Id::anarchy, off}}}},
        {"Head Bump 85 Hz", "A strong 7 dB head bump at 85 Hz for kick and bass, NAB",
         {{{Id::input, 0}, {Id::output, -6}, {Id::eqCurve, nab}, {Id::eqRecLo, 0}, {Id::eqRecHi, 0}, {Id::eqRepLo, 0},
           {Id::eqRepHi, 0}, {Id::hbFreq, 85}, {Id::hbStrength, 1}, {Id::hissLevel, -80}, {Id::vuRef, -18},
           {Id::vuHold, off}, {Id::vuPath, meterOutput}, {Id::hbAttenuation, 0}, {Id::hissOn, on}, {Id::hbOn, on},
           {Id::anarchy, off}}}},
        {"Lo-Fi Hiss", "Worn cassette: dull top, heavy drive and hiss you can hear",
         {{{Id::input, 12}, {Id::output, -12}, {Id::eqCurve, nab}, {Id::eqRecLo, 0}, {Id::eqRecHi, -6}, {Id::eqRepLo, -3},
           {Id::eqRepHi, -8}, {Id::hbFreq, 95}, {Id::hbStrength, 0.3}, {Id::hissLevel, -42}, {Id::vuRef, -18},
           {Id::vuHold, off}, {Id::vuPath, meterOutput}, {Id::hbAttenuation, 1}, {Id::hissOn, on}, {Id::hbOn, on},
           {Id::anarchy, off}}}},
        {"Mastering Glue", "Subtle bus glue: a touch of saturation, the gentle 2 dB bump, no hiss",
         {{{Id::input, 2}, {Id::output, -3}, {Id::eqCurve, iec}, {Id::eqRecLo, 0}, {Id::eqRecHi, 0.5}, {Id::eqRepLo, 0},
           {Id::eqRepHi, 0}, {Id::hbFreq, 65}, {Id::hbStrength, 0}, {Id::hissLevel, -96}, {Id::vuRef, -18},
           {Id::vuHold, off}, {Id::vuPath, meterOutput}, {Id::hbAttenuation, 2}, {Id::hissOn, off}, {Id::hbOn, on},
           {Id::anarchy, off}}}},
        {"VU -14 dBFS Mix", "For material mixed around -14 dBFS: 0 VU there, input trimmed to match",
         {{{Id::input, -4}, {Id::output, 3}, {Id::eqCurve, iec}, {Id::eqRecLo, 0}, {Id::eqRecHi, 0}, {Id::eqRepLo, 0},
           {Id::eqRepHi, 0}, {Id::hbFreq, 65}, {Id::hbStrength, 0}, {Id::hissLevel, -72}, {Id::vuRef, -14},
           {Id::vuHold, on}, {Id::vuPath, meterInput}, {Id::hbAttenuation, 2}, {Id::hissOn, on}, {Id::hbOn, on},
           {Id::anarchy, off}}}},
        {"Dark NAB", "NAB with the top rolled off on playback: vintage, soft transients",
         {{{Id::input, 4}, {Id::output, -4}, {Id::eqCurve, nab}, {Id::eqRecLo, 0}, {Id::eqRecHi, -3}, {Id::eqRepLo, 1},
           {Id::eqRepHi, -6}, {Id::hbFreq, 70}, {Id::hbStrength, 0.2}, {Id::hissLevel, -70}, {Id::vuRef, -18},
           {Id::vuHold, off}, {Id::vuPath, meterOutput}, {Id::hbAttenuation, 1}, {Id::hissOn, on}, {Id::hbOn, on},
           {Id::anarchy, off}}}},
        {"Saturated Drums", "IEC pushed into saturation for drum bus grit, level compensated",
         {{{Id::input, 15}, {Id::output, -14}, {Id::eqCurve, iec}, {Id::eqRecLo, 0}, {Id::eqRecHi, 2}, {Id::eqRepLo, 0},
           {Id::eqRepHi, -2}, {Id::hbFreq, 80}, {Id::hbStrength, 0.4}, {Id::hissLevel, -80}, {Id::vuRef, -18},
           {Id::vuHold, off}, {Id::vuPath, meterOutput}, {Id::hbAttenuation, 1}, {Id::hissOn, on}, {Id::hbOn, on},
           {Id::anarchy, off}}}},
        {"Anarchy Low Shelf", "IEC keeping its 50 Hz shelves: record low lift with a playback trim",
         {{{Id::input, 1}, {Id::output, -5}, {Id::eqCurve, iec}, {Id::eqRecLo, 4}, {Id::eqRecHi, 0}, {Id::eqRepLo, -1},
           {Id::eqRepHi, 1}, {Id::hbFreq, 90}, {Id::hbStrength, 0}, {Id::hissLevel, -84}, {Id::vuRef, -18},
           {Id::vuHold, off}, {Id::vuPath, meterOutput}, {Id::hbAttenuation, 2}, {Id::hissOn, on}, {Id::hbOn, on},
           {Id::anarchy, on}}}},
        {"Broadcast IEC", "Clean IEC for speech and broadcast: no bump, low hiss, slight presence",
         {{{Id::input, -2}, {Id::output, 1}, {Id::eqCurve, iec}, {Id::eqRecLo, 0}, {Id::eqRecHi, 1}, {Id::eqRepLo, 0},
           {Id::eqRepHi, 0.5}, {Id::hbFreq, 105}, {Id::hbStrength, 0}, {Id::hissLevel, -90}, {Id::vuRef, -20},
           {Id::vuHold, off}, {Id::vuPath, meterOutput}, {Id::hbAttenuation, 2}, {Id::hissOn, on}, {Id::hbOn, off},
           {Id::anarchy, off}}}},
    }};
}();
// clang-format on

inline constexpr bool presetValuesInIdOrder() {
    for (const Preset& preset : kPresetTable) {
        for (int i = 0; i < kParameterIdCount; ++i) {
            if (static_cast<int>(preset.values[static_cast<std::size_t>(i)].id) != i) return false;
        }
    }
    return true;
}
static_assert(presetValuesInIdOrder(), "every preset sets every parameter, in id order");

// The normalised value the preset sets for a parameter.
inline constexpr float presetValue(const Preset& preset, ParameterId id) {
    return toNormalised(id, preset.values[static_cast<std::size_t>(id)].unit);
}

// The preset's values in the edition's index order: what its state chunk holds.
inline constexpr std::array<float, kParameterIdCount> presetState(const Edition& edition,
                                                                  const Preset& preset) {
    std::array<float, kParameterIdCount> state{};
    int index = 0;
    for (const ParameterRow& row : kParameterTable) {
        if (carries(edition, row)) state[static_cast<std::size_t>(index++)] = presetValue(preset, row.id);
    }
    return state;
}

}  // namespace ferrox
