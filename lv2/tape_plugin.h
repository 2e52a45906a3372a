// One instance of the LV2 edition: the tape machine's processor driven by control ports in user
// units. Ports are read at the start of every run; a filter group is redesigned there only when a
// value that feeds it changed. run allocates nothing, takes no lock and makes no system call.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "dsp/tape_processor.h"
#include "lv2/control_ports.h"
#include "lv2/meter_outputs.h"

namespace ferrox::lv2 {

// Port indices: the audio ports first, then one control input per parameter in the edition's order,
// then (edition with editor) the two meter outputs.
enum AudioPort : std::uint32_t { kInputLeft = 0, kInputRight, kOutputLeft, kOutputRight, kFirstControl };
constexpr int kMaxControls = 17;

class TapePlugin {
  public:
    TapePlugin(const EditionPorts& edition, double sampleRate, std::uint32_t hissSeed);

    void connect(std::uint32_t port, void* data);
    // Forgets everything the audio so far left behind (filter memories, meters), as LV2 asks of
    // activate; the hiss generator goes on where it was. Hosts call it outside run.
    void activate();
    void run(std::uint32_t frames);

    std::uint32_t vuPort() const { return kFirstControl + static_cast<std::uint32_t>(edition_.controlCount); }
    std::uint32_t peakPort() const { return vuPort() + 1; }
    std::uint32_t portCount() const { return vuPort() + (edition_.meters ? 2u : 0u); }

    // The normalised value that the last run used for control `index`.
    float normalised(int index) const { return values_[static_cast<std::size_t>(index)]; }
    const TapeProcessor& processor() const { return *processor_; }

  private:
    // The edition's index of a parameter, or -1 when it does not carry it.
    int indexOf(ParameterId id) const { return parameterIndex(*edition_.edition, id); }
    float value(int index) const { return index >= 0 ? values_[static_cast<std::size_t>(index)] : 0.0f; }
    void readControls(bool& equaliser, bool& headBump);

    const EditionPorts& edition_;
    float sampleRate_;
    std::optional<TapeProcessor> processor_;
    MeterOutputs meters_;

    const float* audioIn_[2] = {nullptr, nullptr};
    float* audioOut_[2] = {nullptr, nullptr};
    std::array<const float*, kMaxControls> controls_{};
    float* vuOut_ = nullptr;
    float* peakOut_ = nullptr;

    std::array<float, kMaxControls> values_{};  // normalised, as the VST edition stores them
    std::array<float, kMaxControls> seen_{};    // the port values the last run read
    bool designed_ = false;

    // The control index of each value the processor reads (-1: not in this edition), resolved once.
    struct Roles {
        int input, output, hissDb, hissOn, vuPath;
        int curve, recLo, recHi, repLo, repHi, anarchy;
        int frequency, strength, attenuation, headBumpOn;
    } role_{};
    std::uint32_t equaliserMask_ = 0, headBumpMask_ = 0;
};

}  // namespace ferrox::lv2
