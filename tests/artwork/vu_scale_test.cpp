// The printed VU scale against the needle strips: every mark where the needle of its frame points.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "tests/artwork/skin_files.h"

namespace ferrox::artwork {
namespace {

// Top left of the meter window on the panel; the needle strips are drawn there.
constexpr int kMeterLeft = 165;
constexpr int kMeterTop = 62;
constexpr int kFrameWidth = 190;
constexpr int kFrameHeight = 90;
constexpr int kFrames = 130;

const int kMarkFrames[12] = {4, 21, 32, 42, 56, 65, 74, 84, 97, 109, 123, 129};

struct Geometry {
    double pivotX = 0, pivotY = 0, length = 0, tickInner = 0, tickOuter = 0, bandInner = 0, bandOuter = 0;
    std::vector<double> frameAngles, markFrames, markAngles;
};

Geometry readGeometry() {
    const std::string text = readGeometryText();
    Geometry g;
    const std::vector<double> pivot = geometryNumbers(text, "needle_pivot");
    const std::vector<double> length = geometryNumbers(text, "needle_length");
    const std::vector<double> ticks = geometryNumbers(text, "mark_tick_radii");
    const std::vector<double> band = geometryNumbers(text, "red_zone_radii");
    if (pivot.size() == 2 && length.size() == 1 && ticks.size() == 2 && band.size() == 2) {
        g.pivotX = pivot[0];
        g.pivotY = pivot[1];
        g.length = length[0];
        g.tickInner = ticks[0];
        g.tickOuter = ticks[1];
        g.bandInner = band[0];
        g.bandOuter = band[1];
    }
    g.frameAngles = geometryNumbers(text, "needle_frame_angles_deg");
    g.markFrames = geometryNumbers(text, "mark_frames");
    g.markAngles = geometryNumbers(text, "mark_angles_deg");
    return g;
}

// Clockwise from straight up about the pivot, like the geometry file.
double needleAngle(double dx, double dy) { return std::atan2(dx, -dy) * 180.0 / kPi; }

struct Ray {
    double angle = 0;   // weighted mean angle, degrees
    double weight = 0;  // total weight found
    double reach = 0;   // farthest solid pixel from the pivot
};

// The needle of one frame, measured from its pixels: alpha-weighted mean angle of its outer part.
Ray measureNeedle(const SkinImage& strip, int frame, const Geometry& g) {
    Ray ray;
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x) {
            const Rgba p = strip.at(frame, kFrameHeight, x, y);
            if (p.a == 0) continue;
            const double dx = x + 0.5 - g.pivotX, dy = y + 0.5 - g.pivotY;
            const double r = std::hypot(dx, dy);
            if (p.a >= 128) ray.reach = std::max(ray.reach, r);
            if (r < 0.6 * g.length) continue;
            ray.angle += p.a * needleAngle(dx, dy);
            ray.weight += p.a;
        }
    if (ray.weight > 0) ray.angle /= ray.weight;
    return ray;
}

// Printed ink on the panel's meter face near one angle, between two radii about the pivot.
Ray measureInk(const SkinImage& panel, double aroundDeg, double halfWidthDeg, double r0, double r1,
               const Geometry& g) {
    Ray ray;
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x) {
            const double dx = x + 0.5 - g.pivotX, dy = y + 0.5 - g.pivotY;
            const double r = std::hypot(dx, dy);
            const double a = needleAngle(dx, dy);
            if (r < r0 || r > r1 || std::abs(a - aroundDeg) > halfWidthDeg) continue;
            // Ink is whatever is much darker than the cream card (black and red print alike).
            const double ink = std::max(0.0, 190.0 - luminance(panel.at(kMeterLeft + x, kMeterTop + y)));
            ray.angle += ink * a;
            ray.weight += ink;
        }
    if (ray.weight > 0) ray.angle /= ray.weight;
    return ray;
}

TEST(VuScale, GeometryHasTheEditorsMarkFramesAndAMonotonicSweep) {
    const Geometry g = readGeometry();
    ASSERT_GT(g.length, 0.0);
    ASSERT_EQ(g.frameAngles.size(), static_cast<std::size_t>(kFrames));
    ASSERT_EQ(g.markFrames.size(), 12u);
    ASSERT_EQ(g.markAngles.size(), 12u);
    for (int k = 1; k < kFrames; ++k) EXPECT_GT(g.frameAngles[k], g.frameAngles[k - 1]) << "frame " << k;
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(g.markFrames[i], kMarkFrames[i]);
        EXPECT_NEAR(g.markAngles[i], g.frameAngles[kMarkFrames[i]], 1e-6) << "mark " << i;
    }
}

TEST(VuScale, EveryNeedleFramePointsAtItsAngle) {
    const Geometry g = readGeometry();
    ASSERT_EQ(g.frameAngles.size(), static_cast<std::size_t>(kFrames));
    for (const int id : {105, 106}) {
        SCOPED_TRACE("image " + std::to_string(id));
        const SkinImage strip = loadSkinImage(id);
        ASSERT_TRUE(strip.loaded());
        for (int k = 0; k < kFrames; ++k) {
            const Ray needle = measureNeedle(strip, k, g);
            ASSERT_GT(needle.weight, 0.0) << "no needle in frame " << k;
            EXPECT_NEAR(needle.angle, g.frameAngles[k], 0.3) << "frame " << k;
            EXPECT_NEAR(needle.reach, g.length, 1.5) << "frame " << k;
        }
    }
}

