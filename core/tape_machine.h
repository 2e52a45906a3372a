// One instance of the tape machine without any plug-in format: the channel processor, its coefficient
// control driven by the parameter table, and the attached editor's meter. The adapter stores
// parameter values (the FormatLink reads them back), tells the machine of each change and of the
// sample rate, and runs its blocks through it.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/editor_link.h"
#include "core/format_link.h"
#include "dsp/tape_processor.h"
#include "parameters/edition.h"

namespace ferrox {

class TapeMachine {
  public:
    // Hisses from a seed of its own: the process's next instance seed at the current tick count.
    TapeMachine(const Edition& edition, const FormatLink& values);
    // Hisses from `hissSeed`: for tests, and for an adapter that remakes its machine and goes on
    // where the hiss was.
    TapeMachine(const Edition& edition, const FormatLink& values, std::uint32_t hissSeed);

    // The editor whose meter the blocks feed and which hears the meter settings; null detaches.
    // Set before processing starts.
    void attachEditor(EditorLink* editor);

    // After the format stored a new value (any thread): redesigns the filter group the parameter
    // drives, or passes a meter setting on; values the blocks read need nothing.
    void parameterChanged(ParameterId id, float value);
    // Around a whole new state stored at once (a restored chunk or preset; any thread): begin before
    // its first value is stored, end after the last one, its values' own changes told between. The
    // blocks meanwhile keep the filters they run; the end redesigns both groups once more, and the
    // first block after it starts every section the restore changed from cleared memories. A single
    // parameter's change never does this.
    void beginWholeStateRestore();
    void endWholeStateRestore();
    // Both at once, for a format that stored the whole state before it tells the machine.
    void wholeStateRestored();
    // After the format stored a new sample rate (any thread): every filter, then the meter.
    void sampleRateChanged(float sampleRate);
    // Whether the host arranged one input and one output channel: the meter then reads the left one.
    // Any thread; passed straight to the attached editor's feed, which the blocks read (the editor is
    // attached when the effect is made, before any host call).
    void setMonoMetering(bool mono);

    // Audio thread: the parameter values are read once per block.
    void processReplacing(float** inputs, float** outputs, std::int32_t frames);
    void processDoubleReplacing(double** inputs, double** outputs, std::int32_t frames);

    // Redesign one filter group from the stored values and the current sample rate.
    void updateEqualiser();
    void updateHeadBump();

    const Edition& edition() const { return edition_; }
    float sampleRate() const { return sampleRate_.load(std::memory_order_relaxed); }
    TapeProcessor& processor() { return processor_; }
    const TapeProcessor& processor() const { return processor_; }

  private:
    // Coefficient control's view of the stored values and the sample rate; a redesign reads it only
    // after taking its ticket, so of two threads redesigning at once the newer reading publishes last.
    class StoreReader final : public SettingsReader {
      public:
        explicit StoreReader(const TapeMachine& owner) : machine(owner) {}
        EqualiserSettings equaliser() const override;
        HeadBumpSettings headBump() const override;
        float sampleRate() const override { return machine.sampleRate(); }

      private:
        const TapeMachine& machine;
    };

    float value(ParameterId id) const { return values_.parameterValue(id); }
    BlockSettings blockSettings() const;

    const Edition& edition_;
    const FormatLink& values_;
    TapeProcessor processor_;
    EditorLink* editor_ = nullptr;
    MeterFeed* meterFeed_ = nullptr;           // the attached editor's, looked up once at attachment
    std::atomic<float> sampleRate_{44100.0f};  // the format's rate, unchecked; the designs limit it
};

}  // namespace ferrox
