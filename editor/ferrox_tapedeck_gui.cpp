#include "editor/ferrox_tapedeck_gui.h"

#include <cmath>
#include <thread>

#include "controls/ferrox_knob.h"
#include "controls/ferrox_knob_p.h"
#include "controls/ferrox_peak_led.h"
#include "controls/ferrox_vu.h"

using namespace VSTGUI;

namespace ferrox {

namespace {

constexpr long kVuRefParameter = layout::tagOf(ParameterId::vuRef);
constexpr long kVuHoldParameter = layout::tagOf(ParameterId::vuHold);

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

FerroxTapedeckGUI::FerroxTapedeckGUI(FormatLink& link) : ToolkitEditor(link, kEditorEdition) {
    // The background's header gives the editor's size; its pixels are decoded only when the window opens.
    CCoord width = 0, height = 0;
    CBitmap::sizeOfResource(layout::kBackgroundImage, width, height);
    panelWidth = static_cast<int>(width);
    panelHeight = static_cast<int>(height);
}

FerroxTapedeckGUI::~FerroxTapedeckGUI() {
    if (frame != nullptr) close();
}

bool FerroxTapedeckGUI::open(void* parent) {
    // Closing ends the open edits, and a host may open us again from inside that end-edit: the panel
    // it made then is closed too, or it would be lost under the one made here.
    while (frame != nullptr) close();
    ToolkitEditor::open(parent);

    const int scaleIndex = ToolkitEditor::scaleIndex();
    CBitmap* images[layout::kImageCount];
    for (int i = 0; i < layout::kImageCount; ++i)
        images[i] = loadImage(layout::kFirstImageId + i, scaleIndex);
    setKnobMode(kLinearMode);

    CBitmap* background = images[layout::kBackgroundImage - layout::kFirstImageId];
    auto* newFrame =
        new CFrame(CRect(0, 0, background->getWidth(), background->getHeight()), parent, this, scaleIndex);
    newFrame->setBackground(background);
    for (const layout::ViewRow& row : layout::kViews) newFrame->addView(makeView(row, images));
    applySettings();

    holdNeedle = images[layout::kHoldNeedleImage - layout::kFirstImageId];
    if (isOn(ParameterId::vuHold, storedValue(kVuHoldParameter))) vuMeter->setHoldBitmap(holdNeedle);
    vuMeter->setReferenceDb(vuReferenceDb(storedValue(kVuRefParameter)));
    // The views hold their own references now; the hold needle's stays with the editor until close.
    for (CBitmap* image : images) {
        if (image != holdNeedle) image->forget();
    }

    frame = newFrame;
    frame->redraw();  // the window shows the panel at once, not only from the host's first idle
    feed.vuMeter = vuMeter;
    feed.peakLevel = &peakLed->peakLevel;
    feed.controlsReady.store(1, std::memory_order_release);
    return true;
}

CBitmap* FerroxTapedeckGUI::loadImage(int id, int scaleIndex) {
    if (scaleIndex == 0) return new CBitmap(id);
    // The art of a scale stands for the 1x image, whose header gives the size in panel units.
    CCoord width = 0, height = 0;
    CBitmap::sizeOfResource(id, width, height);
    return new CBitmap(layout::imageIdAtScale(id, scaleIndex), width, height);
}

CView* FerroxTapedeckGUI::makeView(const layout::ViewRow& row, CBitmap* const images[]) {
    CBitmap* image = row.imageId != 0 ? images[row.imageId - layout::kFirstImageId] : nullptr;
    CControl* control = nullptr;
    switch (row.kind) {
        case layout::Kind::steppedKnob:
            control = new FerroxKnobP(row.rect, this, row.tag, row.subPixmaps, row.frameHeight, image);
            break;
        case layout::Kind::linearKnob:
            control = new FerroxKnob(row.rect, this, row.tag, row.subPixmaps, row.frameHeight, image);
            break;
        case layout::Kind::horizontalSwitch:
        case layout::Kind::verticalSwitch: {
            CSwitchBase* shown =
                row.kind == layout::Kind::horizontalSwitch
                    ? static_cast<CSwitchBase*>(new CHorizontalSwitch(row.rect, this, row.tag, row.subPixmaps,
                                                                      row.frameHeight, row.positions, image))
                    : new CVerticalSwitch(row.rect, this, row.tag, row.subPixmaps, row.frameHeight,
                                          row.positions, image);
            // The position the sound and the meter take for the value (a host may set any value), so
            // the picture never shows another; at a click's value k / (n - 1) both agree.
            const ParameterRow* parameter = parameterAt(kEditorEdition, static_cast<int>(row.tag));
            if (parameter != nullptr && parameter->stepCount > 0) {
                shown->setPositionRule(
                    [](const void* owner, float value) -> long {
                        return stepOf(*static_cast<const ParameterRow*>(owner), value);
                    },
                    parameter);
            }
            control = shown;
            break;
        }
        case layout::Kind::onOffButton: {
            auto* button = new COnOffButton(row.rect, this, row.tag, image, kPreListenerUpdate);
            const ParameterRow* parameter = parameterAt(kEditorEdition, static_cast<int>(row.tag));
            if (parameter != nullptr && parameter->stepCount == 2) {
                button->setOnRule(
                    [](const void* owner, float value) {
                        return isOn(*static_cast<const ParameterRow*>(owner), value);
                    },
                    parameter);
            }
            control = button;
            break;
        }
        case layout::Kind::gainText: {
            const long shown = layout::gainTextParameter(row.tag);
            CTextEdit* field = makeGainTextEdit(row.rect.left, this, row.tag);
            gainTexts[static_cast<std::size_t>(shown)] = field;
            field->setValue(storedValue(shown));
            return field;
        }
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
    // Every other row is a parameter's control, its tag the parameter index (checked in the layout).
    controls[static_cast<std::size_t>(row.tag)] = control;
    control->setValue(storedValue(row.tag));
    return control;
}

void FerroxTapedeckGUI::applySettings() {
    for (const layout::ViewRow& row : layout::kViews) {
        if (row.tag < 0 || row.tag >= layout::kParameterControlCount) continue;
        const ParameterId id = parameterIds(kEditorEdition)[static_cast<std::size_t>(row.tag)];
        CControl* control = controlForParameter(row.tag);
        // The on/off button keeps the toolkit's default: a Ctrl-click does not reset it.
        if (row.kind != layout::Kind::onOffButton) control->setDefaultValue(parameterRow(id).defaultValue);
        if (row.kind != layout::Kind::steppedKnob && row.kind != layout::Kind::linearKnob) continue;
        for (const layout::KnobTuning& tuning : layout::kKnobTunings) {
            if (tuning.parameter != id) continue;
            if (row.kind == layout::Kind::steppedKnob) {
                auto* knob = static_cast<FerroxKnobP*>(control);
                knob->dragRange = tuning.dragRange;
                knob->stepCount = tuning.stepCount;
                knob->setWheelInc(layout::kKnobWheelStep);
            } else {
                auto* knob = static_cast<FerroxKnob*>(control);
                knob->dragRange = tuning.dragRange;
                knob->setWheelInc(layout::kKnobWheelStep);
            }
        }
    }
    // Alt-dragging the input knob moves the output knob the opposite way.
    getInputKnob()->linkedKnob = getOutputKnob();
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
    ToolkitEditor::close();
}

void FerroxTapedeckGUI::clearControlReferences() {
    controls.fill(nullptr);
    gainTexts.fill(nullptr);
    vuMeter = nullptr;
    peakLed = nullptr;
}

CControl* FerroxTapedeckGUI::controlForParameter(long index) const {
    if (static_cast<std::uint32_t>(index) >= controls.size()) return nullptr;
    return controls[static_cast<std::size_t>(index)];
}

FerroxKnobP* FerroxTapedeckGUI::getInputKnob() const {
    return static_cast<FerroxKnobP*>(controls[layout::kInputGainParameter]);
}

FerroxKnobP* FerroxTapedeckGUI::getOutputKnob() const {
    return static_cast<FerroxKnobP*>(controls[layout::kOutputGainParameter]);
}

void FerroxTapedeckGUI::setParameter(long index, float /*value*/) {
    const ControlsGuard guard(*this);
    if (!guard.valid() || static_cast<std::uint32_t>(index) >= layout::kParameterControlCount) return;
    // The stored value, not the argument: the controls show what the store limited it to.
    const float stored = storedValue(index);
    if (CControl* control = controlForParameter(index)) control->setValue(stored);
    if (static_cast<std::size_t>(index) < gainTexts.size() && gainTexts[static_cast<std::size_t>(index)])
        gainTexts[static_cast<std::size_t>(index)]->setValue(stored);
}

void FerroxTapedeckGUI::valueChanged(CDrawContext* /*context*/, CControl* control) {
    if (control == nullptr || feed.controlsReady.load(std::memory_order_relaxed) == 0) return;
    const long tag = control->getTag();
    if (tag < 0) return;
    ParameterId id{};
    if (parameterOfTag(tag, id)) {
        format.performEdit(id, control->getValue());
        control->setDirty(true);
        return;
    }
    if (tag != kInputGainTextTag && tag != kOutputGainTextTag) return;
    const long index = layout::gainTextParameter(tag);
    CTextEdit* field = gainTexts[static_cast<std::size_t>(index)];
    if (field == nullptr) return;
    char text[kTextEditMaxLength] = {};
    field->getText(text);
    const float value = parseGainText(text);
    // Typed gains are not automation; a text that reads as not-a-number changes nothing.
    if (!std::isnan(value) && parameterOfTag(index, id)) format.setTypedValue(id, value);
}

void FerroxTapedeckGUI::meterParameterChanged(ParameterId id, float value) {
    const ControlsGuard guard(*this);
    if (!guard.valid()) return;
    if (id == ParameterId::vuRef) vuMeter->setReferenceDb(vuReferenceDb(value));
    if (id == ParameterId::vuHold) vuMeter->setHoldBitmap(isOn(id, value) ? holdNeedle : nullptr);
}

void FerroxTapedeckGUI::showMeterOutputs(double vu, double peak) {
    const ControlsGuard guard(*this);
    if (!guard.valid()) return;
    vuMeter->showMeterLevel(vu);
    if (peak > peakLed->peakLevel.load(std::memory_order_relaxed))
        peakLed->peakLevel.store(peak, std::memory_order_relaxed);
}

void FerroxTapedeckGUI::setVuSampleRate(double sampleRate) {
    vuSampleRate.store(sampleRate, std::memory_order_relaxed);
    const ControlsGuard guard(*this);
    if (guard.valid()) vuMeter->setVuSampleRate(sampleRate);
}

double FerroxTapedeckGUI::vuReferenceDb(float vuRefValue) { return toUnit(ParameterId::vuRef, vuRefValue); }

}  // namespace ferrox