TEST(VuScale, HoldNeedleHasItsOwnColour) {
    const SkinImage live = loadSkinImage(105), hold = loadSkinImage(106);
    ASSERT_TRUE(live.loaded());
    ASSERT_TRUE(hold.loaded());
    auto meanSolid = [](const SkinImage& s) {
        double r = 0, g = 0, b = 0, n = 0;
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) {
                const Rgba p = s.at(x, y);
                if (p.a < 250) continue;
                r += p.r, g += p.g, b += p.b, n += 1;
            }
        return std::array<double, 3>{r / n, g / n, b / n};
    };
    const auto a = meanSolid(live), b = meanSolid(hold);
    EXPECT_GT(std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]), 120.0);
}

TEST(VuScale, PrintedMarksLieOnTheNeedleLines) {
    const Geometry g = readGeometry();
    const SkinImage needles = loadSkinImage(105);
    const SkinImage panel = loadSkinImage(101);
    ASSERT_TRUE(needles.loaded());
    ASSERT_TRUE(panel.loaded());
    ASSERT_EQ(g.markAngles.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        const double needle = measureNeedle(needles, kMarkFrames[i], g).angle;
        // The outer part of the tick, clear of the arc and the red band below and the numbers above.
        const Ray tick = measureInk(panel, needle, 1.8, g.tickOuter - 6.0, g.tickOuter - 0.5, g);
        EXPECT_GT(tick.weight, 300.0) << "no printed mark near frame " << kMarkFrames[i];
        EXPECT_NEAR(tick.angle, needle, 0.35) << "mark of frame " << kMarkFrames[i];
        EXPECT_NEAR(tick.angle, g.markAngles[i], 0.35) << "mark of frame " << kMarkFrames[i];
        // Nothing printed in the same band half way to the next mark.
        if (i + 1 < 12) {
            const double gap = (g.markAngles[i] + g.markAngles[i + 1]) / 2.0;
            EXPECT_LT(measureInk(panel, gap, 1.8, g.tickOuter - 6.0, g.tickOuter - 0.5, g).weight, 150.0)
                << "stray ink between the marks of frames " << kMarkFrames[i] << " and "
                << kMarkFrames[i + 1];
        }
    }
}

// The needle at rest touches no print: no ink on the card within two pixels of it (where it crosses
// the card, clear of the window's bottom edge). At the other stop it points at the last mark.
TEST(VuScale, NeedleAtRestTouchesNoPrint) {
    const Geometry g = readGeometry();
    const SkinImage needles = loadSkinImage(105);
    const SkinImage panel = loadSkinImage(101);
    ASSERT_TRUE(needles.loaded());
    ASSERT_TRUE(panel.loaded());
    {
        const int frame = 0;
        int checked = 0, touching = 0;
        for (int y = 0; y < kFrameHeight; ++y)
            for (int x = 0; x < kFrameWidth; ++x) {
                if (needles.at(frame, kFrameHeight, x, y).a < 32) continue;
                if (std::hypot(x + 0.5 - g.pivotX, y + 0.5 - g.pivotY) < 0.6 * g.length) continue;
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx) {
                        const int px = x + dx, py = y + dy;
                        if (px < 0 || py < 0 || px >= kFrameWidth || py >= kFrameHeight) continue;
                        if (needles.at(frame, kFrameHeight, px, py).a >= 32) continue;  // the needle itself
                        ++checked;
                        touching += luminance(panel.at(kMeterLeft + px, kMeterTop + py)) < 130.0;
                    }
            }
        EXPECT_GT(checked, 100) << "frame " << frame;
        EXPECT_EQ(touching, 0) << "printed pixels beside the needle of frame " << frame;
    }
}

TEST(VuScale, RedZoneRunsFromZeroVuToTheEnd) {
    const Geometry g = readGeometry();
    const SkinImage panel = loadSkinImage(101);
    ASSERT_TRUE(panel.loaded());
    ASSERT_EQ(g.frameAngles.size(), static_cast<std::size_t>(kFrames));
    const double r = (g.bandInner + g.bandOuter) / 2.0;
    for (int k = 0; k < kFrames; ++k) {
        const double a = g.frameAngles[k] * kPi / 180.0;
        const int x = static_cast<int>(std::floor(g.pivotX + r * std::sin(a)));
        const int y = static_cast<int>(std::floor(g.pivotY - r * std::cos(a)));
        const Rgba p = panel.at(kMeterLeft + x, kMeterTop + y);
        const bool red = p.r > 150 && p.g < 90 && p.b < 90;
        if (k >= 86 && k <= 127) {
            EXPECT_TRUE(red) << "frame " << k;
        } else if (k <= 81) {
            EXPECT_FALSE(red) << "frame " << k;
        }
    }
}

}  // namespace
}  // namespace ferrox::artwork
