// The tape machine as a VST 2.4 effect: fills the parameter store from its edition's rows, sets the
// effect's identity, and passes the store's hooks, the sample rate and the audio blocks to the
// format-free TapeMachine, which reads the stored values back through the effect's FormatLink.
#pragma once

#include <array>
#include <cstdint>

#include "core/format_link.h"
#include "core/tape_machine.h"
#include "shell/ferrox_fx.h"
#include "shell/vst_edition.h"

class FerroxTapedeck : public FerroxFX {
  public:
    // The library's own edition unless a test names another.
    explicit FerroxTapedeck(audioMasterCallback audioMaster,
                            const ferrox::VstEdition& edition = ferrox::thisEdition());
    ~FerroxTapedeck() override;

    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    void processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames) override;
    // The base's answer; the machine's meter follows the arrangement.
    bool setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output) override;

    // The store's restore, inside a whole-state restore of the machine.
    VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;

    bool getEffectName(char* name) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override;
    VstPlugCategory getPlugCategory() override;

    std::uint32_t hissState() const { return machine_.processor().hissState(); }
    // The channel processor, for inspection while no block runs.
    const ferrox::TapeProcessor& tapeProcessor() const { return machine_.processor(); }

    // What the format-free core and editor see of this effect.
    ferrox::FormatLink& formatLink() { return link; }
    ferrox::TapeMachine& machine() { return machine_; }

  protected:
    void sampleRateChanged(float sampleRate) override;
    void parameterChanged(VstInt32 index, float value) override;

  private:
    // The store's values by parameter, and the editor's edits as the host's automation.
    class VstLink final : public ferrox::FormatLink {
      public:
        explicit VstLink(FerroxTapedeck& owner) : effect(owner) {}
        float parameterValue(ferrox::ParameterId id) const override;
        void beginEdit(ferrox::ParameterId id) override;
        void performEdit(ferrox::ParameterId id, float value) override;
        void endEdit(ferrox::ParameterId id) override;
        void setTypedValue(ferrox::ParameterId id, float value) override;
        void hostIdle() override;
        void editorResized(int width, int height) override;

      private:
        FerroxTapedeck& effect;
    };

    VstInt32 indexOf(ferrox::ParameterId id) const { return indices[static_cast<std::size_t>(id)]; }

    const ferrox::VstEdition& edition;
    std::array<ferrox::ParameterId, ferrox::kParameterIdCount> ids;  // by the edition's index
    std::array<VstInt32, ferrox::kParameterIdCount> indices{};       // by id; -1 where not carried
    VstLink link{*this};
    ferrox::TapeMachine machine_;
};
