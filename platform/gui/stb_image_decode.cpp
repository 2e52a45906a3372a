/*
 * Turns PNG bytes in memory into pixels, or reads only their dimensions, through stb_image. Both
 * entry points reject unusable input, then read the header; decodePng goes on to the pixels. A
 * successful decode leaves the buffer with the caller, who returns it through freeDecoded.
 */
#include "platform/gui/stb_image_decode.h"

#include <limits>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_FAILURE_STRINGS
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wduplicated-branches"
#pragma GCC diagnostic ignored "-Wpedantic"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace VSTGUI::detail {

bool decodePng(const unsigned char* data, std::size_t size, DecodedImage& out) {
    // The reset drops any earlier pointer without freeing it, so out must not still own pixels.
    out = DecodedImage{};
    // stb_image takes the length as an int, so a larger size would not survive the cast below.
    if (data == nullptr || size == 0 || size > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return false;
    const int length = static_cast<int>(size);
    int w = 0, h = 0, own = 0;
    if (!stbi_info_from_memory(data, length, &w, &h, &own)) return false;
    // Keep the image's own count of colour components; grey gains colour, grey+alpha keeps alpha.
    const int wanted = (own == 2 || own == 4) ? 4 : 3;
    // own still reports the file's count after conversion, so the buffer is measured by wanted: a
    // 10 x 10 grey image has own 1 but yields 300 bytes.
    unsigned char* pixels = stbi_load_from_memory(data, length, &w, &h, &own, wanted);
    if (pixels == nullptr || w <= 0 || h <= 0) {
        stbi_image_free(pixels);
        return false;
    }
    out.pixels = pixels;
    out.width = w;
    out.height = h;
    out.components = wanted;
    return true;
}

bool pngSize(const unsigned char* data, std::size_t size, int& width, int& height) {
    width = 0;
    height = 0;
    if (data == nullptr || size == 0 || size > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return false;
    int components = 0;
    if (!stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &components) || width <= 0 ||
        height <= 0) {
        // A failed call leaves both dimensions zero, even when the header gave one of them.
        width = 0;
        height = 0;
        return false;
    }
    return true;
}

void freeDecoded(DecodedImage& image) {
    stbi_image_free(image.pixels);
    // Clearing the pointer makes a second call harmless, since freeing null does nothing.
    image = DecodedImage{};
}

}  // namespace VSTGUI::detail
