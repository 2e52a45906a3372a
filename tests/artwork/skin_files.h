// Reading the committed skin: decoded PNG strips and the numbers of geometry.json.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ferrox::artwork {

struct Rgba {
    int r, g, b, a;
};

// One decoded skin image, always expanded to RGBA; `components` is what the file itself holds.
struct SkinImage {
    int width = 0;
    int height = 0;
    int components = 0;
    std::vector<std::uint8_t> pixels;

    bool loaded() const { return !pixels.empty(); }
    Rgba at(int x, int y) const;
    // Pixel (x, y) of frame k of a vertical strip whose frames are frameHeight tall.
    Rgba at(int frame, int frameHeight, int x, int y) const { return at(x, frame * frameHeight + y); }
};

// Image `id` at 1x, or from the art of a scale ("x1.25", ..., "x2").
SkinImage loadSkinImage(int id, const std::string& scaleFolder = "");

// The text of geometry.json, and the number or number array stored under a key ("key": 1.5 or [..]).
std::string readGeometryText();
std::vector<double> geometryNumbers(const std::string& text, const std::string& key);

double luminance(const Rgba& p);

constexpr double kPi = 3.14159265358979323846;

}  // namespace ferrox::artwork
