// Floats as the tests write them by hand: from their bit patterns, and as the four bytes of a state
// chunk's value, least significant first.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace floatbytes {

inline float fromBits(std::uint32_t bits) {
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline void putLittleEndian(unsigned char* bytes, float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
}

inline float readLittleEndian(const unsigned char* bytes) {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    return fromBits(bits);
}

inline std::vector<unsigned char> littleEndian(const std::vector<float>& values) {
    std::vector<unsigned char> bytes(values.size() * 4);
    for (std::size_t i = 0; i < values.size(); ++i) putLittleEndian(&bytes[4 * i], values[i]);
    return bytes;
}

}  // namespace floatbytes
