// The tape machine: fills the parameter store from its edition's table, sets the effect's identity,
// owns the channel processor and keeps its filters in step with the parameters and the sample rate.
// Both editions share this declaration; FERROX_WITH_EDITOR selects the edition in the implementation.
#pragma once

#include <cstdint>

#include "dsp/tape_processor.h"
#include "parameters/parameter_table.h"
#include "shell/ferrox_fx.h"

namespace ferrox {
class FerroxTapedeckGUI;
}

class FerroxTapedeck : public FerroxFX {
  public:
    explicit FerroxTapedeck(audioMasterCallback audioMaster);
    ~FerroxTapedeck() override;

    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    void processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames) override;

    bool getEffectName(char* name) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override;
    VstPlugCategory getPlugCategory() override;

    std::uint32_t hissState() const { return processor.hissState(); }
    // The channel processor, for inspection while no block runs.
    const ferrox::TapeProcessor& tapeProcessor() const { return processor; }

  protected:
    void sampleRateChanged(float sampleRate) override;
    void parameterChanged(VstInt32 index, float value) override;

    // Redesign one filter group from the stored values and the current sample rate.
    void updateEqualiser();
    void updateHeadBump();

  private:
    // Coefficient control's view of the parameter store and the sample rate.
    class StoreReader final : public ferrox::SettingsReader {
      public:
        explicit StoreReader(const FerroxTapedeck& deck) : deck_(deck) {}
        ferrox::EqualiserSettings equaliser() const override;
        ferrox::HeadBumpSettings headBump() const override;
        float sampleRate() const override { return deck_.getSampleRate(); }

      private:
        const FerroxTapedeck& deck_;
    };

    float valueOf(ferrox::ParameterId id) const;
    ferrox::BlockSettings blockSettings() const;
    // The editor's meter feed with the current metering mode, or null in the plain edition.
    ferrox::MeterFeed* meterFeed();

    ferrox::TapeProcessor processor;
    ferrox::FerroxTapedeckGUI* gui = nullptr;  // owned by the base (AudioEffect deletes its editor)
};
