// The tape machine's audio path for two channels: the section chain, the hiss generator and the
// hand-off through which coefficient control reaches the audio thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "dsp/chain/block_gains.h"
#include "dsp/chain/channel_sections.h"
#include "dsp/chain/sections.h"
#include "dsp/coefficient_control.h"
#include "dsp/latest_value_handoff.h"
#include "dsp/meter/meter_feed.h"
#include "dsp/meter/meter_step.h"
#include "dsp/tape_settings.h"

namespace ferrox {

class TapeProcessor {
  public:
    explicit TapeProcessor(std::uint32_t hissSeed);

    // Audio thread. frames <= 0 does nothing; inputs may alias outputs. With a non-null meter the
    // block ends every frame with the metering step while the editor's controls exist.
    void processReplacing(float** inputs, float** outputs, std::int32_t frames, const BlockSettings& settings,
                          MeterFeed* meter);
    void processDoubleReplacing(double** inputs, double** outputs, std::int32_t frames,
                                const BlockSettings& settings, MeterFeed* meter);

    // Any thread, several at once: redesign one group from what `settings` reads (the group's
    // settings and the sample rate), read after the update has taken its ticket. The audio thread
    // picks the newest result up at its next block.
    void updateEqualiser(const SettingsReader& settings);
    void updateHeadBump(const SettingsReader& settings);
    // How many designs of each group were started, counted where they enter the hand-off. Any thread.
    std::uint64_t equaliserDesigns() const { return equaliserHandOff_.ticketsTaken(); }
    std::uint64_t headBumpDesigns() const { return headBumpHandOff_.ticketsTaken(); }

    // The rate the designs use: the last positive finite rate an update read, at most
    // maximumDesignRate; 44100 Hz until then. The VU meter is designed for it too.
    double usableSampleRate() const {
        return static_cast<double>(lastUsableRate_.load(std::memory_order_relaxed));
    }

    std::uint32_t hissState() const { return hissState_.load(std::memory_order_relaxed); }
    void setHissState(std::uint32_t state) { hissState_.store(state, std::memory_order_relaxed); }

    // A whole state replaced at once (a restored chunk or preset), any thread: begin before its first
    // value is stored, end once its last value is stored and both groups were redesigned for it. While
    // a restore is open the blocks keep the designs they run, so none hears a half-restored state; the
    // first block after the end applies the newest sets and starts every section whose coefficients
    // differ from the ones it ran before the restore from cleared memories, as a fresh instance would,
    // instead of feeding the old setting's memories to the new design. Restores may overlap.
    void beginWholeStateRestore() { restoresBegun_.fetch_add(1, std::memory_order_acq_rel); }
    void endWholeStateRestore() { restoresEnded_.fetch_add(1, std::memory_order_release); }

    // Audio thread (or while no block runs): applies published coefficient sets and memory clears.
    // Every block with frames > 0 does this first.
    void applyPendingUpdates();
    // The sections as the audio thread sees them; read only while no block runs.
    const ChannelSections& sections() const { return sections_; }

    // The loop that runs the chain. All give the same bits: lanes runs both channels in SSE2 lanes
    // and uses the wider instruction sets the CPU has (scalar where the build has no SSE2), sse2Lanes
    // keeps to SSE2 as a CPU without the wider ones does, scalar is the plain reference. Set only while
    // no block runs.
    enum class Path { lanes, sse2Lanes, scalar };
    void setPath(Path path) { path_ = path; }
    Path path() const { return path_; }

  private:
    template <typename Sample>
    void process(Sample** inputs, Sample** outputs, std::int32_t frames, const BlockSettings& settings,
                 MeterFeed* meter);
    template <MeterTaps taps, typename Sample>
    void runFrames(Sample** inputs, Sample** outputs, std::int32_t frames, const BlockGains& gains,
                   MeterFeed* meter);
    double adoptSampleRate(float sampleRate);

    ChannelSections sections_;
    std::atomic<std::uint32_t> hissState_;

    LatestValueHandOff<EqualiserCoefficients> equaliserHandOff_;
    LatestValueHandOff<HeadBumpCoefficients> headBumpHandOff_;
    std::atomic<std::uint32_t> headBumpClears_{0};  // raised by every switch-off
    std::atomic<float> lastUsableRate_{44100.0f};
    std::atomic<std::uint32_t> restoresBegun_{0};  // raised as each whole-state restore begins
    std::atomic<std::uint32_t> restoresEnded_{0};  // and as it ends

    // Audio thread only.
    // The rates the sections' current coefficients were designed for; 0 while transparent. Memories
    // of one rate are cleared before they meet coefficients of another.
    double equaliserRate_ = 0.0;
    double headBumpRate_ = 0.0;
    std::uint32_t headBumpClearsSeen_ = 0;
    bool headBumpActive_ = true;  // transparent at construction counts as on: no clear until a switch-off
    std::uint32_t restoresEndedSeen_ = 0;
    // The newest set of each group taken from its hand-off and not yet applied (held while a restore
    // is open).
    EqualiserCoefficients heldEqualiser_;
    HeadBumpCoefficients heldHeadBump_;
    bool equaliserHeld_ = false;
    bool headBumpHeld_ = false;
    // A restore ended and the group's next set has yet to be applied.
    bool equaliserRestorePending_ = false;
    bool headBumpRestorePending_ = false;
    Path path_ = Path::lanes;
};

}  // namespace ferrox
