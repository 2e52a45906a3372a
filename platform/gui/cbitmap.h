// An image held as premultiplied 32-bit pixels, drawn into a context at a source offset (film strips
// show frame k from offset (0, k x frame height)). Its size is in panel units; art made for a screen
// scale has more pixels than units and is drawn pixel for pixel into a context of that scale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gui/ccolor.h"
#include "platform/gui/cgeometry.h"
#include "platform/gui/creferencecounter.h"

namespace VSTGUI {

class CDrawContext;

class CBitmap : public CReferenceCounter {
  public:
    // Loads resource `resourceId` (see loadFromResource); empty (0 x 0) when there is none.
    explicit CBitmap(long resourceId);
    // Resource `resourceId` as art that stands for an image of unitsWidth x unitsHeight panel units
    // (the 1x image's size); empty when there is no such resource.
    CBitmap(long resourceId, CCoord unitsWidth, CCoord unitsHeight);
    // A blank image of the given size, every pixel transparent black, with alpha.
    CBitmap(CCoord width, CCoord height);
    ~CBitmap() override;

    // A "PNG" resource decoded with its own component count (3 or 4, A = 255 for 3), each pixel with
    // A < 255 premultiplied as (value x A) >> 8, marked as having alpha; else a plain bitmap resource
    // without alpha; else the image is empty. Answers whether an image was loaded. The pixels of a PNG
    // resource are decoded once while any bitmap holds them: every editor open at the same time shares
    // them (the art of a scale is tens of megabytes), and a bitmap that is written to takes a copy.
    bool loadFromResource(long resourceId);
    // The same decoding from PNG bytes in memory.
    bool loadFromPng(const unsigned char* data, std::size_t size);
    // The size that loadFromResource would give, read from a PNG resource's header without decoding it
    // (a plain bitmap resource is loaded); 0 x 0 and false when there is no such image.
    static bool sizeOfResource(long resourceId, CCoord& width, CCoord& height);

    // The size in panel units.
    CCoord getWidth() const { return unitsWidth; }
    CCoord getHeight() const { return unitsHeight; }
    // The size of the pixels (getPixels).
    CCoord getPixelWidth() const { return width; }
    CCoord getPixelHeight() const { return height; }
    bool isLoaded() const { return width > 0 && height > 0; }
    bool hasAlpha() const { return alpha; }
    long getResourceId() const { return resourceId; }

    // Copies the dest-sized area at `offset` of the image to dest: premultiplied "over" blending when
    // the image has alpha, a plain copy otherwise. Parts outside the image or the context's clip are
    // left alone.
    void draw(CDrawContext* context, const CRect& dest, const CPoint& offset = CPoint(0, 0));
    // As draw, but pixels of the transparent colour are skipped and all others copied.
    void drawTransparent(CDrawContext* context, const CRect& dest, const CPoint& offset = CPoint(0, 0));
    // As draw with the whole image faded by alpha (255 = draw).
    void drawAlphaBlend(CDrawContext* context, const CRect& dest, const CPoint& offset, unsigned char alpha);

    void setTransparentColor(const CColor& color) { transparentColor = color; }
    CColor getTransparentColor() const { return transparentColor; }

    // Pixels 0xAARRGGBB premultiplied, rows top first, pixel width x pixel height words.
    const std::uint32_t* getPixels() const { return pixels ? pixels->data() : nullptr; }
    std::uint32_t* getPixels();

    // How many bitmaps exist now (for leak checks in tests).
    static int liveCount();

  private:
    void clear();

    CCoord width = 0;  // pixels
    CCoord height = 0;
    CCoord unitsWidth = 0;
    CCoord unitsHeight = 0;
    bool alpha = false;
    long resourceId = 0;
    CColor transparentColor = kMagentaCColor;
    std::shared_ptr<std::vector<std::uint32_t>> pixels;
    bool sharedPixels = false;  // pixels are a resource's decoded ones, shared with other bitmaps
};

}  // namespace VSTGUI
