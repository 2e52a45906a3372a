// Screenshots pass between the hosts and the runner as binary PPM files (P6, 8-bit RGB), which need no
// library on either side.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace wineeditor {

// pixels: 0x00RRGGBB, rows top first, width x height of them.
inline bool writePpm(const std::string& path, const std::vector<std::uint32_t>& pixels, int width,
                     int height) {
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    std::vector<unsigned char> bytes;
    bytes.reserve(pixels.size() * 3u);
    for (const std::uint32_t p : pixels) {
        bytes.push_back(static_cast<unsigned char>(p >> 16));
        bytes.push_back(static_cast<unsigned char>(p >> 8));
        bytes.push_back(static_cast<unsigned char>(p));
    }
    bool ok = std::fprintf(file, "P6\n%d %d\n255\n", width, height) > 0 &&
              std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

}  // namespace wineeditor
