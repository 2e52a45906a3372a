/*
 * Rebuilds the start of a float WAV in memory and writes it back only after its checks have
 * passed. It reads up to kHeaderBytes, walks the chunks after fmt until it finds data, and
 * prepares a replacement that ends exactly where the data chunk begins. On an early return the
 * file is left untouched.
 */
#include "host/float_wav_header.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace ferrox {

namespace {

constexpr std::size_t kHeaderBytes = 1024;
constexpr std::uint16_t kIeeeFloat = 3;

// Assembled byte by byte, so neither the machine's byte order nor the pointer's alignment matters.
std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void put32(unsigned char* p, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

void completeFloatWavHeader(OutputFile& file) {
    std::vector<unsigned char> head(kHeaderBytes);
    head.resize(file.readAt(0, head.data(), head.size()));
    if (head.size() < 36 || std::memcmp(head.data(), "RIFF", 4) != 0 ||
        std::memcmp(head.data() + 8, "WAVE", 4) != 0 || std::memcmp(head.data() + 12, "fmt ", 4) != 0 ||
        le32(head.data() + 16) != 16 || (head[20] | head[21] << 8) != kIeeeFloat)
        return;
    // The chunks between fmt and data: a fact chunk kept if there is one, the rest padding.
    std::size_t at = 36, fact = 0, data = 0;
    // The walk starts at 36, so 0 can stand for "not found" in both fact and data.
    while (at + 8 <= head.size() && data == 0) {
        const std::uint32_t size = le32(head.data() + at + 4);
        if (std::memcmp(head.data() + at, "data", 4) == 0)
            data = at;
        else if (std::memcmp(head.data() + at, "fact", 4) == 0 && size == 4 && fact == 0)
            fact = at;
        else if (size > kHeaderBytes)
            return;
        // Chunk bodies are padded to an even length: a size of 5 advances by 8 + 5 + 1 = 14.
        if (data == 0) at += 8 + size + (size & 1u);
    }
    if (data == 0) return;
    const std::size_t room = data - 36;
    // The room must hold 2 more fmt bytes, the 12-byte fact chunk and an 8-byte JUNK header. With
    // data at 80, room is 44, next becomes 50 and the JUNK body takes 80 - 50 - 8 = 22 bytes.
    const bool keepFact = fact != 0 && room >= 2 + 12 + 8;
    if (!keepFact && room < 2 + 8) return;

    std::vector<unsigned char> mended(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(data));
    put32(mended.data() + 16, 18);
    mended[36] = 0;  // the extension's size
    mended[37] = 0;
    std::size_t next = 38;
    if (keepFact) {
        std::memcpy(mended.data() + next, head.data() + fact, 12);
        next += 12;
    }
    std::memcpy(mended.data() + next, "JUNK", 4);
    put32(mended.data() + next + 4, static_cast<std::uint32_t>(data - next - 8));
    std::memset(mended.data() + next + 8, 0, data - next - 8);
    file.writeAt(0, mended.data(), mended.size());
}

}  // namespace ferrox
