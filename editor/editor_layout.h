// The panel's layout: every view of the editor with its rectangle, tag, image and strip, in the order
// the views are added to the frame (later ones are drawn over earlier ones), and the settings made once
// all of them exist.
#pragma once

#include <array>
#include <cstdint>

#include "parameters/edition.h"
#include "platform/gui/cgeometry.h"

namespace ferrox::layout {

constexpr int kFirstImageId = 101;
constexpr int kImageCount = 11;
constexpr int kBackgroundImage = 101;
constexpr int kHoldNeedleImage = 106;
constexpr int kPeakLedImage = 107;
// The art of image `id` for the screen scale kScales[scaleIndex] (resources/skin/x1.25 ... x2).
constexpr int imageIdAtScale(int id, int scaleIndex) { return id + 1000 * scaleIndex; }

constexpr long kInputGainTextTag = 1001;
constexpr long kOutputGainTextTag = 1002;
// A parameter's control is tagged with the parameter's index in the edition the editor draws.
constexpr long tagOf(ParameterId id) { return parameterIndex(kEditorEdition, id); }
constexpr int kParameterControlCount = parameterCount(kEditorEdition);  // tags 0 .. count - 1
constexpr int kInputGainParameter = tagOf(ParameterId::input);
constexpr int kOutputGainParameter = tagOf(ParameterId::output);

// The parameter a gain field shows: 0 for kInputGainTextTag, 1 for kOutputGainTextTag.
constexpr int gainTextParameter(long tag) {
    return tag == kInputGainTextTag ? kInputGainParameter : kOutputGainParameter;
}

enum class Kind {
    steppedKnob,
    linearKnob,
    gainText,
    horizontalSwitch,
    verticalSwitch,
    onOffButton,
    vuMeter,
    peakLed
};

struct ViewRow {
    Kind kind;
    long tag;            // parameter index, a text tag, or -1 for the meters
    VSTGUI::CRect rect;  // empty for the LED, whose square follows its image's width (kPeakLedRight)
    int imageId;         // 0: none
    long subPixmaps;     // frames of the strip
    VSTGUI::CCoord frameHeight;
    long positions;  // switches
};

constexpr int kViewCount = 21;
constexpr std::array<ViewRow, kViewCount> kViews{{
    {Kind::steppedKnob, tagOf(ParameterId::input), {30, 67, 110, 147}, 102, 97, 80, 0},
    {Kind::steppedKnob, tagOf(ParameterId::output), {410, 67, 490, 147}, 102, 97, 80, 0},
    {Kind::gainText, kInputGainTextTag, {110, 149, 140, 161}, 0, 0, 0, 0},
    {Kind::gainText, kOutputGainTextTag, {380, 149, 410, 161}, 0, 0, 0, 0},
    {Kind::linearKnob, tagOf(ParameterId::eqRecLo), {30, 220, 90, 280}, 103, 97, 60, 0},
    {Kind::linearKnob, tagOf(ParameterId::eqRecHi), {140, 220, 200, 280}, 103, 97, 60, 0},
    {Kind::linearKnob, tagOf(ParameterId::eqRepLo), {320, 220, 380, 280}, 103, 97, 60, 0},
    {Kind::linearKnob, tagOf(ParameterId::eqRepHi), {430, 220, 490, 280}, 103, 97, 60, 0},
    {Kind::linearKnob, tagOf(ParameterId::hbFreq), {30, 330, 90, 390}, 103, 97, 60, 0},
    {Kind::linearKnob, tagOf(ParameterId::hbStrength), {140, 330, 200, 390}, 103, 97, 60, 0},
    {Kind::linearKnob, tagOf(ParameterId::hissLevel), {430, 330, 490, 390}, 103, 97, 60, 0},
    {Kind::horizontalSwitch, tagOf(ParameterId::eqCurve), {240, 230, 280, 270}, 104, 3, 40, 3},
    {Kind::verticalSwitch, tagOf(ParameterId::hbAttenuation), {212, 317, 240, 401}, 110, 3, 84, 3},
    {Kind::horizontalSwitch, tagOf(ParameterId::hbOn), {94, 401, 134, 431}, 109, 2, 30, 2},
    {Kind::horizontalSwitch, tagOf(ParameterId::hissOn), {440, 401, 480, 431}, 109, 2, 30, 2},
    {Kind::onOffButton, tagOf(ParameterId::anarchy), {386, 188, 426, 218}, 111, 2, 30, 0},
    {Kind::horizontalSwitch, tagOf(ParameterId::vuRef), {160, 5, 200, 35}, 108, 4, 30, 4},
    {Kind::horizontalSwitch, tagOf(ParameterId::vuHold), {240, 0, 280, 30}, 109, 2, 30, 2},
    {Kind::horizontalSwitch, tagOf(ParameterId::vuPath), {320, 0, 360, 30}, 109, 2, 30, 2},
    {Kind::vuMeter, -1, {165, 62, 355, 152}, 105, 130, 90, 0},
    {Kind::peakLed, -1, {}, 107, 2, 0, 0},
}};

// A parameter index has at most one control, whose tag it is (a parameter the panel does not show has
// none: the host's own controls reach it); the gain fields and the meters are the other rows. The
// editor keeps its controls in an array indexed by that tag.
constexpr bool eachParameterHasAtMostOneControl() {
    int seen[kParameterControlCount] = {};
    for (const ViewRow& row : kViews) {
        const bool other =
            row.kind == Kind::gainText || row.kind == Kind::vuMeter || row.kind == Kind::peakLed;
        if (other) {
            if (row.kind == Kind::gainText && row.tag != kInputGainTextTag && row.tag != kOutputGainTextTag)
                return false;
            continue;
        }
        if (row.tag < 0 || row.tag >= kParameterControlCount) return false;
        ++seen[row.tag];
    }
    for (int count : seen)
        if (count > 1) return false;
    return true;
}
static_assert(eachParameterHasAtMostOneControl(), "at most one control per parameter, tagged with its index");

// The LED is the square of the image's width whose top right corner is here.
constexpr VSTGUI::CCoord kPeakLedRight = 356;
constexpr VSTGUI::CCoord kPeakLedTop = 71;

// Gain fields: (x, 149, x + 30, 161), just below each gain knob toward the middle of the panel.
constexpr VSTGUI::CCoord kGainTextTop = 149;
constexpr VSTGUI::CCoord kGainTextWidth = 30;
constexpr VSTGUI::CCoord kGainTextHeight = 12;
constexpr unsigned char kGainTextGrey = 168;

// The needle frames that point at the meter's twelve scale marks.
constexpr std::array<std::uint32_t, 12> kVuScaleFrames{4, 21, 32, 42, 56, 65, 74, 84, 97, 109, 123, 129};

// Knob tuning applied after every view exists; every parameter control's default (what a Ctrl-click
// restores) is its parameter's default, except the on/off button's, which keeps the toolkit's.
struct KnobTuning {
    ParameterId parameter;
    float dragRange;
    float stepCount;  // 0: not a stepped knob
};
constexpr float kKnobWheelStep = 0.125f;
constexpr std::array<KnobTuning, 9> kKnobTunings{{
    {ParameterId::input, 480.f, 48.f},  // linked to the output knob
    {ParameterId::output, 480.f, 48.f},
    {ParameterId::eqRecLo, 400.f, 0.f},
    {ParameterId::eqRecHi, 560.f, 0.f},
    {ParameterId::eqRepLo, 400.f, 0.f},
    {ParameterId::eqRepHi, 560.f, 0.f},
    {ParameterId::hbFreq, 400.f, 0.f},
    {ParameterId::hbStrength, 400.f, 0.f},
    {ParameterId::hissLevel, 450.f, 0.f},
}};

}  // namespace ferrox::layout
