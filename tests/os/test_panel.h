// The controls that the window back-end tests put on a frame: a film-strip knob, a two-position switch
// and a text field over a shaded ground, 200 x 100 pixels. Built the same on any frame, so a window's
// screenshot can be compared with a headless render.
#pragma once

#include <cstdint>

#include "platform/gui/vstgui.h"

namespace ostest {

// 97 frames of 60 x 60, frame k a disc of a colour of its own on a transparent ground.
inline VSTGUI::CBitmap* knobStrip() {
    auto* strip = new VSTGUI::CBitmap(60, 60 * 97);
    for (int k = 0; k < 97; ++k)
        for (int i = 0; i < 60 * 60; ++i) {
            const int x = i % 60, y = i / 60;
            const bool disc = (x - 30) * (x - 30) + (y - 30) * (y - 30) < 900;
            strip->getPixels()[k * 3600 + i] = disc ? 0xff003000u | static_cast<std::uint32_t>(k * 2) << 16 |
                                                          static_cast<std::uint32_t>(255 - k)
                                                    : 0u;
        }
    return strip;
}

inline VSTGUI::CBitmap* switchStrip() {
    auto* strip = new VSTGUI::CBitmap(40, 60);
    for (int i = 0; i < 40 * 60; ++i) strip->getPixels()[i] = i < 40 * 30 ? 0xff802020u : 0xff20c040u;
    return strip;
}

struct Panel {
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 100;

    explicit Panel(void* parent)
        : frame(new VSTGUI::CFrame(VSTGUI::CRect(0, 0, kWidth, kHeight), parent, nullptr)) {
        using namespace VSTGUI;
        auto* ground = new CBitmap(kWidth, kHeight);
        for (int i = 0; i < kWidth * kHeight; ++i)
            ground->getPixels()[i] = 0xff000040u | static_cast<std::uint32_t>(i % kWidth) << 8;
        frame->setBackground(ground);
        ground->forget();
        CBitmap* k = knobStrip();
        knob = new CAnimKnob(CRect(10, 10, 70, 70), nullptr, 0, 97, 60, k);
        k->forget();
        knob->setValue(0.25f);
        knob->setWheelInc(0.125f);
        CBitmap* s = switchStrip();
        toggle = new CHorizontalSwitch(CRect(100, 10, 140, 40), nullptr, 1, 2, 30, 2, s);
        s->forget();
        text = new CTextEdit(CRect(100, 60, 160, 75), nullptr, 2, "abc");
        frame->addView(knob);
        frame->addView(toggle);
        frame->addView(text);
    }
    ~Panel() { frame->forget(); }
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    VSTGUI::CFrame* frame;
    VSTGUI::CAnimKnob* knob;
    VSTGUI::CHorizontalSwitch* toggle;
    VSTGUI::CTextEdit* text;
};

}  // namespace ostest
