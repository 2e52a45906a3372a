// Straight (not premultiplied) 8-bit colour as the toolkit's callers give it.
#pragma once

#include <cstdint>

namespace VSTGUI {

struct CColor {
    unsigned char red = 0;
    unsigned char green = 0;
    unsigned char blue = 0;
    unsigned char alpha = 255;

    constexpr bool operator==(const CColor& o) const {
        return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
    }
    constexpr bool operator!=(const CColor& o) const { return !(*this == o); }
};

constexpr CColor MakeCColor(unsigned char red, unsigned char green, unsigned char blue,
                            unsigned char alpha = 255) {
    return CColor{red, green, blue, alpha};
}

constexpr CColor kTransparentCColor = {255, 255, 255, 0};
constexpr CColor kBlackCColor = {0, 0, 0, 255};
constexpr CColor kWhiteCColor = {255, 255, 255, 255};
constexpr CColor kGreyCColor = {127, 127, 127, 255};
constexpr CColor kRedCColor = {255, 0, 0, 255};
constexpr CColor kMagentaCColor = {255, 0, 255, 255};

// Surface pixels are 32-bit words 0xAARRGGBB (bytes B, G, R, A in memory), premultiplied by alpha.
constexpr std::uint32_t packPremultiplied(const CColor& c) {
    const unsigned a = c.alpha;
    const unsigned r = c.red * a / 255u;
    const unsigned g = c.green * a / 255u;
    const unsigned b = c.blue * a / 255u;
    return (static_cast<std::uint32_t>(a) << 24) | (r << 16) | (g << 8) | b;
}

}  // namespace VSTGUI
