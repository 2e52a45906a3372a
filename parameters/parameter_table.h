// Every parameter of the tape machine, written down once: its host name and unit label, a symbol for
// formats and command lines, its default, how it maps to its own unit, how it shows, the filter group
// it drives and the editions that carry it. The rows are in the order of the edition that carries all
// of them; an edition's indices are the positions of the rows it carries (edition.h). A new row goes
// at the end: saved state holds the values by position.
//
// Format-free and dependency-free: the processor, the editor, every format adapter and the generators
// of format descriptions include it.
#pragma once

#include <array>
#include <cstdint>

#include "parameters/unit_mapping.h"

namespace ferrox {

enum class ParameterId : std::uint8_t {
    input,
    output,
    eqCurve,
    eqRecLo,
    eqRecHi,
    eqRepLo,
    eqRepHi,
    hbFreq,
    hbStrength,
    hissLevel,
    vuRef,
    vuHold,
    vuPath,
    hbAttenuation,
    hissOn,
    hbOn,
    anarchy,
};

// How a host or a format should present the parameter.
enum class ParameterKind : std::uint8_t {
    continuous,  // any value 0..1
    stepped,     // an enumeration: the steps' positions k / (steps - 1) and labels
    toggle,      // off at 0, on at 1
};

// What a change of the parameter drives.
enum class ParameterGroup : std::uint8_t {
    gain,       // read by the processor once per block
    equaliser,  // redesigns the record and reproduce shelves
    headBump,   // redesigns the head bump's high-pass and peak
    hiss,       // read by the processor once per block
    meter,      // the editor's meter; the path is read once per block
};

enum class Unit : std::uint8_t { none, decibel, hertz };

// How a unit is written: its symbol as users read and type it, and the lower-case term by which unit
// vocabularies name it (LV2's units:db). Both null for Unit::none.
struct UnitWords {
    const char* symbol;
    const char* term;
};
inline constexpr UnitWords unitWords(Unit unit) {
    switch (unit) {
        case Unit::decibel:
            return {"dB", "db"};
        case Unit::hertz:
            return {"Hz", "hz"};
        case Unit::none:
            break;
    }
    return {nullptr, nullptr};
}

// Which editions carry the row (an edition says which kind it is, edition.h).
enum class Carriers : std::uint8_t { everyEdition, editionsWithEditor, editionsWithoutEditor };

struct ParameterRow {
    ParameterId id;
    const char* name;    // the host's name, at most 8 characters
    const char* label;   // the host's unit label, at most 8 characters
    const char* symbol;  // lower-case C identifier: format port symbols, command lines
    float defaultValue;  // normalised
    ParameterKind kind;
    UnitMapping mapping;
    Unit unit;
    const Step* steps;    // stepped and toggle rows; null otherwise
    int stepCount;        // 0 for continuous rows
    int displayDecimals;  // digits after the point when a continuous value is shown in its unit
    ParameterGroup group;
    Carriers carriers;
};

namespace parameter_steps {
// "EQ Curve": the float nearest 1/3 and the float just below 2/3, so that for single-precision values
// the tests split the range exactly as 1/3 and 2/3 would in double precision.
inline constexpr float kIecFrom = 0.333333343f;
inline constexpr float kAesAbove = 0.666666627f;
inline constexpr StepBoundary kCurveBoundaries[] = {{kIecFrom, Passes::notBelow}, {kAesAbove, Passes::above}};
inline constexpr Step kCurve[] = {{"NAB", 0.0f}, {"IEC", 1.0f}, {"AES", 2.0f}};

inline constexpr StepBoundary kVuRefBoundaries[] = {
    {0.25f, Passes::notBelow}, {0.5f, Passes::notBelow}, {0.75f, Passes::notBelow}};
inline constexpr Step kVuRef[] = {
    {"-12 dB", -12.0f}, {"-14 dB", -14.0f}, {"-18 dB", -18.0f}, {"-20 dB", -20.0f}};

inline constexpr Step kHbAttenuation[] = {{"0 dB", 0.0f}, {"1 dB", 1.0f}, {"2 dB", 2.0f}};

inline constexpr StepBoundary kOnAboveHalf[] = {{0.5f, Passes::above}};
inline constexpr StepBoundary kOnFromHalf[] = {{0.5f, Passes::atOrAbove}};
inline constexpr Step kOffOn[] = {{"off", 0.0f}, {"on", 1.0f}};
inline constexpr Step kInputOutput[] = {{"input", 0.0f}, {"output", 1.0f}};
}  // namespace parameter_steps

namespace table_rows {
inline constexpr UnitMapping singleLinear(float span, float offset) {
    return {MappingForm::singleLinear, span, offset};
}
inline constexpr UnitMapping doubleLinear(float span, float offset) {
    return {MappingForm::doubleLinear, span, offset};
}
inline constexpr UnitMapping stepsBy(const StepBoundary* boundaries) {
    return {MappingForm::steps, 0.0f, 0.0f, boundaries};
}

inline constexpr ParameterRow continuous(ParameterId id, const char* name, const char* label,
                                         const char* symbol, float defaultValue, UnitMapping mapping,
                                         Unit unit, int decimals, ParameterGroup group) {
    return {id,   name,    label, symbol,   defaultValue, ParameterKind::continuous, mapping,
            unit, nullptr, 0,     decimals, group,        Carriers::everyEdition};
}

template <int N>
constexpr ParameterRow stepped(ParameterId id, const char* name, const char* label, const char* symbol,
                               float defaultValue, UnitMapping mapping, Unit unit, const Step (&steps)[N],
                               ParameterGroup group) {
    return {id,   name,  label, symbol, defaultValue, ParameterKind::stepped, mapping,
            unit, steps, N,     0,      group,        Carriers::everyEdition};
}

template <int N>
constexpr ParameterRow toggle(ParameterId id, const char* name, const char* label, const char* symbol,
                              float defaultValue, const StepBoundary* onWhen, const Step (&states)[N],
                              ParameterGroup group) {
    static_assert(N == 2, "a toggle has two states");
    return {id,         name,   label, symbol, defaultValue, ParameterKind::toggle, stepsBy(onWhen),
            Unit::none, states, N,     0,      group,        Carriers::everyEdition};
}

inline constexpr ParameterRow withEditorOnly(ParameterRow row) {
    row.carriers = Carriers::editionsWithEditor;
    return row;
}
inline constexpr ParameterRow withoutEditorOnly(ParameterRow row) {
    row.carriers = Carriers::editionsWithoutEditor;
    return row;
}
}  // namespace table_rows

// clang-format off
inline constexpr auto kParameterTable = [] {
    using namespace table_rows;
    using Id = ParameterId;
    using G = ParameterGroup;
    namespace s = parameter_steps;
    return std::array{
        continuous(Id::input,     "Input",    "dB",  "input_gain",  0.5f, singleLinear(48.0f, 24.0f), Unit::decibel, 2, G::gain),
        continuous(Id::output,    "Output",   "dB",  "output_gain", 0.5f, singleLinear(48.0f, 24.0f), Unit::decibel, 2, G::gain),
        stepped(   Id::eqCurve,   "EQ Curve", "Typ", "eq_curve",    0.5f, stepsBy(s::kCurveBoundaries), Unit::none, s::kCurve, G::equaliser),
        continuous(Id::eqRecLo,   "EQ RecLo", "dB",  "eq_rec_lo",   0.5f, singleLinear(20.0f, 10.0f), Unit::decibel, 2, G::equaliser),
        continuous(Id::eqRecHi,   "EQ RecHi", "dB",  "eq_rec_hi",   0.5f, singleLinear(28.0f, 14.0f), Unit::decibel, 2, G::equaliser),
        continuous(Id::eqRepLo,   "EQ RepLo", "dB",  "eq_rep_lo",   0.5f, singleLinear(20.0f, 10.0f), Unit::decibel, 2, G::equaliser),
        continuous(Id::eqRepHi,   "EQ RepHi", "dB",  "eq_rep_hi",   0.5f, singleLinear(28.0f, 14.0f), Unit::decibel, 2, G::equaliser),
        // The bump's centre; its high-pass corner follows at value * 10 + 10 Hz.
        continuous(Id::hbFreq,    "HB Freq",  "Hz",  "hb_freq",     0.0f, doubleLinear(40.0f, 65.0f), Unit::hertz, 1, G::headBump),
        // Scales the bump's gain together with the frequency: its unit is the value itself.
        continuous(Id::hbStrength,"HB Strn",  "dB",  "hb_strength", 0.0f, doubleLinear(1.0f, 0.0f), Unit::none, 3, G::headBump),
        continuous(Id::hissLevel, "Hiss dB",  "dB",  "hiss_level",  0.5f, singleLinear(60.0f, 96.0f), Unit::decibel, 1, G::hiss),
        withEditorOnly(stepped(Id::vuRef, "VU Ref", "dB", "vu_ref", 0.625f, stepsBy(s::kVuRefBoundaries), Unit::decibel, s::kVuRef, G::meter)),
        withEditorOnly(toggle( Id::vuHold, "VU Hold", "n/y", "vu_hold", 0.0f, s::kOnAboveHalf, s::kOffOn, G::meter)),
        withEditorOnly(toggle( Id::vuPath, "VU Path", "I/O", "vu_path", 1.0f, s::kOnAboveHalf, s::kInputOutput, G::meter)),
        // 2 dB per unit, continuous for a host; the panel's switch and formats offer its three steps.
        stepped(   Id::hbAttenuation, "HB Attn", "dB", "hb_attn",   1.0f, singleLinear(2.0f, 0.0f), Unit::decibel, s::kHbAttenuation, G::headBump),
        toggle(    Id::hissOn,    "Hiss On",  "n/y", "hiss_on",     1.0f, s::kOnAboveHalf, s::kOffOn, G::hiss),
        toggle(    Id::hbOn,      "HB On",    "n/y", "hb_on",       1.0f, s::kOnAboveHalf, s::kOffOn, G::headBump),
        // With the IEC and AES curves the low shelves act only while this is on.
        toggle(    Id::anarchy,   "Anarchy",  "n/y", "anarchy",     0.0f, s::kOnFromHalf, s::kOffOn, G::equaliser),
    };
}();
// clang-format on

// One id per row: the ids are the rows' positions (checked below).
inline constexpr int kParameterIdCount = static_cast<int>(kParameterTable.size());

inline constexpr bool rowsInIdOrder() {
    for (int i = 0; i < kParameterIdCount; ++i) {
        if (static_cast<int>(kParameterTable[i].id) != i) return false;
    }
    return true;
}
static_assert(rowsInIdOrder(), "each row sits at the position of its id");

inline constexpr const ParameterRow& parameterRow(ParameterId id) {
    return kParameterTable[static_cast<int>(id)];
}

// The step a stepped or toggle row's value selects (0 for a continuous row). A linear row with steps
// (the attenuation) picks the nearest position, as its switch shows it.
inline constexpr int stepOf(const ParameterRow& row, float value) {
    if (row.stepCount == 0) return 0;
    if (row.mapping.form == MappingForm::steps)
        return stepIndex(row.mapping.boundaries, row.stepCount - 1, value);
    const float scaled = static_cast<float>(row.stepCount - 1) * clampUnit(value) + 0.5f;
    return scaled >= 0.0f ? static_cast<int>(scaled) : 0;  // NaN: the first step
}

// The normalised value of step k of a stepped or toggle row: k / (steps - 1), as a switch sets it.
inline constexpr float stepPosition(const ParameterRow& row, int step) {
    return static_cast<float>(step) / static_cast<float>(row.stepCount - 1);
}

// A toggle row's state, by the comparison the processor and the editor use.
inline constexpr bool isOn(const ParameterRow& row, float value) { return stepOf(row, value) == 1; }
inline constexpr bool isOn(ParameterId id, float value) { return isOn(parameterRow(id), value); }

// The value in the row's unit: the processor's own arithmetic for the linear forms, the step's value for
// stepped rows (an enumeration's value is its step: 0, 1, 2 for "EQ Curve").
inline constexpr double toUnit(const ParameterRow& row, float value) {
    switch (row.mapping.form) {
        case MappingForm::singleLinear:
            return singleLinearUnit(value, row.mapping.span, row.mapping.offset);
        case MappingForm::doubleLinear:
            return doubleLinearUnit(value, row.mapping.span, row.mapping.offset);
        case MappingForm::steps:
            return static_cast<double>(row.steps[stepOf(row, value)].unitValue);
    }
    return 0.0;
}
inline constexpr double toUnit(ParameterId id, float value) { return toUnit(parameterRow(id), value); }

// The normalised value (0..1) for a value in the row's unit: the inverse of the linear forms, the
// position of the nearest step for stepped rows. A not-a-number stays one, so callers can refuse it.
inline constexpr float toNormalised(const ParameterRow& row, double unit) {
    switch (row.mapping.form) {
        case MappingForm::singleLinear:
            return singleLinearNormalised(static_cast<float>(unit), row.mapping.span, row.mapping.offset);
        case MappingForm::doubleLinear:
            return doubleLinearNormalised(unit, row.mapping.span, row.mapping.offset);
        case MappingForm::steps: {
            if (!(unit == unit)) return static_cast<float>(unit);
            int nearest = 0;
            for (int k = 1; k < row.stepCount; ++k) {
                const double distance = unit - static_cast<double>(row.steps[k].unitValue);
                const double best = unit - static_cast<double>(row.steps[nearest].unitValue);
                if ((distance < 0 ? -distance : distance) < (best < 0 ? -best : best)) nearest = k;
            }
            return stepPosition(row, nearest);
        }
    }
    return 0.0f;
}
inline constexpr float toNormalised(ParameterId id, double unit) {
    return toNormalised(parameterRow(id), unit);
}

struct UnitRange {
    double lowest;
    double highest;
    double defaultValue;
};

// The range of the row's unit values and its default in the unit (for formats that speak units).
inline constexpr UnitRange unitRange(const ParameterRow& row) {
    const double atZero = toUnit(row, 0.0f);
    const double atOne = toUnit(row, 1.0f);
    return {atZero < atOne ? atZero : atOne, atZero < atOne ? atOne : atZero, toUnit(row, row.defaultValue)};
}

}  // namespace ferrox
