#include "editor/ferrox_tapedeck_gui.h"

#include <cmath>
#include <thread>

#include "controls/ferrox_knob.h"
#include "controls/ferrox_knob_p.h"
#include "controls/ferrox_peak_led.h"
#include "controls/ferrox_vu.h"
#include "platform/vst/audioeffect.h"

using namespace VSTGUI;

namespace ferrox {

namespace {

constexpr VstInt32 kVuRefParameter = 10;
constexpr VstInt32 kVuHoldParameter = 11;

float storedValue(AudioEffect* effect, VstInt32 index) {
    return effect != nullptr ? effect->getParameter(index) : 0.0f;
}

}  // namespace

// A call from any thread that may touch the controls. The count is raised before controlsReady is
// read, and close clears controlsReady before it reads the count (both sequentially consistent), so
// either the call sees the controls gone or close sees the call and waits for it.
class FerroxTapedeckGUI::ControlsGuard {
  public:
    explicit ControlsGuard(FerroxTapedeckGUI& owner) : editor(owner) {
        editor.guardsInside.fetch_add(1, std::memory_order_seq_cst);
        ready = editor.feed.controlsReady.load(std::memory_order_seq_cst) != 0;
    }
    ~ControlsGuard() { editor.guardsInside.fetch_sub(1, std::memory_order_release); }
    ControlsGuard(const ControlsGuard&) = delete;
    ControlsGuard& operator=(const ControlsGuard&) = delete;

    bool valid() const { return ready; }

