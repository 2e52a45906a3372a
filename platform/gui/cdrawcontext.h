// Software drawing into a 32-bit premultiplied surface (0xAARRGGBB): fills, image blits, text. The same
// code draws on every platform; the window back-ends only present the finished surface.
//
// A context draws at one of the screen scales (ui_scale.h): rectangles, clips, text and images are
// given in panel units and land on the surface's pixels at the scale; blit alone works in pixels.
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
    // Draws into width x height words at pixels (rows top first, stride = width) at scale
    // kScales[scaleIndex]; does not own them.
    CDrawContext(std::uint32_t* pixels, CCoord width, CCoord height, int scaleIndex = 0);

    // The surface's size in pixels.
    CCoord getWidth() const { return width; }
    CCoord getHeight() const { return height; }
    std::uint32_t* getPixels() { return pixels; }
    std::uint32_t getPixel(CCoord x, CCoord y) const;  // by pixel; 0 outside
    int getScaleIndex() const { return scaleIndex; }
    double getScale() const { return scale; }
    // The pixels a rectangle in panel units covers at this context's scale.
    CRect pixelsOf(const CRect& rect) const;

    // Every drawing operation is limited to the clip rectangle, in panel units (the whole surface by
    // default).
    void setClipRect(const CRect& clip);
    void resetClipRect();
    CRect getClipRect() const { return clipUnits; }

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
    // to dest with the given blend, all in pixels. `alpha` fades the source (255 = as it is); `key` is
    // the skipped colour of kColorKey, as a packed pixel.
    void blit(const std::uint32_t* src, CCoord srcWidth, CCoord srcHeight, const CRect& dest,
              const CPoint& offset, CBlendMode mode, unsigned char alpha = 255, std::uint32_t key = 0);
    // As blit, for an image of srcWidth x srcHeight pixels that stands for unitsWidth x unitsHeight
    // panel units (art made for a scale): dest and offset in panel units. The image's own pixels for
    // the dest-sized area are drawn from the pixel that dest's top left falls on, no further than dest's
    // pixels reach; an offset of whole frames of a film strip lands on whole frames of its art.
    void drawImage(const std::uint32_t* src, CCoord srcWidth, CCoord srcHeight, CCoord unitsWidth,
                   CCoord unitsHeight, const CRect& dest, const CPoint& offset, CBlendMode mode,
                   unsigned char alpha = 255, std::uint32_t key = 0);

  private:
    void fillPixels(const CRect& area);  // area in pixels, already inside the clip

    std::uint32_t* pixels;
    CCoord width;
    CCoord height;
    int scaleIndex;
    double scale;
    CRect clipRect;   // pixels
    CRect clipUnits;  // as set, in panel units
    CColor fillColor = kWhiteCColor;
    CColor frameColor = kBlackCColor;
    CColor fontColor = kBlackCColor;
    CFont currentFont = kNormalFontVerySmall;
};

// Premultiplied "over" of one pixel: each channel d' = s + (d x (255 - sA) + 127) / 255.
std::uint32_t blendOver(std::uint32_t source, std::uint32_t destination);

}  // namespace VSTGUI
