// The tape machine's editor: a fixed 520 x 440 skin with nine knobs, seven switches, an on/off
// button, two gain fields, the VU meter and the peak LED, in a child window of the host's window.
// The editor lives as long as its effect; the frame and its views exist only between open and close.
//
// Threads. open, close, valueChanged and idle run on the host's user-interface thread. The effect's
// audio thread meters through meterFeed(); setParameter, meterParameterChanged, setVuSampleRate and
// showMeterOutputs may come from any thread. Control values are atomic words in the toolkit, so
// setParameter only stores values and the user-interface thread redraws them at its next idle.
// controlsReady (the feed's flag) is raised last by open (release) and cleared first by close, which
// then waits until the audio thread has left its metering step and no other thread is inside one of
// the calls above before it destroys anything. The hold needle's image is loaded once per open and
// held until close, so switching the hold needle never loads or frees an image outside that thread.
#pragma once

#include <array>
#include <atomic>

#include "core/editor_link.h"
#include "core/format_link.h"
#include "dsp/meter/meter_feed.h"
#include "editor/editor_layout.h"
#include "editor/toolkit_editor.h"
#include "platform/gui/vstgui.h"

namespace ferrox {

class FerroxKnob;
class FerroxKnobP;
class FerroxVU;
class FerroxPeakLed;

class FerroxTapedeckGUI : public ToolkitEditor, public VSTGUI::CControlListener, public EditorLink {
  public:
    static constexpr long kInputGainTextTag = layout::kInputGainTextTag;
    static constexpr long kOutputGainTextTag = layout::kOutputGainTextTag;

    // Shows the parameters of the edition with editor as `format` stores them, and hands it the user's
    // edits; takes its size from image 101.
    explicit FerroxTapedeckGUI(FormatLink& format);
    // Closes the window if the host left it open.
    ~FerroxTapedeckGUI() override;

    // Builds the frame inside `parent` (X11 Window id or HWND; null makes a headless frame) with every
    // view showing the stored values. A second open first closes the first window.
    bool open(void* parent) override;
    void close() override;
    // A stored parameter change: the index's controls show the stored value.
    void setParameter(long index, float value) override;

    // A user's change of a control: a parameter's control makes an automated change, a typed gain a
    // plain one.
    void valueChanged(VSTGUI::CDrawContext* context, VSTGUI::CControl* control) override;

    // A meter setting: "VU Ref" sets the meter's reference level, "VU Hold" shows or hides the hold
    // needle; "VU Path" is the processor's alone. Ignored while the window is closed (open reads the
    // stored values).
    void meterParameterChanged(ParameterId id, float value) override;
    // The rate the meter is designed for (the processor's usable rate): kept for the next open, and
    // applied at once while the window is open.
    void setVuSampleRate(double sampleRate) override;

    // What the effect's processor meters into (controlsReady, the meter and the LED's peak level).
    MeterFeed& meterFeed() override { return feed; }
    // Levels metered elsewhere (a format whose processing runs apart from its UI): the needle shows
    // `vu`, a ballistics filter's output, and the LED is raised to `peak` (its redraw lowers it, as
    // for the levels metered through the feed). Ignored while the window is closed.
    void showMeterOutputs(double vu, double peak);
    bool controlsAreReady() const { return feed.controlsReady.load(std::memory_order_acquire) != 0; }

    // "VU Ref" to the meter's reference level in dB: the step the table's boundaries select.
    static double vuReferenceDb(float vuRefValue);
    // A typed gain in dB (read like strtof in the C locale: leading blanks, the longest number, the rest
    // ignored; no number reads 0) to 0..1; a text that reads as not-a-number gives NaN.
    static float parseGainText(const char* text);
    // The gain in dB as the table maps it, with the row's display decimals, independent of the
    // process's locale.
    static void formatGainDb(float value, char* text);
    static VSTGUI::CTextEdit* makeGainTextEdit(VSTGUI::CCoord x, VSTGUI::CControlListener* listener,
                                               long tag);

    // The views while open (null while closed), for the host's and the tests' inspection.
    FerroxKnobP* getInputKnob() const;
    FerroxKnobP* getOutputKnob() const;
    VSTGUI::CTextEdit* getInputGainText() const { return gainTexts[0]; }
    VSTGUI::CTextEdit* getOutputGainText() const { return gainTexts[1]; }
    FerroxVU* getVuMeter() const { return vuMeter; }
    FerroxPeakLed* getPeakLed() const { return peakLed; }
    // The control whose tag is `index` (the knob for 0 and 1), or null.
    VSTGUI::CControl* controlForParameter(long index) const;

  private:
    // Entered by every call that may come from another thread; valid() while the controls exist, and
    // close waits for every open guard before it destroys them.
    class ControlsGuard;

    // Image `id` drawn from the art of kScales[scaleIndex], sized in panel units.
    static VSTGUI::CBitmap* loadImage(int id, int scaleIndex);
    VSTGUI::CView* makeView(const layout::ViewRow& row, VSTGUI::CBitmap* const images[]);
    void applySettings();
    void clearControlReferences();

    // The parameters' controls, indexed by their tag (= the parameter index).
    std::array<VSTGUI::CControl*, layout::kParameterControlCount> controls{};
    // The gain fields, indexed by the parameter they show (tags kInputGainTextTag, kOutputGainTextTag).
    std::array<VSTGUI::CTextEdit*, 2> gainTexts{};
    FerroxVU* vuMeter = nullptr;
    FerroxPeakLed* peakLed = nullptr;

    VSTGUI::CBitmap* holdNeedle = nullptr;  // image 106, held from open to close
    MeterFeed feed;
    std::atomic<double> vuSampleRate{44100.0};
    std::atomic<int> guardsInside{0};
};

}  // namespace ferrox
