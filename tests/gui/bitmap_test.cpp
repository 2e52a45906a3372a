// Image loading from "PNG" resources and drawing into the software surface.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/gui/gui_test_support.h"

using namespace VSTGUI;
using guitest::rgba;
using guitest::Rgba;

namespace {

struct Surface {
    Surface(int w, int h, std::uint32_t fill)
        : pixels(static_cast<std::size_t>(w * h), fill), context(pixels.data(), w, h) {}
    // Must stay declared before context, since members are initialised in declaration order and
    // context takes the address of this storage. For the same reason the vector must not be
    // resized afterwards.
    std::vector<std::uint32_t> pixels;
    CDrawContext context;
};

// Pixels are stored as 0xAARRGGBB from the top row down. A PNG without an alpha channel still
// reports alpha, with each pixel at 0xff.
TEST(CBitmap, RgbPngKeepsRowOrderAndIsOpaque) {
    // 2 x 2: top row red, green; bottom row blue, white.
    const std::vector<unsigned char> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    guitest::ScopedPngResources resources({{9001, guitest::encodePng(2, 2, 3, rgb)}});
    CBitmap bitmap(9001);
    ASSERT_EQ(bitmap.getWidth(), 2);
    ASSERT_EQ(bitmap.getHeight(), 2);
    EXPECT_TRUE(bitmap.hasAlpha());
    const std::uint32_t* p = bitmap.getPixels();
    EXPECT_EQ(p[0], 0xffff0000u);
    EXPECT_EQ(p[1], 0xff00ff00u);
    EXPECT_EQ(p[2], 0xff0000ffu);
    EXPECT_EQ(p[3], 0xffffffffu);
}

// Colours are multiplied by alpha and shifted right by 8, which is slightly less than dividing by
// 255. For alpha 254, 255 becomes 64770 >> 8 = 253 and 1 becomes 0. Full alpha skips this step, or
// 255 would turn into 254.
TEST(CBitmap, RgbaPngIsPremultipliedWithShiftBelowFullAlpha) {
    struct Case {
        unsigned char r, g, b, a;
        Rgba expected;
    };
    const Case cases[] = {
        {200, 100, 50, 255, {200, 100, 50, 255}},    // A = 255 stays as it is
        {255, 255, 255, 128, {127, 127, 127, 128}},  // (255 x 128) >> 8
        {255, 128, 1, 254, {253, 127, 0, 254}},     {90, 80, 70, 0, {0, 0, 0, 0}},
        {255, 255, 255, 1, {0, 0, 0, 1}},
    };
    // Lays the cases side by side in one row, so that pixel i of the image belongs to case i.
    std::vector<unsigned char> bytes;
    for (const Case& c : cases) bytes.insert(bytes.end(), {c.r, c.g, c.b, c.a});
    const int count = static_cast<int>(std::size(cases));
    guitest::ScopedPngResources resources({{9002, guitest::encodePng(count, 1, 4, bytes)}});
    CBitmap bitmap(9002);
    ASSERT_EQ(bitmap.getWidth(), count);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(rgba(bitmap.getPixels()[i]), cases[i].expected) << "pixel " << i;
}

TEST(CBitmap, AlphaPixelsBlendOverWhatLiesBeneath) {
    // Premultiplied (127, 0, 0, 128) over opaque (0, 0, 200): B = (200 x 127 + 127) / 255 = 100.
    const std::vector<unsigned char> bytes = {255, 0, 0, 128, 0, 255, 0, 0, 0, 0, 255, 255};
    guitest::ScopedPngResources resources({{9003, guitest::encodePng(3, 1, 4, bytes)}});
    CBitmap bitmap(9003);
    Surface s(3, 1, 0xff0000c8u);
    bitmap.draw(&s.context, CRect(0, 0, 3, 1));
    // Red is added unscaled because it is already multiplied by alpha. The alpha also stays full:
    // 128 + (255 x 127 + 127) / 255 = 255.
    EXPECT_EQ(rgba(s.pixels[0]), (Rgba{127, 0, 100, 255}));
    EXPECT_EQ(rgba(s.pixels[1]), (Rgba{0, 0, 200, 255}));  // A = 0 leaves the ground
    EXPECT_EQ(rgba(s.pixels[2]), (Rgba{0, 0, 255, 255}));  // A = 255 replaces it
}

TEST(CBitmap, SourceOffsetSelectsTheFilmStripFrame) {
    guitest::ScopedPngResources resources({{9004, guitest::filmStripPng(4, 3, 5)}});
    CBitmap strip(9004);
    ASSERT_EQ(strip.getHeight(), 15);
    for (int k = 0; k < 5; ++k) {
        Surface s(10, 10, 0xff123456u);
        // The right and bottom edges are exclusive, so this covers a 4 x 3 area, exactly one
        // frame. The offset k x 3 moves the source down to the top row of frame k.
        strip.draw(&s.context, CRect(2, 2, 6, 5), CPoint(0, k * 3));
        // Checks the first pixel drawn, (2, 2), and then the last, (5, 4). Frame k is grey k x 10,
        // so a wrong source row would show as another frame's level.
        EXPECT_EQ(rgba(s.pixels[2 * 10 + 2]).r, static_cast<unsigned>(k * 10)) << "frame " << k;
        EXPECT_EQ(rgba(s.pixels[4 * 10 + 5]).r, static_cast<unsigned>(k * 10)) << "frame " << k;
        EXPECT_EQ(s.pixels[5 * 10 + 2], 0xff123456u) << "below the destination";
        EXPECT_EQ(s.pixels[2 * 10 + 6], 0xff123456u) << "right of the destination";
    }
    // An offset past the end of the strip has no source pixels: nothing is drawn.
    Surface s(10, 10, 0xff123456u);
    // The strip is 5 x 3 = 15 rows high, so row 15 is the first one beyond it.
    strip.draw(&s.context, CRect(2, 2, 6, 5), CPoint(0, 15));
    for (std::uint32_t p : s.pixels) ASSERT_EQ(p, 0xff123456u);
}

TEST(CBitmap, DrawingStaysInsideTheClipAndTheSurface) {
    guitest::ScopedPngResources resources({{9005, guitest::filmStripPng(8, 8, 1)}});
    CBitmap bitmap(9005);
    Surface s(6, 6, 0xffabcdefu);
    // Leaves just four pixels to be drawn, columns 1 and 2 of rows 1 and 2. The destination covers
    // all of them, and its negative origin also needs the source to be offset: surface pixel (1,
    // 1) comes from bitmap pixel (5, 5).
    s.context.setClipRect(CRect(1, 1, 3, 3));
    bitmap.draw(&s.context, CRect(-4, -4, 4, 4));  // partly off the surface too
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool inside = x >= 1 && x < 3 && y >= 1 && y < 3;
            // Checks both directions at once: a pixel inside the clip must have changed and one
            // outside must not.
            EXPECT_EQ(s.pixels[static_cast<std::size_t>(y * 6 + x)] == 0xffabcdefu, !inside) << x << "," << y;
        }
}

