// The bit pattern of a double and back, shared by our erf, our exp/sin/cos/tan/sinh and the tools that
// check them bit for bit. memcpy, so no aliasing rule is bent; compilers turn it into a register move.
#pragma once

#include <cstdint>
#include <cstring>

namespace ferrox::double_bits {

constexpr std::uint64_t kSignBit = 0x8000000000000000ull;

inline std::uint64_t bitsOf(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

inline double fromBits(std::uint64_t b) {
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

}  // namespace ferrox::double_bits
