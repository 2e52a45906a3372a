// Sizes, strip layouts and frame meanings of the eleven skin images.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "tests/artwork/skin_files.h"

namespace ferrox::artwork {
namespace {

// Sizes are those of the 1x art, and height covers the whole strip: image 102 is 97 frames of 80
// pixels, 7760 in all. An opaque image must be stored with three channels, the others with four.
struct StripCase {
    int id;
    int width;
    int height;
    int frames;
    bool opaque;
};

const StripCase kStrips[] = {
    {101, 520, 440, 1, true}, {102, 80, 7760, 97, false},    {103, 60, 5820, 97, false},
    {104, 40, 120, 3, false}, {105, 190, 11700, 130, false}, {106, 190, 11700, 130, false},
    {107, 28, 56, 2, false},  {108, 40, 120, 4, true},       {109, 40, 60, 2, false},
    {110, 28, 252, 3, false}, {111, 40, 60, 2, false},
};

bool framesEqual(const SkinImage& image, int frameHeight, int a, int b) {
    // Frames lie one after another in memory, so each is one run of bytes. For a frame 28 wide and
    // 28 tall that is 3136 bytes, and frame 1 covers bytes 3136 up to 6272. Both frame numbers
    // must exist in the image.
    const std::size_t bytes =
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(frameHeight) * 4;
    return std::equal(
        image.pixels.begin() + static_cast<std::ptrdiff_t>(bytes * static_cast<std::size_t>(a)),
        image.pixels.begin() + static_cast<std::ptrdiff_t>(bytes * static_cast<std::size_t>(a + 1)),
        image.pixels.begin() + static_cast<std::ptrdiff_t>(bytes * static_cast<std::size_t>(b)));
}

// The art of every screen scale: each panel length rounded to the nearest pixel, halves down, as the
// editor rounds its layout.
const struct {
    const char* folder;
    double scale;
} kScaleFolders[] = {{"", 1.0}, {"x1.25", 1.25}, {"x1.5", 1.5}, {"x1.75", 1.75}, {"x2", 2.0}};

// Subtracting a half before rounding up sends exact halves down: 190 units at 1.25 give 237.5, and
// ceil(237.0) is 237. Other fractions go to the nearest pixel.
int pixelsAt(int units, double scale) { return static_cast<int>(std::ceil(units * scale - 0.5)); }

TEST(SkinImages, SizeComponentsAndTransparencyOfEveryStripAtEveryScale) {
    for (const auto& scale : kScaleFolders)
        for (const StripCase& c : kStrips) {
            SCOPED_TRACE("image " + std::to_string(c.id) + " at " + std::to_string(scale.scale));
            const SkinImage image = loadSkinImage(c.id, scale.folder);
            ASSERT_TRUE(image.loaded());
            ASSERT_EQ(c.height % c.frames, 0);
            // The frame is rounded first and then multiplied, so that every frame keeps the same
            // whole height. Image 105 at 1.25 has frames of 112 pixels (from 112.5) and a strip of
            // 130 * 112 = 14560, not the 14625 that scaling the whole strip would give.
            const int frameHeight = pixelsAt(c.height / c.frames, scale.scale);
            EXPECT_EQ(image.width, pixelsAt(c.width, scale.scale));
            EXPECT_EQ(image.height, frameHeight * c.frames);
            if (c.opaque) {
                EXPECT_EQ(image.components, 3);
                continue;
            }
            EXPECT_EQ(image.components, 4);
            // Every frame has a clear ground and something solid drawn on it.
            for (int k = 0; k < c.frames; ++k) {
                int clear = 0, solid = 0;
                for (int y = 0; y < frameHeight; ++y)
                    for (int x = 0; x < image.width; ++x) {
                        const int a = image.at(k, frameHeight, x, y).a;
                        // Each comparison adds 0 or 1. Soft edges with alpha from 1 to 249 count
                        // as neither clear nor solid.
                        clear += a == 0;
                        solid += a >= 250;
                    }
                EXPECT_GT(clear, 0) << "frame " << k;
                EXPECT_GT(solid, 0) << "frame " << k;
            }
        }
}

TEST(SkinImages, NoTwoFramesOfAStripAreAlike) {
    for (const StripCase& c : kStrips) {
        if (c.frames == 1) continue;
        SCOPED_TRACE("image " + std::to_string(c.id));
        const SkinImage image = loadSkinImage(c.id);
        ASSERT_TRUE(image.loaded());
        const int frameHeight = c.height / c.frames;
        // Short strips compare each pair of frames. The long ones compare neighbours and then the
        // two ends, which takes 97 comparisons for 97 frames instead of 4656.
        if (c.frames <= 4) {
            for (int a = 0; a < c.frames; ++a)
                for (int b = a + 1; b < c.frames; ++b)
                    EXPECT_FALSE(framesEqual(image, frameHeight, a, b)) << a << " " << b;
        } else {
            for (int k = 1; k < c.frames; ++k)
                EXPECT_FALSE(framesEqual(image, frameHeight, k - 1, k)) << "frame " << k;
            EXPECT_FALSE(framesEqual(image, frameHeight, 0, c.frames - 1));
        }
    }
}

// A weight of zero means that no pixel matched, and x and y then stay 0. Where the weights are 1
// or 0, weight is the number of matching pixels, which the tests use to check that the mark was
// found at all.
struct Centroid {
    double x = 0, y = 0, weight = 0;
};

// Weighted centre of the pixels of one frame that `weigh` gives a positive weight.
Centroid centroidOf(const SkinImage& image, int frameHeight, int frame,
                    const std::function<double(int, int, const Rgba&)>& weigh) {
    Centroid c;
    for (int y = 0; y < frameHeight; ++y)
        for (int x = 0; x < image.width; ++x) {
            const double w = weigh(x, y, image.at(frame, frameHeight, x, y));
            if (w <= 0) continue;
            // The half moves the position to the middle of the pixel, so a mark drawn
            // symmetrically in an 80 pixel frame has its centre at exactly 40.0.
            c.x += w * (x + 0.5);
            c.y += w * (y + 0.5);
            c.weight += w;
        }
    if (c.weight > 0) {
        c.x /= c.weight;
        c.y /= c.weight;
    }
    return c;
}

// Brings an angle into the range above -180 up to and including 180, so that differences can be
// compared with zero. At 225 degrees expected, atan2 reports -135; the difference of -360 becomes
// 0.
double wrapDegrees(double d) {
    while (d > 180) d -= 360;
    while (d <= -180) d += 360;
    return d;
}

// Counter-clockwise from the right, the way the knob's pointer angle is given.
double screenAngle(double dx, double dy) { return std::atan2(-dy, dx) * 180.0 / kPi; }

TEST(SkinImages, KnobPointerSweeps270DegreesFromLowerLeftToLowerRight) {
    const std::string geometry = readGeometryText();
    const std::vector<double> rgb = geometryNumbers(geometry, "knob_pointer_rgb");
    const std::vector<double> first = geometryNumbers(geometry, "knob_first_angle_deg");
    const std::vector<double> last = geometryNumbers(geometry, "knob_last_angle_deg");
    ASSERT_EQ(rgb.size(), 3u);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(last.size(), 1u);
    // Lower left at the minimum, lower right at the maximum, over the top.
    EXPECT_DOUBLE_EQ(first[0], 225.0);
    EXPECT_DOUBLE_EQ(last[0], -45.0);

    for (const int id : {102, 103}) {
        SCOPED_TRACE("image " + std::to_string(id));
        const SkinImage image = loadSkinImage(id);
        ASSERT_TRUE(image.loaded());
        // Knob frames are square, so the width also serves as the frame height, and the knob turns
        // about the middle of the frame.
        const int size = image.width;
        const double mid = size / 2.0;
        for (int k = 0; k < 97; ++k) {
            const Centroid p = centroidOf(image, size, k, [&](int, int, const Rgba& px) {
                // The distance is the sum of the three channel differences. The limit of 60 admits
                // slight shading of the pointer colour, and the alpha test drops its blended outer
                // edge.
                const double d = std::abs(px.r - rgb[0]) + std::abs(px.g - rgb[1]) + std::abs(px.b - rgb[2]);
                return px.a > 200 && d < 60 ? 1.0 : 0.0;
            });
            ASSERT_GT(p.weight, 10) << "no pointer in frame " << k;
            // 97 frames make 96 steps, each 270 / 96 = 2.8125 degrees clockwise. Frame 48 is
            // expected at 225 - 135 = 90, straight up. The tolerance of 2 degrees is smaller than
            // one step, so a pointer drawn at its neighbour's angle fails.
            const double expected = first[0] + (last[0] - first[0]) * k / 96.0;
            EXPECT_NEAR(wrapDegrees(screenAngle(p.x - mid, p.y - mid) - expected), 0.0, 2.0) << "frame " << k;
        }
    }
}

TEST(SkinImages, SelectorPointsLeftUpRight) {
    const SkinImage image = loadSkinImage(104);
    ASSERT_TRUE(image.loaded());
    const double expected[] = {180.0, 90.0, 0.0};
    for (int k = 0; k < 3; ++k) {
        // The cream index line on the pointer bar, away from the hub.
        const Centroid p = centroidOf(image, 40, k, [](int x, int y, const Rgba& px) {
            // The frame is 40 by 40 with its hub at (20, 20). Leaving out everything within 6
            // pixels of it keeps bright hub pixels from pulling the centroid towards the middle,
            // where the angle would mean little.
            const double r = std::hypot(x + 0.5 - 20.0, y + 0.5 - 20.0);
            return px.a > 200 && r > 6 && luminance(px) > 200 && px.r - px.b < 40 ? 1.0 : 0.0;
        });
        ASSERT_GT(p.weight, 5) << "frame " << k;
        EXPECT_NEAR(wrapDegrees(screenAngle(p.x - 20.0, p.y - 20.0) - expected[k]), 0.0, 4.0)
            << "frame " << k;
    }
}

TEST(SkinImages, SwitchIndicatorsSitInTheClickZoneOfTheirPosition) {
    // Slide switch: the orange grip line in the top, middle or bottom third.
    const SkinImage slide = loadSkinImage(110);
    ASSERT_TRUE(slide.loaded());
    for (int k = 0; k < 3; ++k) {
        // The frame is 84 tall, so each third is 28 pixels. The grip of frame 1 must have its
        // centre from 28 up to, but not including, 56.
        const Centroid p = centroidOf(slide, 84, k, [](int, int, const Rgba& px) {
            return px.a > 200 && px.r > 180 && px.r - px.b > 100 ? 1.0 : 0.0;
        });
        ASSERT_GT(p.weight, 5) << "frame " << k;
        EXPECT_GE(p.y, 28.0 * k) << "frame " << k;
        EXPECT_LT(p.y, 28.0 * (k + 1)) << "frame " << k;
    }
    // Toggle: the lever thrown into the left half when off, the right half when on.
    const SkinImage toggle = loadSkinImage(109);
    ASSERT_TRUE(toggle.loaded());
    for (int k = 0; k < 2; ++k) {
        // Opacity itself is the weight here, so the whole drawing counts whatever its colour. The
        // middle of the frame is x = 20, and the limits of 18 and 22 demand a lean of more than
        // two pixels to the proper side.
        const Centroid p = centroidOf(toggle, 30, k, [](int, int, const Rgba& px) { return px.a / 255.0; });
        if (k == 0) {
            EXPECT_LT(p.x, 18.0);
        } else {
            EXPECT_GT(p.x, 22.0);
        }
    }
    // Reference read-out: the lit dot under the quarter that selects it.
    const SkinImage reference = loadSkinImage(108);
    ASSERT_TRUE(reference.loaded());
    for (int k = 0; k < 4; ++k) {
        // Only rows 18 to 29 are searched, which keeps similar colours higher in the frame out of
        // the result. The quarters are 10 pixels wide, so the dot is expected at x = 5, 15, 25 and
        // 35.
        const Centroid p = centroidOf(reference, 30, k, [](int, int y, const Rgba& px) {
            return y >= 18 && px.r > 200 && px.g > 120 && px.b < 110 ? 1.0 : 0.0;
        });
        ASSERT_GT(p.weight, 3) << "frame " << k;
        EXPECT_NEAR(p.x, 5.0 + 10.0 * k, 1.5) << "frame " << k;
    }
}

TEST(SkinImages, LitFramesGlow) {
    // Peak LED: a dark lens, then a bright red one with a halo around it.
    const SkinImage led = loadSkinImage(107);
    ASSERT_TRUE(led.loaded());
    const Rgba dark = led.at(0, 28, 15, 15);
    const Rgba lit = led.at(1, 28, 15, 15);
    EXPECT_GT(lit.r, 220);
    EXPECT_LT(lit.g, 130);
    EXPECT_LT(lit.b, 130);
    EXPECT_LT(dark.r, 130);
    // Counts the pixels that are not fully clear, however faint, so a soft halo counts in full.
    // The lit frame must cover over 100 more of its 784 pixels than the dark one.
    auto covered = [&](int frame) {
        int n = 0;
        for (int y = 0; y < 28; ++y)
            for (int x = 0; x < 28; ++x) n += led.at(frame, 28, x, y).a > 0;
        return n;
    };
    EXPECT_GT(covered(1), covered(0) + 100);

    // Lamp button: the lens is much brighter when lit.
    const SkinImage button = loadSkinImage(111);
    ASSERT_TRUE(button.loaded());
    auto lensBrightness = [&](int frame) {
        double sum = 0;
        for (int y = 10; y < 20; ++y)
            for (int x = 14; x < 26; ++x) sum += luminance(button.at(frame, 30, x, y));
        // The sampled area is 12 columns by 10 rows, hence 120 pixels; changing the loop limits
        // means changing this divisor too.
        return sum / 120.0;
    };
    EXPECT_GT(lensBrightness(1), lensBrightness(0) + 80.0);
}

TEST(SkinImages, PanelIsCalmAndDarkUnderTheGainReadouts) {
    const SkinImage panel = loadSkinImage(101);
    ASSERT_TRUE(panel.loaded());
    // Left, top, right and bottom in 1x panel pixels, the last two exclusive: each box is 30 by
    // 12, or 360 pixels.
    const int boxes[2][4] = {{110, 149, 140, 161}, {380, 149, 410, 161}};
    for (const auto& box : boxes) {
        double sum = 0, squares = 0;
        int n = 0;
        for (int y = box[1]; y < box[3]; ++y)
            for (int x = box[0]; x < box[2]; ++x) {
                const double l = luminance(panel.at(x, y));
                sum += l;
                squares += l * l;
                ++n;
            }
        const double mean = sum / n;
        // The variance is the mean of the squares less the square of the mean. With half the
        // pixels at 10 and half at 14 that is 148 - 144 = 4, a deviation of 2, which already fails
        // the limit below. On a plain ground rounding can push the difference slightly below zero,
        // so it is held at 0 before the root.
        const double deviation = std::sqrt(std::max(0.0, squares / n - mean * mean));
        EXPECT_LT(mean, 40.0) << "grey 168 text needs a dark ground at x " << box[0];
        EXPECT_LT(deviation, 2.0) << "ground under the text is not plain at x " << box[0];
    }
}

// The names of the three meter switches are printed alike: none dimmer than the others (beyond what
// the sub-pixel placement of the letters gives).
TEST(SkinImages, MeterSwitchNamesAreEquallyBright) {
    const SkinImage panel = loadSkinImage(101);
    ASSERT_TRUE(panel.loaded());
    struct Legend {
        const char* name;
        int left, top, right, bottom;  // a box around the printed word
    };
    const Legend legends[] = {
        {"VU REF", 160, 39, 200, 50},
        {"HOLD", 240, 35, 280, 46},
        {"METER", 315, 35, 365, 46},
    };
    // The brightest pixel stands for each word, because an average would also depend on how much
    // of its box the letters fill.
    double brightest[3] = {};
    for (int i = 0; i < 3; ++i) {
        const Legend& l = legends[i];
        for (int y = l.top; y < l.bottom; ++y)
            for (int x = l.left; x < l.right; ++x)
                brightest[i] = std::max(brightest[i], luminance(panel.at(x, y)));
        EXPECT_GT(brightest[i], 150.0) << l.name << " is printed";
    }
    // The first name is the yardstick: if it peaks at 200, the other two must peak between 180 and
    // 220. A name that is too bright fails just as a dim one does.
    for (int i = 1; i < 3; ++i)
        EXPECT_NEAR(brightest[i], brightest[0], 20.0) << legends[i].name << " against " << legends[0].name;
}

}  // namespace
}  // namespace ferrox::artwork
