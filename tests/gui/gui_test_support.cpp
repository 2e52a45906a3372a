/*
 * Turns control callbacks into log lines the tests can compare, and builds PNG images in memory
 * for use as embedded resources. Strip pixels go through the encoder into a byte vector, which a
 * scoped object then registers for as long as it lives. Nothing is written to disk.
 */
#include "tests/gui/gui_test_support.h"

#include <cstdio>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace guitest {

// Three fixed decimals make values comparable as text: tag 2 at 1 gives "changed 2 1.000".
std::string changed(long tag, float value) {
    char text[64];
    std::snprintf(text, sizeof(text), "changed %ld %.3f", tag, static_cast<double>(value));
    return text;
}

void RecordingListener::valueChanged(VSTGUI::CDrawContext*, VSTGUI::CControl* control) {
    lastWasDirty = control->isDirty();
    log.add(changed(control->getTag(), control->getValue()));
}

long RecordingListener::controlModifierClicked(VSTGUI::CDrawContext*, VSTGUI::CControl* control,
                                               long button) {
    log.add("modifier " + std::to_string(control->getTag()) + " " + std::to_string(button));
    return modifierAnswer;
}

namespace {
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    const auto* bytes = static_cast<const unsigned char*>(data);
    out->insert(out->end(), bytes, bytes + size);
}
}  // namespace

std::vector<unsigned char> encodePng(int width, int height, int components,
                                     const std::vector<unsigned char>& pixels) {
    std::vector<unsigned char> png;
    // Rows are packed without padding, so pixels must hold width * height * components bytes. If
    // encoding fails, the result stays empty.
    stbi_write_png_to_func(appendBytes, &png, width, height, components, pixels.data(), width * components);
    return png;
}

std::vector<unsigned char> filmStripPng(int width, int frameHeight, int frames) {
    std::vector<unsigned char> pixels;
    for (int k = 0; k < frames; ++k) {
        for (int i = 0; i < width * frameHeight; ++i) {
            // Frame k is uniformly grey k * 10, so a pixel tells which frame was drawn: 30 means
            // frame 3. From frame 26 on the byte wraps.
            const auto grey = static_cast<unsigned char>(k * 10);
            pixels.insert(pixels.end(), {grey, grey, grey});
        }
    }
    return encodePng(width, frameHeight * frames, 3, pixels);
}

ScopedPngResources::ScopedPngResources(std::vector<std::pair<int, std::vector<unsigned char>>> images)
    : owned(std::move(images)) {
    // The table points into the owned buffers, so both must stay unchanged until the destructor
    // unregisters the same table address.
    for (const auto& [id, bytes] : owned) table.push_back({id, "PNG", bytes.data(), bytes.size()});
    ferrox::os::registerEmbeddedResources(table.data(), table.size());
}

ScopedPngResources::~ScopedPngResources() { ferrox::os::unregisterEmbeddedResources(table.data()); }

Rgba rgba(std::uint32_t pixel) {
    // 0xff804020 gives 0x80, 0x40, 0x20 and alpha 0xff.
    return Rgba{(pixel >> 16) & 0xffu, (pixel >> 8) & 0xffu, pixel & 0xffu, pixel >> 24};
}

}  // namespace guitest
