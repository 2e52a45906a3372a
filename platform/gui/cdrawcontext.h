// Software drawing into a 32-bit premultiplied surface (0xAARRGGBB): fills, image blits, text. The same
// code draws on every platform; the window back-ends only present the finished surface.
#pragma once

#include <cstdint>

#include "platform/gui/cbuttons.h"
#include "platform/gui/ccolor.h"
#include "platform/gui/cgeometry.h"

namespace VSTGUI {

enum class CBlendMode {
    kCopy,      // source replaces destination
    kOver,      // premultiplied "over"
    kColorKey,  // copy, skipping pixels equal to a key colour
};

class CDrawContext {
  public:
    // Draws into width x height words at pixels (rows top first, stride = width); does not own them.
    CDrawContext(std::uint32_t* pixels, CCoord width, CCoord height);

    CCoord getWidth() const { return width; }
    CCoord getHeight() const { return height; }
    std::uint32_t* getPixels() { return pixels; }
    std::uint32_t getPixel(CCoord x, CCoord y) const;  // 0 outside

    // Every drawing operation is limited to the clip rectangle (the whole surface by default).
    void setClipRect(const CRect& clip);
    void resetClipRect();
    CRect getClipRect() const { return clipRect; }

    void setFillColor(const CColor& color) { fillColor = color; }
    CColor getFillColor() const { return fillColor; }
    void setFrameColor(const CColor& color) { frameColor = color; }
    CColor getFrameColor() const { return frameColor; }
    void setFontColor(const CColor& color) { fontColor = color; }
    CColor getFontColor() const { return fontColor; }
    void setFont(CFont font) { currentFont = font; }
    CFont getFont() const { return currentFont; }

    // Fills with the fill colour, blended "over" when it is not opaque.
    void fillRect(const CRect& rect);
    // A one-pixel outline inside rect in the frame colour.
    void drawRect(const CRect& rect);
    // The text in the font colour, vertically centred in rect and aligned horizontally; with opaque,
    // rect is filled with the fill colour first. Characters outside printable ASCII draw as '?'.
    void drawString(const char* text, const CRect& rect, bool opaque = false,
                    CHoriTxtAlign align = kCenterText);
    CCoord getStringWidth(const char* text) const;

    // Draws the dest-sized area at offset of a source image (srcWidth x srcHeight words, premultiplied)
    // to dest with the given blend. `alpha` fades the source (255 = as it is); `key` is the skipped
    // colour of kColorKey, as a packed pixel.
    void blit(const std::uint32_t* src, CCoord srcWidth, CCoord srcHeight, const CRect& dest,
              const CPoint& offset, CBlendMode mode, unsigned char alpha = 255, std::uint32_t key = 0);

  private:
    std::uint32_t* pixels;
    CCoord width;
    CCoord height;
    CRect clipRect;
    CColor fillColor = kWhiteCColor;
    CColor frameColor = kBlackCColor;
    CColor fontColor = kBlackCColor;
    CFont currentFont = kNormalFontVerySmall;
};

// Premultiplied "over" of one pixel: each channel d' = s + (d x (255 - sA) + 127) / 255.
std::uint32_t blendOver(std::uint32_t source, std::uint32_t destination);

}  // namespace VSTGUI
