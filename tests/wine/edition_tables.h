// What a host must see of each edition: identity and the parameter table with the display of each
// default.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace ferrox::probe {

struct ExpectedParameter {
    const char* name;
    const char* label;
    float defaultValue;
    const char* defaultDisplay;
};

struct ExpectedEdition {
    const char* key;  // "G" for the edition with editor, "plain" for the other
    const char* effectName;
    bool withEditor;
    std::vector<ExpectedParameter> parameters;
};

constexpr std::int32_t kExpectedUniqueId = 0x4B543237;  // 'KT27'
constexpr const char* kExpectedVendor = "Mossgate Lab";
constexpr std::int32_t kExpectedVendorVersion = 1310;
// effFlagsCanReplacing | effFlagsProgramChunks | effFlagsCanDoubleReplacing; the edition with editor
// adds effFlagsHasEditor once its editor exists.
constexpr std::int32_t kExpectedBaseFlags = 0x1030;
constexpr int kExpectedEditorWidth = 520;
constexpr int kExpectedEditorHeight = 440;

inline const std::vector<ExpectedEdition>& expectedEditions() {
    static const std::vector<ExpectedParameter> withEditor = {
        {"Input", "dB", 0.5f, "0.500000"},     {"Output", "dB", 0.5f, "0.500000"},
        {"EQ Curve", "Typ", 0.5f, "0.500000"}, {"EQ RecLo", "dB", 0.5f, "0.500000"},
        {"EQ RecHi", "dB", 0.5f, "0.500000"},  {"EQ RepLo", "dB", 0.5f, "0.500000"},
        {"EQ RepHi", "dB", 0.5f, "0.500000"},  {"HB Freq", "Hz", 0.0f, "0.000000"},
        {"HB Strn", "dB", 0.0f, "0.000000"},   {"Hiss dB", "dB", 0.5f, "0.500000"},
        {"VU Ref", "dB", 0.625f, "0.625000"},  {"VU Hold", "n/y", 0.0f, "0.000000"},
        {"VU Path", "I/O", 1.0f, "1.000000"},  {"HB Attn", "dB", 1.0f, "1.000000"},
        {"Hiss On", "n/y", 1.0f, "1.000000"},  {"HB On", "n/y", 1.0f, "1.000000"},
        {"Anarchy", "n/y", 0.0f, "0.000000"},
    };
    static const std::vector<ExpectedEdition> editions = [] {
        std::vector<ExpectedParameter> plain;
        for (const ExpectedParameter& p : withEditor) {
            const std::string_view name = p.name;
            if (name.substr(0, 3) != "VU ") plain.push_back(p);
        }
        return std::vector<ExpectedEdition>{
            {"G", "KT27-G Tape Recorder", true, withEditor},
            {"plain", "KT27 Tape Recorder", false, plain},
        };
    }();
    return editions;
}

}  // namespace ferrox::probe
