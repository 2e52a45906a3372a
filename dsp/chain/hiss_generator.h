// Tape hiss: a 32-bit linear congruential sequence whose top 23 bits become the mantissa of a float
// in [2, 4), shifted and halved to [-0.5, 0.5). Exact in single precision.
#pragma once

#include <cstdint>
#include <cstring>

namespace ferrox {

inline constexpr std::uint32_t hissMultiplier = 196314165u;
inline constexpr std::uint32_t hissIncrement = 907633515u;

inline float drawHiss(std::uint32_t& state) {
    state = state * hissMultiplier + hissIncrement;
    const std::uint32_t bits = (state >> 9) | 0x40000000u;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return (f - 3.0f) * 0.5f;
}

}  // namespace ferrox
