// What an LV2 host shows of each parameter beyond the parameter table's 8-character host name: the
// full name a user reads, one plain sentence for a tooltip, and the group its port sits in. One row
// per parameter, in the table's order (checked below); the Turtle generator reads it.
#pragma once

#include <array>
#include <cstdint>

#include "parameters/parameter_table.h"

namespace ferrox::lv2 {

enum class PortGroup : std::uint8_t { none, recordEq, reproduceEq, headBump, hiss, meter };

struct GroupName {
    const char* symbol;
    const char* name;
};

// By PortGroup, from recordEq on.
inline constexpr GroupName kGroupNames[] = {
    {"record_eq", "Record EQ"}, {"reproduce_eq", "Reproduce EQ"},
    {"head_bump", "Head bump"}, {"hiss", "Hiss"},
    {"meter", "Meter"},
};
inline constexpr const GroupName& groupName(PortGroup group) {
    return kGroupNames[static_cast<int>(group) - 1];
}

struct PortDescription {
    ParameterId id;
    const char* name;     // lv2:name; the table's name is the lv2:shortName
    const char* comment;  // rdfs:comment
    PortGroup group;
};

// clang-format off
inline constexpr std::array<PortDescription, kParameterIdCount> kPortDescriptions{{
    {ParameterId::input, "Input gain", "Gain into the tape, in dB.", PortGroup::none},
    {ParameterId::output, "Output gain", "Gain after the tape, in dB.", PortGroup::none},
    {ParameterId::eqCurve, "Equalisation curve", "The standard that sets the shelves' corners: NAB, IEC or AES.", PortGroup::none},
    {ParameterId::eqRecLo, "Record low shelf", "Low shelf of the record equaliser, in dB.", PortGroup::recordEq},
    {ParameterId::eqRecHi, "Record high shelf", "High shelf of the record equaliser, in dB.", PortGroup::recordEq},
    {ParameterId::eqRepLo, "Reproduce low shelf", "Low shelf of the reproduce equaliser, in dB.", PortGroup::reproduceEq},
    {ParameterId::eqRepHi, "Reproduce high shelf", "High shelf of the reproduce equaliser, in dB.", PortGroup::reproduceEq},
    {ParameterId::hbFreq, "Head bump frequency", "Centre of the head bump, in Hz; its high-pass corner moves with it.", PortGroup::headBump},
    {ParameterId::hbStrength, "Head bump strength", "Strength of the head bump, a coefficient from 0 to 1 that scales its gain.", PortGroup::headBump},
    {ParameterId::hissLevel, "Hiss level", "Level of the tape hiss, in dB.", PortGroup::hiss},
    {ParameterId::vuRef, "VU reference", "Level in dB below full scale that the VU meter shows as 0 VU.", PortGroup::meter},
    {ParameterId::vuHold, "VU hold", "Holds the VU meter's highest reading on a second needle.", PortGroup::meter},
    {ParameterId::vuPath, "VU path", "Whether the meters read the input or the output.", PortGroup::meter},
    {ParameterId::hbAttenuation, "Head bump attenuation", "Lowers the head bump's gain by 0, 1 or 2 dB.", PortGroup::headBump},
    {ParameterId::hissOn, "Hiss on", "Adds the tape hiss.", PortGroup::hiss},
    {ParameterId::hbOn, "Head bump on", "Switches the head bump in.", PortGroup::headBump},
    {ParameterId::anarchy, "Anarchy", "Keeps the low shelves acting with the IEC and AES curves.", PortGroup::none},
}};
// clang-format on

inline constexpr bool descriptionsInIdOrder() {
    for (int i = 0; i < kParameterIdCount; ++i) {
        if (static_cast<int>(kPortDescriptions[static_cast<std::size_t>(i)].id) != i) return false;
    }
    return true;
}
static_assert(descriptionsInIdOrder(), "one description per parameter, in the table's order");

inline constexpr const PortDescription& portDescription(ParameterId id) {
    return kPortDescriptions[static_cast<std::size_t>(id)];
}

// The meter outputs of the edition with editor.
inline constexpr const char* kVuLevelComment =
    "The VU needle's level, a coefficient: the ballistics filter's output before the reference.";
inline constexpr const char* kPeakLevelComment =
    "The highest level of the last 40 to 80 ms, a coefficient (1 is full scale).";

}  // namespace ferrox::lv2
