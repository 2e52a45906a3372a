/*
 * Draws fills, outlines, text and images in software onto a surface that the caller owns. A
 * drawing call in panel units turns them into pixels, cuts the area to clipRect and writes it row
 * by row; images go through drawImage, which works out pixel offsets, to blit. The clip is kept
 * inside the surface, and the inner loops rely on that instead of checking each pixel. Colours are
 * premultiplied before they are written, so fills, text and kOver images all meet in blendOver.
 */
#include "platform/gui/cdrawcontext.h"

#include <algorithm>
#include <cstring>

#include "platform/gui/font_atlas.h"
#include "platform/gui/ui_scale.h"

namespace VSTGUI {

namespace {

inline std::uint32_t channel(std::uint32_t pixel, int shift) { return (pixel >> shift) & 0xffu; }

// Multiplies every channel of a premultiplied pixel by factor / 255, rounded.
inline std::uint32_t scalePixel(std::uint32_t pixel, unsigned factor) {
    if (factor == 255u) return pixel;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // Adding 127 before dividing by 255 rounds to nearest: 200 at factor 128 gives 25727 / 255
        // = 100.
        const std::uint32_t c = (channel(pixel, shift) * factor + 127u) / 255u;
        out |= c << shift;
    }
    return out;
}

}  // namespace

std::uint32_t blendOver(std::uint32_t source, std::uint32_t destination) {
    const std::uint32_t sa = source >> 24;
    if (sa == 255u) return source;
    // Alpha 0 alone is not enough to skip the pixel: a source with alpha 0 and some colour is
    // added to the destination.
    if (sa == 0u && (source & 0xffffffu) == 0u) return destination;
    const std::uint32_t keep = 255u - sa;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // Half red 0x80800000 over opaque white keeps 127 / 255 of the white: alpha and red give
        // 128 + 127 = 255, green and blue 0 + 127, so the result is 0xffff7f7f.
        std::uint32_t c = channel(source, shift) + (channel(destination, shift) * keep + 127u) / 255u;
        if (c > 255u) c = 255u;  // only for inconsistent (not premultiplied) sources
        out |= c << shift;
    }
    return out;
}

// Negative sizes become 0 and leave an empty clip, so nothing is drawn; an index outside the scale
// table falls back to 0. Members are initialised in the order the class declares them, and scale
// needs scaleIndex set before it.
CDrawContext::CDrawContext(std::uint32_t* surfacePixels, CCoord surfaceWidth, CCoord surfaceHeight,
                           int surfaceScaleIndex)
    : pixels(surfacePixels),
      width(std::max(0, surfaceWidth)),
      height(std::max(0, surfaceHeight)),
      scaleIndex(surfaceScaleIndex >= 0 && surfaceScaleIndex < kScaleCount ? surfaceScaleIndex : 0),
      scale(kScales[scaleIndex]) {
    resetClipRect();
}

CRect CDrawContext::pixelsOf(const CRect& rect) const {
    return scaleIndex == 0 ? rect : toPixels(rect, scale);
}

std::uint32_t CDrawContext::getPixel(CCoord x, CCoord y) const {
    if (x < 0 || y < 0 || x >= width || y >= height || pixels == nullptr) return 0;
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
}

void CDrawContext::setClipRect(const CRect& clip) {
    clipUnits = clip;
    clipRect = pixelsOf(clip);
    clipRect.bound(CRect(0, 0, width, height));
    // At index 0 units and pixels are the same, so getClipRect reports the clip as cut to the
    // surface; at other scales it returns the rectangle as given.
    if (scaleIndex == 0) clipUnits = clipRect;
}

void CDrawContext::resetClipRect() {
    clipRect = CRect(0, 0, width, height);
    clipUnits = CRect(0, 0, toUnits(width, scale), toUnits(height, scale));
}

void CDrawContext::fillPixels(const CRect& area) {
    if (area.isEmpty() || pixels == nullptr) return;
    const std::uint32_t colour = packPremultiplied(fillColor);
    for (CCoord y = area.top; y < area.bottom; ++y) {
        std::uint32_t* row = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (CCoord x = area.left; x < area.right; ++x) row[x] = blendOver(colour, row[x]);
    }
}

