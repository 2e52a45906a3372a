// One instance of the LV2 edition: the core's tape machine driven by control ports in user units.
// Ports are read at the start of every run; a filter group is redesigned there only when a value
// that feeds it changed. run allocates nothing, takes no lock and makes no system call.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

#include "core/format_link.h"
#include "core/tape_machine.h"
#include "lv2/bypass_fade.h"
#include "lv2/control_ports.h"
#include "lv2/meter_outputs.h"

namespace ferrox::lv2 {

// Port indices: the audio ports first, then one control input per parameter in the edition's order,
// then (edition with editor) the two meter outputs, then the lv2:enabled input (added last, so the
// earlier ports keep their indices).
enum AudioPort : std::uint32_t { kInputLeft = 0, kInputRight, kOutputLeft, kOutputRight, kFirstControl };

class TapePlugin final : public FormatLink {
  public:
    // The machine seeds its hiss itself; the second form starts the hiss from `hissSeed` (tests).
    TapePlugin(const EditionPorts& edition, double sampleRate);
    TapePlugin(const EditionPorts& edition, double sampleRate, std::uint32_t hissSeed);

    void connect(std::uint32_t port, void* data);
    // Forgets everything the audio so far left behind (filter memories, meters), as LV2 asks of
    // activate; the hiss generator goes on where it was. Hosts call it outside run.
    void activate();
    void run(std::uint32_t frames);
    // The host restores a whole state (a preset, a session) through the state interface, which lilv
    // calls around setting the ports; not while run runs. The next run then redesigns both filter
    // groups as a whole-state restore, so every section the new state changes starts from cleared
    // memories, as the VST edition's chunk restore does. Port changes without it stay single changes.
    void wholeStateRestored() { restorePending_.store(true, std::memory_order_release); }

    std::uint32_t vuPort() const { return kFirstControl + static_cast<std::uint32_t>(edition_.controlCount); }
    std::uint32_t peakPort() const { return vuPort() + 1; }
    std::uint32_t enabledPort() const { return vuPort() + (edition_.meters ? 2u : 0u); }
    std::uint32_t portCount() const { return enabledPort() + 1; }

    // How many designs of each filter group this instance's processor was handed since activate,
    // counted at the hand-off (where a design costs, whoever asked for it), for inspection.
    std::uint64_t equaliserDesigns() const { return machine_->processor().equaliserDesigns(); }
    std::uint64_t headBumpDesigns() const { return machine_->processor().headBumpDesigns(); }

    // FormatLink: the values of the current run. A plug-in without its UI makes no edits.
    float parameterValue(ParameterId id) const override;
    void beginEdit(ParameterId) override {}
    void performEdit(ParameterId, float) override {}
    void endEdit(ParameterId) override {}
    void setTypedValue(ParameterId, float) override {}

  private:
    TapePlugin(const EditionPorts& edition, double sampleRate, std::optional<std::uint32_t> hissSeed);
    // A new machine hissing from `hissSeed`, or from a seed of its own.
    void makeMachine(std::optional<std::uint32_t> hissSeed);
    // Reads the control ports; answers which filter groups a changed value feeds.
    void readControls(bool& equaliser, bool& headBump);

    const EditionPorts& edition_;
    float sampleRate_;
    std::optional<TapeMachine> machine_;
    MeterOutputs meters_;
    BypassFade fade_;
    bool enabledState_ = true;
    // The input of the part of a run being faded: the output buffers may be the input's.
    static constexpr std::uint32_t kFadeChunk = 256;
    float dry_[2][kFadeChunk] = {};

    const float* audioIn_[2] = {nullptr, nullptr};
    float* audioOut_[2] = {nullptr, nullptr};
    std::array<const float*, kParameterIdCount> controls_{};
    float* vuOut_ = nullptr;
    const float* enabled_ = nullptr;
    float* peakOut_ = nullptr;

    // Normalised, as the VST edition stores them, by parameter id (the default for one the edition lacks, as
    // the VST edition answers), so the machine's look-ups in every run are plain reads.
    std::array<float, kParameterIdCount> values_{};
    std::array<float, kParameterIdCount> seen_{};  // the port values the last run read, by port
    bool designed_ = false;
    std::atomic<bool> restorePending_{false};
};

}  // namespace ferrox::lv2
