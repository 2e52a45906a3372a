// A preset as the edition's state chunk: its values in index order as little-endian IEEE single
// floats, the bytes the effect's own save gives for the same values.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "parameters/preset_table.h"

namespace ferrox {

inline std::vector<unsigned char> presetChunk(const Edition& edition, const Preset& preset) {
    const auto state = presetState(edition, preset);
    std::vector<unsigned char> chunk;
    for (int i = 0; i < parameterCount(edition); ++i) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &state[static_cast<std::size_t>(i)], sizeof bits);
        for (int b = 0; b < 4; ++b) chunk.push_back(static_cast<unsigned char>(bits >> (8 * b)));
    }
    return chunk;
}

// The factory preset of that name, compared without regard to case; null when there is none.
inline const Preset* findPreset(const char* name) {
    for (const Preset& preset : kPresetTable) {
        const char* a = preset.name;
        const char* b = name;
        while (*a != '\0' && *b != '\0') {
            const char x = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a - 'A' + 'a') : *a;
            const char y = *b >= 'A' && *b <= 'Z' ? static_cast<char>(*b - 'A' + 'a') : *b;
            if (x != y) break;
            ++a;
            ++b;
        }
        if (*a == '\0' && *b == '\0') return &preset;
    }
    return nullptr;
}

}  // namespace ferrox