void CDrawContext::fillRect(const CRect& rect) {
    CRect area = pixelsOf(rect);
    area.bound(clipRect);
    fillPixels(area);
}

void CDrawContext::drawRect(const CRect& rect) {
    if (rect.isEmpty()) return;
    const CRect r = pixelsOf(rect);
    const CCoord line = std::max(1, toPixels(1, scale));  // one panel unit wide
    const CColor savedFill = fillColor;
    // fillPixels takes its colour from fillColor, so the frame colour replaces it until the sides
    // are drawn.
    fillColor = frameColor;
    // Top and bottom take the corners and the other two run between them, so a translucent colour
    // is not blended twice there: with 1-pixel lines on a 10 x 10 rectangle, the left side covers
    // rows 1 to 8.
    for (CRect side :
         {CRect(r.left, r.top, r.right, r.top + line), CRect(r.left, r.bottom - line, r.right, r.bottom),
          CRect(r.left, r.top + line, r.left + line, r.bottom - line),
          CRect(r.right - line, r.top + line, r.right, r.bottom - line)}) {
        side.bound(clipRect);
        fillPixels(side);
    }
    fillColor = savedFill;
}

namespace {
CCoord textPixels(const detail::FontAtlas& atlas, const char* text) {
    CCoord total = 0;
    for (const char* p = text; *p != '\0'; ++p) total += atlas.glyph(static_cast<unsigned char>(*p)).advance;
    return total;
}
}  // namespace

CCoord CDrawContext::getStringWidth(const char* text) const {
    if (text == nullptr) return 0;
    const CCoord total = textPixels(detail::smallFontAtlas(scaleIndex), text);
    // Rounds to the nearest unit: 45 pixels at a scale of 2 would give 23.
    return scaleIndex == 0 ? total : static_cast<CCoord>(total / scale + 0.5);
}

void CDrawContext::drawString(const char* text, const CRect& units, bool opaque, CHoriTxtAlign align) {
    const CRect rect = pixelsOf(units);
    if (opaque) {
        CRect area = rect;
        area.bound(clipRect);
        fillPixels(area);
    }
    if (text == nullptr || pixels == nullptr) return;
    const detail::FontAtlas& atlas = detail::smallFontAtlas(scaleIndex);
    const CCoord textWidth = textPixels(atlas, text);
    CCoord penX = rect.left;
    // Text wider than the rectangle gives a negative difference, so it starts left of the
    // rectangle and loses both ends to the clipping below.
    if (align == kCenterText) penX = rect.left + (rect.width() - textWidth) / 2;
    if (align == kRightText) penX = rect.right - textWidth;
    // Centres ascent plus descent, not the shapes of the glyphs: in a height of 20 with ascent 9
    // and descent 2, the baseline is (20 - 11) / 2 + 9 = 13 pixels below the top.
    const CCoord baseline = rect.top + (rect.height() - (atlas.ascent + atlas.descent)) / 2 + atlas.ascent;

    CRect area = rect;
    area.bound(clipRect);
    const unsigned fontAlpha = fontColor.alpha;
    for (const char* p = text; *p != '\0'; ++p) {
        const detail::GlyphInfo& g = atlas.glyph(static_cast<unsigned char>(*p));
        const CCoord x0 = penX + g.left;
        const CCoord y0 = baseline - g.top;
        for (CCoord gy = 0; gy < g.height; ++gy) {
            const CCoord y = y0 + gy;
            if (y < area.top || y >= area.bottom) continue;
            std::uint32_t* row = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
            const unsigned char* cov = atlas.coverage + g.offset + static_cast<std::size_t>(gy) * g.width;
            for (CCoord gx = 0; gx < g.width; ++gx) {
                const CCoord x = x0 + gx;
                if (x < area.left || x >= area.right || cov[gx] == 0) continue;
                // Glyph coverage and font alpha multiply into one alpha: coverage 128 at font
                // alpha 128 gives 64.
                const unsigned a = (cov[gx] * fontAlpha + 127u) / 255u;
                row[x] =
                    blendOver(packPremultiplied(MakeCColor(fontColor.red, fontColor.green, fontColor.blue,
                                                           static_cast<unsigned char>(a))),
                              row[x]);
            }
        }
        penX += g.advance;
    }
}