TEST(CBitmap, MissingOrUndecodableResourceIsEmptyAndDrawsNothing) {
    const std::vector<unsigned char> garbage = {0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5};
    guitest::ScopedPngResources resources({{9006, garbage}});
    // The three ids stand for a resource that cannot be decoded, one that is not registered, and a
    // negative id. All must give the same empty bitmap.
    for (long id : {9006L, 424242L, -1L}) {
        CBitmap bitmap(id);
        EXPECT_EQ(bitmap.getWidth(), 0) << id;
        EXPECT_EQ(bitmap.getHeight(), 0) << id;
        EXPECT_FALSE(bitmap.isLoaded()) << id;
        Surface s(4, 4, 0xff010203u);
        bitmap.draw(&s.context, CRect(0, 0, 4, 4));
        // Drawing with the key colour is a separate call, so it has to cope with an empty bitmap
        // too.
        bitmap.drawTransparent(&s.context, CRect(0, 0, 4, 4));
        for (std::uint32_t p : s.pixels) ASSERT_EQ(p, 0xff010203u);
    }
}

TEST(CBitmap, SizeOfResourceIsTheSizeLoadingGives) {
    const std::vector<unsigned char> rgba(3 * 5 * 4, 128);
    const std::vector<unsigned char> garbage = {0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5};
    guitest::ScopedPngResources resources({{9011, guitest::encodePng(3, 5, 4, rgba)}, {9012, garbage}});
    for (long id : {9011L, 9012L, 424242L, -1L}) {
        // Starting at -1 shows that both sizes are written on failure as well, since an empty
        // bitmap reports 0 x 0.
        CCoord w = -1, h = -1;
        const bool found = CBitmap::sizeOfResource(id, w, h);
        CBitmap loaded(id);
        EXPECT_EQ(found, loaded.isLoaded()) << id;
        EXPECT_EQ(w, loaded.getWidth()) << id;
        EXPECT_EQ(h, loaded.getHeight()) << id;
    }
}

