// Fakes and helpers shared by the control tests: a clock the test drives, a listener that logs what
// the controls tell it (the editor that logs is tests/gui/logging_editor.h's), and small film strips whose
// frames identify themselves.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gui/cbitmap.h"
#include "platform/gui/ccontrol.h"
#include "platform/gui/ccontrollistener.h"
#include "platform/os/tick_count.h"
#include "tests/gui/logging_editor.h"

namespace ferrox::test {

// Replaces the tick count for the lifetime of the object.
class ManualClock {
  public:
    explicit ManualClock(std::uint32_t start) {
        now().store(start);
        os::setTickCountSourceForTesting([] { return now().load(); });
    }
    ~ManualClock() { os::setTickCountSourceForTesting(nullptr); }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void set(std::uint32_t ms) { now().store(ms); }

  private:
    static std::atomic<std::uint32_t>& now() {
        static std::atomic<std::uint32_t> value{0};
        return value;
    }
};

// One log for the editor's edit brackets (guitest::LoggingEditor) and the listener's reports, so their
// order can be checked.
using EventLog = std::vector<std::string>;

class FakeListener final : public VSTGUI::CControlListener {
  public:
    explicit FakeListener(EventLog& eventLog) : log(eventLog) {}
    void valueChanged(VSTGUI::CDrawContext*, VSTGUI::CControl* control) override {
        log.push_back("value " + std::to_string(control->getTag()));
        values.push_back(control->getValue());
    }
    long controlModifierClicked(VSTGUI::CDrawContext*, VSTGUI::CControl*, long) override {
        ++modifierClicks;
        return takeModifierClicks ? 1 : 0;
    }

    bool takeModifierClicks = false;
    int modifierClicks = 0;
    std::vector<float> values;  // the value of each report, in order

  private:
    EventLog& log;
};

// A strip of `frames` frames of width x frameHeight, transparent except pixel (column, top row of
// frame k) = 0xff000000 | ((k + 1) << shift), so a drawn frame can be read back from that pixel.
inline VSTGUI::CBitmap* makeNumberedStrip(int width, int frameHeight, int frames, int column, int shift) {
    auto* strip = new VSTGUI::CBitmap(width, frameHeight * frames);
    for (int k = 0; k < frames; ++k)
        strip->getPixels()[k * frameHeight * width + column] =
            0xff000000u | (static_cast<std::uint32_t>(k + 1) << shift);
    return strip;
}

// The frame number read back from a pixel written by a numbered strip; -1 where nothing was drawn.
inline int frameFromPixel(std::uint32_t pixel, int shift) {
    return static_cast<int>((pixel >> shift) & 0xffu) - 1;
}

struct ForgetView {
    void operator()(VSTGUI::CReferenceCounter* object) const { object->forget(); }
};

}  // namespace ferrox::test