void CDrawContext::blit(const std::uint32_t* src, CCoord srcWidth, CCoord srcHeight, const CRect& dest,
                        const CPoint& offset, CBlendMode mode, unsigned char alpha, std::uint32_t key) {
    if (src == nullptr || pixels == nullptr || srcWidth <= 0 || srcHeight <= 0) return;
    // The destination area that has source pixels under it and lies inside the clip.
    CRect area = dest;
    // Cuts to where the whole image would lie once offset is applied. A strip of 40 x 120 drawn at
    // (10, 20) from offset (0, 80) spans rows -60 to 60, which covers a 40 x 40 dest; its row 20
    // reads source row 80.
    area.bound(CRect(dest.left - offset.x, dest.top - offset.y, dest.left - offset.x + srcWidth,
                     dest.top - offset.y + srcHeight));
    area.bound(clipRect);
    if (area.isEmpty()) return;
    const CCoord dx = offset.x - dest.left;  // source x = destination x + dx
    const CCoord dy = offset.y - dest.top;
    for (CCoord y = area.top; y < area.bottom; ++y) {
        std::uint32_t* row = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        const std::uint32_t* srcRow =
            src + static_cast<std::size_t>(y + dy) * static_cast<std::size_t>(srcWidth);
        for (CCoord x = area.left; x < area.right; ++x) {
            const std::uint32_t s = srcRow[x + dx];
            switch (mode) {
                case CBlendMode::kCopy:
                    row[x] = s;
                    break;
                case CBlendMode::kOver:
                    row[x] = blendOver(scalePixel(s, alpha), row[x]);
                    break;
                case CBlendMode::kColorKey:
                    // The alpha byte is left out of the comparison, and a copied pixel brings its
                    // own alpha along. Like kCopy, this mode ignores the fade.
                    if ((s & 0xffffffu) != (key & 0xffffffu)) row[x] = s;
                    break;
            }
        }
    }
}

void CDrawContext::drawImage(const std::uint32_t* src, CCoord srcWidth, CCoord srcHeight, CCoord unitsWidth,
                             CCoord unitsHeight, const CRect& dest, const CPoint& offset, CBlendMode mode,
                             unsigned char alpha, std::uint32_t key) {
    if (unitsWidth <= 0 || unitsHeight <= 0) return;
    if (scaleIndex == 0 && srcWidth == unitsWidth && srcHeight == unitsHeight) {
        blit(src, srcWidth, srcHeight, dest, offset, mode, alpha, key);
        return;
    }
    // The art's pixels per unit, as whole ratios: frame k of a strip of n frames of h units sits at
    // k x h x (n x H) / (n x h) = k x H of the art, exactly.
    const auto across = [&](CCoord units) {
        // The product is formed in 64 bits because it can pass the range of int, and the quotient
        // is cut toward zero: art 150 pixels wide for 100 units turns 33 units into 49 pixels.
        return static_cast<CCoord>(static_cast<long long>(units) * srcWidth / unitsWidth);
    };
    const auto down = [&](CCoord units) {
        return static_cast<CCoord>(static_cast<long long>(units) * srcHeight / unitsHeight);
    };
    const CRect reach = pixelsOf(dest);
    // The size comes from the art's own ratio because blit copies pixel for pixel without
    // resampling; bounding it by reach keeps denser art from spilling past dest.
    CRect target(reach.left, reach.top, reach.left + across(dest.width()), reach.top + down(dest.height()));
    target.bound(reach);
    blit(src, srcWidth, srcHeight, target, CPoint(across(offset.x), down(offset.y)), mode, alpha, key);
}

}  // namespace VSTGUI
