#include "platform/gui/cbitmap.h"

#include <atomic>
#include <limits>

#include "platform/gui/cdrawcontext.h"
#include "platform/gui/stb_image_decode.h"
#include "platform/os/resource_lookup.h"

namespace VSTGUI {

namespace {
std::atomic<int> liveBitmaps{0};
}

int CBitmap::liveCount() { return liveBitmaps.load(); }

CBitmap::CBitmap(long id) {
    liveBitmaps.fetch_add(1);
    loadFromResource(id);
}

CBitmap::CBitmap(long id, CCoord w, CCoord h) {
    liveBitmaps.fetch_add(1);
    if (loadFromResource(id) && w > 0 && h > 0) {
        unitsWidth = w;
        unitsHeight = h;
    }
}

CBitmap::CBitmap(CCoord w, CCoord h) : alpha(true) {
    liveBitmaps.fetch_add(1);
    if (w > 0 && h > 0) {
        width = unitsWidth = w;
        height = unitsHeight = h;
        pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0u);
    }
}

CBitmap::~CBitmap() { liveBitmaps.fetch_sub(1); }

void CBitmap::clear() {
    width = unitsWidth = 0;
    height = unitsHeight = 0;
    alpha = false;
    pixels.clear();
    pixels.shrink_to_fit();
}

bool CBitmap::loadFromResource(long id) {
    clear();
    resourceId = id;
    if (id < std::numeric_limits<int>::min() || id > std::numeric_limits<int>::max()) return false;
    ferrox::os::ResourceBytes bytes;
    if (ferrox::os::findResource(static_cast<int>(id), "PNG", bytes) && loadFromPng(bytes.data, bytes.size))
        return true;
    ferrox::os::PlainBitmap plain;
    if (ferrox::os::loadPlainBitmap(static_cast<int>(id), plain)) {
        width = unitsWidth = plain.width;
        height = unitsHeight = plain.height;
        pixels.assign(plain.pixels,
                      plain.pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        delete[] plain.pixels;
        alpha = false;
        return true;
    }
    return false;
}

bool CBitmap::sizeOfResource(long id, CCoord& w, CCoord& h) {
    w = 0;
    h = 0;
    if (id < std::numeric_limits<int>::min() || id > std::numeric_limits<int>::max()) return false;
    ferrox::os::ResourceBytes bytes;
    int pngWidth = 0, pngHeight = 0;
    if (ferrox::os::findResource(static_cast<int>(id), "PNG", bytes) &&
        detail::pngSize(bytes.data, bytes.size, pngWidth, pngHeight)) {
        w = pngWidth;
        h = pngHeight;
        return true;
    }
    CBitmap plain(id);
    w = plain.getWidth();
    h = plain.getHeight();
    return plain.isLoaded();
}

bool CBitmap::loadFromPng(const unsigned char* data, std::size_t size) {
    clear();
    detail::DecodedImage image;
    if (!detail::decodePng(data, size, image)) return false;
    width = unitsWidth = image.width;
    height = unitsHeight = image.height;
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const std::size_t channels = static_cast<std::size_t>(image.components);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const unsigned char* p = image.pixels + i * channels;
        std::uint32_t r = p[0], g = p[1], b = p[2];
        const std::uint32_t a = channels == 4 ? p[3] : 255u;
        if (a < 255u) {
            r = (r * a) >> 8;
            g = (g * a) >> 8;
            b = (b * a) >> 8;
        }
        pixels[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
    detail::freeDecoded(image);
    alpha = true;
    return true;
}

void CBitmap::draw(CDrawContext* context, const CRect& dest, const CPoint& offset) {
    if (context == nullptr || !isLoaded()) return;
    context->drawImage(pixels.data(), width, height, unitsWidth, unitsHeight, dest, offset,
                       alpha ? CBlendMode::kOver : CBlendMode::kCopy);
}

void CBitmap::drawTransparent(CDrawContext* context, const CRect& dest, const CPoint& offset) {
    if (context == nullptr || !isLoaded()) return;
    context->drawImage(pixels.data(), width, height, unitsWidth, unitsHeight, dest, offset,
                       CBlendMode::kColorKey, 255, packPremultiplied(transparentColor));
}

void CBitmap::drawAlphaBlend(CDrawContext* context, const CRect& dest, const CPoint& offset,
                             unsigned char fade) {
    if (context == nullptr || !isLoaded()) return;
    context->drawImage(pixels.data(), width, height, unitsWidth, unitsHeight, dest, offset, CBlendMode::kOver,
                       fade);
}

}  // namespace VSTGUI
