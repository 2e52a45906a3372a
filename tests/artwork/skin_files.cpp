/*
 * Decodes the skin's images into four bytes per pixel and picks numbers out of geometry.json by
 * text search, without a JSON parser. Both sources sit under FERROX_SKIN_DIR, with scaled art in a
 * subfolder of its own. Failure shows as an empty result: no pixels for an unreadable image, no
 * numbers for a missing file or key, so callers check before reading on.
 */
#include "tests/artwork/skin_files.h"

#include <stb/stb_image.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace ferrox::artwork {

Rgba SkinImage::at(int x, int y) const {
    // Rows are stored top to bottom without padding: in an image 80 wide, (3, 2) starts at byte (2
    // * 80 + 3) * 4 = 652. Both coordinates must lie inside the image.
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

SkinImage loadSkinImage(int id, const std::string& scaleFolder) {
    SkinImage image;
    const std::string folder = scaleFolder.empty() ? "" : "/" + scaleFolder;
    const std::string path = std::string(FERROX_SKIN_DIR) + folder + "/" + std::to_string(id) + ".png";
    // The final 4 forces RGBA output, while components still receives the file's own channel
    // count.
    unsigned char* data = stbi_load(path.c_str(), &image.width, &image.height, &image.components, 4);
    if (data == nullptr) return image;
    image.pixels.assign(
        data, data + static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
    stbi_image_free(data);
    return image;
}

std::string readGeometryText() {
    std::ifstream in(std::string(FERROX_SKIN_DIR) + "/geometry.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<double> geometryNumbers(const std::string& text, const std::string& key) {
    std::vector<double> numbers;
    const std::size_t at = text.find("\"" + key + "\"");
    if (at == std::string::npos) return numbers;
    std::size_t pos = text.find(':', at);
    if (pos == std::string::npos) return numbers;
    ++pos;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\n')) ++pos;
    const bool array = pos < text.size() && text[pos] == '[';
    if (array) ++pos;
    const char* cursor = text.c_str() + pos;
    for (;;) {
        char* end = nullptr;
        const double v = std::strtod(cursor, &end);
        if (end == cursor) break;
        numbers.push_back(v);
        cursor = end;
        while (*cursor == ' ' || *cursor == '\n') ++cursor;
        // A single number ends here; an array goes on past each comma until strtod finds no
        // number, as at the closing bracket.
        if (!array || *cursor != ',') break;
        ++cursor;
    }
    return numbers;
}

double luminance(const Rgba& p) { return 0.299 * p.r + 0.587 * p.g + 0.114 * p.b; }

}  // namespace ferrox::artwork
