// PNG decoding with stb_image, kept to one translation unit.
#pragma once

#include <cstddef>

namespace VSTGUI::detail {

struct DecodedImage {
    unsigned char* pixels = nullptr;  // width x height x components bytes, rows top first
    int width = 0;
    int height = 0;
    int components = 0;  // 3 or 4
};

// Decodes PNG bytes keeping their own component count; one- and two-component images are widened to
// three and four. False for anything that is not a decodable PNG.
bool decodePng(const unsigned char* data, std::size_t size, DecodedImage& out);
void freeDecoded(DecodedImage& image);
// Width and height from a PNG's header alone, without decoding its pixels.
bool pngSize(const unsigned char* data, std::size_t size, int& width, int& height);

}  // namespace VSTGUI::detail
