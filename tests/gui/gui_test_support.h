// Shared pieces of the toolkit tests: a listener that logs what the controls tell it (the editor that
// logs is logging_editor.h's), PNG encoding for images made in the test, and resource tables
// registered for one test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gui/vstgui.h"
#include "platform/os/resource_lookup.h"
#include "tests/gui/logging_editor.h"

namespace guitest {

// Logs "begin T", "end T", "changed T V" (V with three decimals) and "modifier T B".
struct EventLog {
    std::vector<std::string> lines;
    void add(const std::string& line) { lines.push_back(line); }
};

class RecordingListener : public VSTGUI::CControlListener {
  public:
    explicit RecordingListener(EventLog& eventLog) : log(eventLog) {}
    void valueChanged(VSTGUI::CDrawContext*, VSTGUI::CControl* control) override;
    long controlModifierClicked(VSTGUI::CDrawContext*, VSTGUI::CControl* control, long button) override;

    long modifierAnswer = 0;  // what controlModifierClicked answers
    // The dirty state of the control when valueChanged arrived.
    bool lastWasDirty = false;

  private:
    EventLog& log;
};

std::string changed(long tag, float value);

// Straight RGB or RGBA bytes, rows top first, encoded as PNG.
std::vector<unsigned char> encodePng(int width, int height, int components,
                                     const std::vector<unsigned char>& pixels);

// A PNG film strip of `frames` frames of width x frameHeight, frame k filled with opaque grey k * 10.
std::vector<unsigned char> filmStripPng(int width, int frameHeight, int frames);

// Registers id -> bytes as "PNG" resources for the lifetime of the object.
class ScopedPngResources {
  public:
    explicit ScopedPngResources(std::vector<std::pair<int, std::vector<unsigned char>>> images);
    ~ScopedPngResources();
    ScopedPngResources(const ScopedPngResources&) = delete;
    ScopedPngResources& operator=(const ScopedPngResources&) = delete;

  private:
    std::vector<std::pair<int, std::vector<unsigned char>>> owned;
    std::vector<ferrox::os::EmbeddedResource> table;
};

// The red, green, blue and alpha bytes of a surface pixel.
struct Rgba {
    unsigned r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};
Rgba rgba(std::uint32_t pixel);

}  // namespace guitest
