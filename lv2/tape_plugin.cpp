/*
 * Runs one plug-in instance: control-port values in user units become normalised parameters, which
 * the tape machine reads back through parameterValue. Each run takes the port values, redesigns
 * the filter groups they feed, then processes the audio, mixing the untouched input back in unless
 * the bypass fade reports effect only. The machine is rebuilt on activation, and the flag cleared
 * with it makes the next run design everything before its first frame.
 */
#include "lv2/tape_plugin.h"

#include <cmath>
#include <cstring>

namespace ferrox::lv2 {

TapePlugin::TapePlugin(const EditionPorts& edition, double sampleRate)
    : TapePlugin(edition, sampleRate, std::optional<std::uint32_t>()) {}

TapePlugin::TapePlugin(const EditionPorts& edition, double sampleRate, std::uint32_t hissSeed)
    : TapePlugin(edition, sampleRate, std::optional<std::uint32_t>(hissSeed)) {}

TapePlugin::TapePlugin(const EditionPorts& edition, double sampleRate, std::optional<std::uint32_t> hissSeed)
    : edition_(edition), sampleRate_(static_cast<float>(sampleRate)) {
    // Table defaults go in first, then the edition's own port defaults overwrite theirs; the
    // reverse order would lose the edition's values.
    for (const ParameterRow& row : kParameterTable)
        values_[static_cast<std::size_t>(row.id)] = row.defaultValue;
    for (int i = 0; i < edition_.controlCount; ++i) {
        const ControlPort& port = edition_.controls[static_cast<std::size_t>(i)];
        values_[static_cast<std::size_t>(port.row->id)] = toNormalised(port, port.defaultValue, 0.0f);
        // Counting the default as already read lets the first readControls skip a port that still
        // holds it.
        seen_[static_cast<std::size_t>(i)] = port.defaultValue;
    }
    fade_.setSampleRate(sampleRate);
    makeMachine(hissSeed);
}

void TapePlugin::makeMachine(std::optional<std::uint32_t> hissSeed) {
    if (hissSeed) {
        machine_.emplace(*edition_.edition, *this, *hissSeed);
    } else {
        machine_.emplace(*edition_.edition, *this);
    }
    // emplace has destroyed the previous machine and its link to the meters, so the new one must
    // be attached again.
    if (edition_.meters) machine_->attachEditor(&meters_);
    designed_ = false;  // the first run designs both filter groups and the meter
}

float TapePlugin::parameterValue(ParameterId id) const { return values_[static_cast<std::size_t>(id)]; }

// The tests run in ascending order, so each branch needs only its upper bound. With 10 controls
// and meters, controls are 4 to 13, VU 14, peak 15, enabled 16; without meters vuPort() and
// enabledPort() are both 14, hence the test of edition_.meters. An index past the last port is
// ignored.
void TapePlugin::connect(std::uint32_t port, void* data) {
    if (port < kOutputLeft) {
        audioIn_[port] = static_cast<const float*>(data);
    } else if (port < kFirstControl) {
        audioOut_[port - kOutputLeft] = static_cast<float*>(data);
    } else if (port < vuPort()) {
        controls_[port - kFirstControl] = static_cast<const float*>(data);
    } else if (edition_.meters && port == vuPort()) {
        vuOut_ = static_cast<float*>(data);
    } else if (edition_.meters && port == peakPort()) {
        peakOut_ = static_cast<float*>(data);
    } else if (port == enabledPort()) {
        enabled_ = static_cast<const float*>(data);
    }
}

void TapePlugin::activate() {
    // The hiss state is copied into the by-value argument before emplace destroys the machine it
    // came from.
    makeMachine(machine_->processor().hissState());
    fade_.forget();
}

// The two flags are only raised here, never cleared, so the caller must pass them in as false.
void TapePlugin::readControls(bool& equaliser, bool& headBump) {
    for (int i = 0; i < edition_.controlCount; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        const float* port = controls_[slot];
        if (port == nullptr) continue;
        const float x = *port;
        // Bitwise: a port that keeps a not-a-number is read once.
        if (std::memcmp(&x, &seen_[slot], sizeof x) == 0) continue;
        seen_[slot] = x;
        const ControlPort& control = edition_.controls[slot];
        float& stored = values_[static_cast<std::size_t>(control.row->id)];
        const float value = toNormalised(control, x, stored);
        // Different port values can convert to the same normalised value; no redesign is asked for
        // then.
        if (value == stored) continue;
        stored = value;
        equaliser = equaliser || control.row->group == ParameterGroup::equaliser;
        headBump = headBump || control.row->group == ParameterGroup::headBump;
    }
}

void TapePlugin::run(std::uint32_t frames) {
    bool equaliser = false, headBump = false;
    // Reading and clearing in one step leaves a request that arrives later to the next run. The
    // acquire pairs with the release in wholeStateRestored.
    const bool restored = restorePending_.exchange(false, std::memory_order_acq_rel);
    readControls(equaliser, headBump);
    if (!designed_) {
        designed_ = true;
        machine_->sampleRateChanged(sampleRate_);  // both groups, then the meter's ballistics
    } else if (restored) {
        machine_->wholeStateRestored();  // both groups
    } else {
        // Once per group however many of its ports changed.
        if (headBump) machine_->updateHeadBump();
        if (equaliser) machine_->updateEqualiser();
    }
    // This return comes after the control handling, so a run of zero frames still takes over port
    // values and designs filters.
    if (frames == 0 || audioIn_[0] == nullptr || audioIn_[1] == nullptr || audioOut_[0] == nullptr ||
        audioOut_[1] == nullptr) {
        return;
    }
    // The processor reads its inputs before it writes a frame's outputs, so in-place buffers are fine.
    float* inputs[2] = {const_cast<float*>(audioIn_[0]), const_cast<float*>(audioIn_[1])};
    float* outputs[2] = {audioOut_[0], audioOut_[1]};
    if (edition_.meters) meters_.beginRun();
    // lv2:enabled as LV2 reads a toggle: on above zero; a missing port or a not-a-number changes nothing.
    if (enabled_ != nullptr && !std::isnan(*enabled_)) enabledState_ = *enabled_ > 0.0f;
    fade_.setEnabled(enabledState_);
    // The machine counts frames in a signed 32-bit integer; while the bypass fades or rests, it runs
    // in pieces whose input is kept for the mix.
    constexpr std::uint32_t kLongestCall = 1u << 30;
    // The fade is asked again for each piece: 600 frames split as 256, 256 and 88 while it is
    // active, but once it reports effect only, the rest goes through in one call.
    for (std::uint32_t done = 0; done < frames;) {
        const bool effectOnly = fade_.effectOnly();
        const std::uint32_t longest = effectOnly ? kLongestCall : kFadeChunk;
        const std::uint32_t n = frames - done < longest ? frames - done : longest;
        float* in[2] = {inputs[0] + done, inputs[1] + done};
        float* out[2] = {outputs[0] + done, outputs[1] + done};
        if (!effectOnly) {
            std::memcpy(dry_[0], in[0], n * sizeof(float));
            std::memcpy(dry_[1], in[1], n * sizeof(float));
        }
        machine_->processReplacing(in, out, static_cast<std::int32_t>(n));
        if (!effectOnly) {
            const float* dry[2] = {dry_[0], dry_[1]};
            fade_.mix(dry, out, n);
        }
        done += n;
    }
    if (edition_.meters) meters_.endRun(frames, vuOut_, peakOut_);
}

}  // namespace ferrox::lv2