  private:
    FerroxTapedeckGUI& editor;
    bool ready = false;
};

FerroxTapedeckGUI::FerroxTapedeckGUI(AudioEffect* owner) : AEffGUIEditor(owner) {
    // The background's header gives the editor's size; its pixels are decoded only when the window opens.
    CCoord width = 0, height = 0;
    CBitmap::sizeOfResource(layout::kBackgroundImage, width, height);
    rect.top = 0;
    rect.left = 0;
    rect.bottom = static_cast<VstInt16>(height);
    rect.right = static_cast<VstInt16>(width);
}

FerroxTapedeckGUI::~FerroxTapedeckGUI() {
    if (frame != nullptr) close();
}

bool FerroxTapedeckGUI::open(void* parent) {
    if (frame != nullptr) close();
    AEffGUIEditor::open(parent);

    CBitmap* images[layout::kImageCount];
    for (int i = 0; i < layout::kImageCount; ++i) images[i] = new CBitmap(layout::kFirstImageId + i);
    setKnobMode(kLinearMode);

    CBitmap* background = images[layout::kBackgroundImage - layout::kFirstImageId];
    auto* newFrame = new CFrame(CRect(0, 0, background->getWidth(), background->getHeight()), parent, this);
    newFrame->setBackground(background);
    for (const layout::ViewRow& row : layout::kViews) newFrame->addView(makeView(row, images));
    applySettings();

    holdNeedle = images[layout::kHoldNeedleImage - layout::kFirstImageId];
    if (storedValue(effect, kVuHoldParameter) > 0.5f) vuMeter->setHoldBitmap(holdNeedle);
    vuMeter->setReferenceDb(vuReferenceDb(storedValue(effect, kVuRefParameter)));
    // The views hold their own references now; the hold needle's stays with the editor until close.
    for (CBitmap* image : images) {
        if (image != holdNeedle) image->forget();
    }

    frame = newFrame;
    feed.vuMeter = vuMeter;
    feed.peakLevel = &peakLed->peakLevel;
    feed.controlsReady.store(1, std::memory_order_release);
    return true;
}

CView* FerroxTapedeckGUI::makeView(const layout::ViewRow& row, CBitmap* const images[]) {
    CBitmap* image = row.imageId != 0 ? images[row.imageId - layout::kFirstImageId] : nullptr;
    switch (row.kind) {
        case layout::Kind::steppedKnob: {
            auto* knob = new FerroxKnobP(row.rect, this, row.tag, row.subPixmaps, row.frameHeight, image);
            (row.tag == 0 ? inputKnob : outputKnob) = knob;
            knob->setValue(storedValue(effect, static_cast<VstInt32>(row.tag)));
            return knob;
        }
        case layout::Kind::linearKnob: {
            auto* knob = new FerroxKnob(row.rect, this, row.tag, row.subPixmaps, row.frameHeight, image);
            FerroxKnob** const slots[] = {&recLoKnob,  &recHiKnob,  &repLoKnob, &repHiKnob,
                                          &hbFreqKnob, &hbStrnKnob, &hissKnob};
            *slots[row.tag - 3] = knob;
            knob->setValue(storedValue(effect, static_cast<VstInt32>(row.tag)));
            return knob;
        }
        case layout::Kind::gainText: {
            CTextEdit* field = makeGainTextEdit(row.rect.left, this, row.tag);
            const bool input = row.tag == kInputGainTextTag;
            (input ? inputGainText : outputGainText) = field;
            field->setValue(storedValue(effect, input ? 0 : 1));
            return field;
        }
        case layout::Kind::horizontalSwitch: {
            auto* control = new CHorizontalSwitch(row.rect, this, row.tag, row.subPixmaps, row.frameHeight,
                                                  row.positions, image);
            switch (row.tag) {
                case 2:
                    eqCurveSwitch = control;
                    break;
                case 10:
                    vuRefSwitch = control;
                    break;
                case 11:
                    vuHoldSwitch = control;
                    break;
                case 12:
                    vuPathSwitch = control;
                    break;
                case 14:
                    hissOnSwitch = control;
                    break;
                default:
                    hbOnSwitch = control;
                    break;
            }
            control->setValue(storedValue(effect, static_cast<VstInt32>(row.tag)));
            return control;
        }
        case layout::Kind::verticalSwitch:
            hbAttnSwitch = new CVerticalSwitch(row.rect, this, row.tag, row.subPixmaps, row.frameHeight,
                                               row.positions, image);
            hbAttnSwitch->setValue(storedValue(effect, static_cast<VstInt32>(row.tag)));
            return hbAttnSwitch;
        case layout::Kind::onOffButton:
            anarchyButton = new COnOffButton(row.rect, this, row.tag, image, kPreListenerUpdate);
            anarchyButton->setValue(storedValue(effect, static_cast<VstInt32>(row.tag)));
            return anarchyButton;
        case layout::Kind::vuMeter: {
            const double rate = vuSampleRate.load(std::memory_order_relaxed);
            vuMeter = new FerroxVU(row.rect, rate, image, layout::kVuScaleFrames);
            return vuMeter;
        }
        case layout::Kind::peakLed: {
            const CCoord side = image->getWidth();
            const CRect square(layout::kPeakLedRight - side, layout::kPeakLedTop, layout::kPeakLedRight,
                               layout::kPeakLedTop + side);
            peakLed = new FerroxPeakLed(square, image);
            return peakLed;
        }
    }
    return nullptr;
}

void FerroxTapedeckGUI::applySettings() {
    for (const layout::ControlSettings& settings : layout::kSettings) {
        CControl* control = controlForParameter(static_cast<VstInt32>(settings.tag));
        if (settings.stepCount > 0.f) {
            auto* knob = static_cast<FerroxKnobP*>(control);
            knob->dragRange = settings.dragRange;
            knob->stepCount = settings.stepCount;
            knob->setWheelInc(layout::kKnobWheelStep);
        } else if (settings.dragRange > 0.f) {
            auto* knob = static_cast<FerroxKnob*>(control);
            knob->dragRange = settings.dragRange;
            knob->setWheelInc(layout::kKnobWheelStep);
        }
        control->setDefaultValue(settings.defaultValue);
    }
    // Alt-dragging the input knob moves the output knob the opposite way.
    inputKnob->linkedKnob = outputKnob;
}

void FerroxTapedeckGUI::close() {
    // Whoever starts after the flag is cleared sees it clear, so seeing each count at 0 once after
    // clearing it is enough: the audio thread has left the step it may have been in, and every call
    // that may have seen the controls has returned.
    feed.controlsReady.store(0, std::memory_order_seq_cst);
    while (feed.inMeteringStep.load(std::memory_order_seq_cst) != 0) std::this_thread::yield();
    while (guardsInside.load(std::memory_order_seq_cst) != 0) std::this_thread::yield();
    feed.vuMeter = nullptr;
    feed.peakLevel = nullptr;
    if (frame != nullptr) frame->forget();
    frame = nullptr;
    clearControlReferences();
    if (holdNeedle != nullptr) holdNeedle->forget();
    holdNeedle = nullptr;
    AEffGUIEditor::close();
}

void FerroxTapedeckGUI::clearControlReferences() {
    inputKnob = outputKnob = nullptr;
    recLoKnob = recHiKnob = repLoKnob = repHiKnob = hbFreqKnob = hbStrnKnob = hissKnob = nullptr;
    eqCurveSwitch = vuRefSwitch = vuHoldSwitch = vuPathSwitch = hissOnSwitch = hbOnSwitch = nullptr;
    hbAttnSwitch = nullptr;
    anarchyButton = nullptr;
    vuMeter = nullptr;
    peakLed = nullptr;
    inputGainText = outputGainText = nullptr;
}

CControl* FerroxTapedeckGUI::controlForParameter(VstInt32 index) const {
    switch (index) {
        case 0:
            return inputKnob;
        case 1:
            return outputKnob;
        case 2:
            return eqCurveSwitch;
        case 3:
            return recLoKnob;
        case 4:
            return recHiKnob;
        case 5:
            return repLoKnob;
        case 6:
            return repHiKnob;
        case 7:
            return hbFreqKnob;
        case 8:
            return hbStrnKnob;
        case 9:
            return hissKnob;
        case 10:
            return vuRefSwitch;
        case 11:
            return vuHoldSwitch;
        case 12:
            return vuPathSwitch;
        case 13:
            return hbAttnSwitch;
        case 14:
            return hissOnSwitch;
        case 15:
            return hbOnSwitch;
        case 16:
            return anarchyButton;
        default:
            return nullptr;
    }
}

void FerroxTapedeckGUI::setParameter(VstInt32 index, float /*value*/) {
    const ControlsGuard guard(*this);
    if (!guard.valid() || static_cast<std::uint32_t>(index) >= layout::kParameterControlCount) return;
    // The stored value, not the argument: the controls show what the store limited it to.
    const float stored = storedValue(effect, index);
    if (CControl* control = controlForParameter(index)) control->setValue(stored);
    if (index == 0 && inputGainText != nullptr) inputGainText->setValue(stored);
    if (index == 1 && outputGainText != nullptr) outputGainText->setValue(stored);
}

void FerroxTapedeckGUI::valueChanged(CDrawContext* /*context*/, CControl* control) {
    if (control == nullptr || feed.controlsReady.load(std::memory_order_relaxed) == 0 || effect == nullptr)
        return;
    const long tag = control->getTag();
    if (tag < 0) return;
    if (tag < layout::kParameterControlCount) {
        effect->setParameterAutomated(static_cast<VstInt32>(tag), control->getValue());
        control->setDirty(true);
        return;
    }
    if (tag != kInputGainTextTag && tag != kOutputGainTextTag) return;
    CTextEdit* field = tag == kInputGainTextTag ? inputGainText : outputGainText;
    if (field == nullptr) return;
    char text[kTextEditMaxLength] = {};
    field->getText(text);
    const float value = parseGainText(text);
    // Typed gains are not automation; a text that reads as not-a-number changes nothing.
    if (!std::isnan(value)) effect->setParameter(tag == kInputGainTextTag ? 0 : 1, value);
}

void FerroxTapedeckGUI::setVuHold(bool on) {
    const ControlsGuard guard(*this);
    if (guard.valid()) vuMeter->setHoldBitmap(on ? holdNeedle : nullptr);
}

void FerroxTapedeckGUI::setVuReference(float vuRefValue) {
    const ControlsGuard guard(*this);
    if (guard.valid()) vuMeter->setReferenceDb(vuReferenceDb(vuRefValue));
}

void FerroxTapedeckGUI::setVuSampleRate(double sampleRate) {
    vuSampleRate.store(sampleRate, std::memory_order_relaxed);
    const ControlsGuard guard(*this);
    if (guard.valid()) vuMeter->setVuSampleRate(sampleRate);
}

double FerroxTapedeckGUI::vuReferenceDb(float vuRefValue) {
    if (vuRefValue < 0.25f) return -12.0;
    if (vuRefValue < 0.5f) return -14.0;
    if (vuRefValue < 0.75f) return -18.0;
    return -20.0;
}

}  // namespace ferrox