// No key colour is set here, so the default applies: the magenta pixel is left out and the black
// ground stays. The second pixel, (10, 20, 30), is drawn as 0xff0a141e.
TEST(CBitmap, DrawTransparentSkipsTheKeyColour) {
    const std::vector<unsigned char> rgb = {255, 0, 255, 10, 20, 30};
    guitest::ScopedPngResources resources({{9007, guitest::encodePng(2, 1, 3, rgb)}});
    CBitmap bitmap(9007);
    Surface s(2, 1, 0xff000000u);
    bitmap.drawTransparent(&s.context, CRect(0, 0, 2, 1));
    EXPECT_EQ(s.pixels[0], 0xff000000u);
    EXPECT_EQ(s.pixels[1], 0xff0a141eu);
}

TEST(CBitmap, ReferenceCountsFreeImagesWithTheirLastUser) {
    guitest::ScopedPngResources resources({{9008, guitest::filmStripPng(4, 4, 2)}});
    // Counts are compared with this starting value, so bitmaps that are alive elsewhere do not
    // disturb the test.
    const int before = CBitmap::liveCount();
    auto* strip = new CBitmap(9008);
    auto* frame = new CFrame(CRect(0, 0, 20, 20), nullptr, nullptr);
    auto* knob = new CAnimKnob(CRect(0, 0, 4, 4), nullptr, 1, 2, 4, strip);
    auto* button = new COnOffButton(CRect(4, 0, 8, 4), nullptr, 2, strip);
    // One reference belongs to the creator and one to each of the two controls.
    EXPECT_EQ(strip->getNbReference(), 3);
    strip->forget();  // the creator lets go; the two controls keep it
    EXPECT_EQ(CBitmap::liveCount(), before + 1);
    frame->addView(knob);
    frame->addView(button);
    frame->removeView(knob);  // forgets the knob, which forgets the image
    // The creator's and the knob's references are gone, so only the button still keeps the image
    // alive.
    EXPECT_EQ(strip->getNbReference(), 1);
    frame->forget();  // the frame forgets the button, the button the image
    EXPECT_EQ(CBitmap::liveCount(), before);

    // Replacing a view's background releases the previous image.
    auto* first = new CBitmap(9008);
    auto* second = new CBitmap(9008);
    CView view(CRect(0, 0, 1, 1));
    view.setBackground(first);
    first->forget();
    // The view held the last reference to the first image, so replacing the background frees it.
    // The second then lives on through the view alone once its creator forgets it, which leaves
    // one bitmap more than at the start.
    view.setBackground(second);
    second->forget();
    EXPECT_EQ(CBitmap::liveCount(), before + 1);
    EXPECT_EQ(view.getBackground(), second);
}

// Bitmaps of one resource loaded while another holds it share its decoded pixels; one that is written
// to takes its own copy first, and the others keep the resource's pixels.
TEST(CBitmap, BitmapsOfOneResourceShareItsPixelsUntilOneIsWrittenTo) {
    const std::vector<unsigned char> rgb = {10, 20, 30, 40, 50, 60};
    guitest::ScopedPngResources resources({{9010, guitest::encodePng(2, 1, 3, rgb)}});
    CBitmap first(9010);
    CBitmap second(9010);
    ASSERT_TRUE(second.isLoaded());
    // std::as_const selects the read-only getPixels. Calling the writable one just to compare
    // addresses would itself make the bitmap take its own copy.
    EXPECT_EQ(std::as_const(first).getPixels(), std::as_const(second).getPixels()) << "decoded twice";

    // Asking for writable pixels is what separates the second bitmap from the shared ones, before
    // the new value is stored.
    second.getPixels()[0] = 0xff000000u;
    EXPECT_NE(std::as_const(first).getPixels(), std::as_const(second).getPixels());
    EXPECT_EQ(std::as_const(first).getPixels()[0], 0xff0a141eu);
    // A bitmap loaded after the write must still get the resource's pixels, not the changed copy.
    // The copy in turn keeps its untouched pixel, (40, 50, 60), or 0xff28323c.
    CBitmap third(9010);
    EXPECT_EQ(std::as_const(third).getPixels()[0], 0xff0a141eu);
    EXPECT_EQ(std::as_const(second).getPixels()[1], 0xff28323cu);
}

}  // namespace
