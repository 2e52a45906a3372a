// A window without a screen: keeps what was presented, for tests and screenshots, and hands input that
// a test makes in window pixels to its sink as a real back-end would.
#pragma once

#include <vector>

#include "platform/os/window.h"

namespace ferrox::os {

class HeadlessWindow final : public Window {
  public:
    HeadlessWindow(int width, int height, WindowEventSink* sink = nullptr);

    void present(const Surface& surface, int x, int y, int w, int h) override;
    void pumpEvents() override {}
    void setKeyboardWanted(bool wanted) override { keyboardWanted_ = wanted; }
    void* nativeHandle() const override { return nullptr; }
    int width() const override { return width_; }
    int height() const override { return height_; }

    // The pixels presented so far (0 where nothing was presented yet), rows top first.
    const std::vector<std::uint32_t>& presentedPixels() const { return pixels_; }
    int presentCount() const { return presents_; }
    bool keyboardWanted() const { return keyboardWanted_; }
    // Where input in window pixels goes (the frame's bridge), or null.
    WindowEventSink* eventSink() const { return sink_; }

  private:
    int width_;
    int height_;
    int presents_ = 0;
    bool keyboardWanted_ = false;
    WindowEventSink* sink_;
    std::vector<std::uint32_t> pixels_;
};

}  // namespace ferrox::os
