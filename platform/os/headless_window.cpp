#include "platform/os/headless_window.h"

#include <algorithm>
#include <cstring>

namespace ferrox::os {

HeadlessWindow::HeadlessWindow(int w, int h, WindowEventSink* sink)
    : width_(std::max(0, w)),
      height_(std::max(0, h)),
      sink_(sink),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0u) {}

void HeadlessWindow::present(const Surface& surface, int x, int y, int w, int h) {
    if (surface.pixels == nullptr || surface.width != width_ || surface.height != height_) return;
    // Clips to the window: x = -10 with w = 30 copies columns 0 to 19.
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(width_, x + w), y1 = std::min(height_, y + h);
    if (x1 <= x0 || y1 <= y0) return;
    for (int row = y0; row < y1; ++row) {
        const std::size_t at =
            static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x0);
        std::memcpy(&pixels_[at], surface.pixels + at,
                    static_cast<std::size_t>(x1 - x0) * sizeof(std::uint32_t));
    }
    // Rejected surfaces and empty rectangles returned earlier and are not counted.
    ++presents_;
}

}  // namespace ferrox::os
