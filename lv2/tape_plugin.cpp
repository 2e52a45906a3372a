#include "lv2/tape_plugin.h"

#include <cstring>

namespace ferrox::lv2 {

TapePlugin::TapePlugin(const EditionPorts& edition, double sampleRate, std::uint32_t hissSeed)
    : edition_(edition), sampleRate_(static_cast<float>(sampleRate)) {
    processor_.emplace(hissSeed);
    for (int i = 0; i < edition_.controlCount; ++i) {
        const ControlPort& port = edition_.controls[static_cast<std::size_t>(i)];
        values_[static_cast<std::size_t>(i)] = toNormalised(port, port.defaultValue, 0.0f);
        seen_[static_cast<std::size_t>(i)] = port.defaultValue;
    }
    using Id = ParameterId;
    role_ = {indexOf(Id::input),      indexOf(Id::output),        indexOf(Id::hissLevel),
             indexOf(Id::hissOn),     indexOf(Id::vuPath),        indexOf(Id::eqCurve),
             indexOf(Id::eqRecLo),    indexOf(Id::eqRecHi),       indexOf(Id::eqRepLo),
             indexOf(Id::eqRepHi),    indexOf(Id::anarchy),       indexOf(Id::hbFreq),
             indexOf(Id::hbStrength), indexOf(Id::hbAttenuation), indexOf(Id::hbOn)};
    for (int i = 0; i < edition_.controlCount; ++i) {
        const ParameterGroup group = edition_.controls[static_cast<std::size_t>(i)].row->group;
        if (group == ParameterGroup::equaliser) equaliserMask_ |= 1u << i;
        if (group == ParameterGroup::headBump) headBumpMask_ |= 1u << i;
    }
    meters_.setSampleRate(sampleRate);
}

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
    }
}

void TapePlugin::activate() {
    const std::uint32_t hiss = processor_->hissState();
    processor_.emplace(hiss);
    designed_ = false;  // the next run designs both filter groups for the fresh processor
    meters_.setSampleRate(static_cast<double>(sampleRate_));
}

void TapePlugin::readControls(bool& equaliser, bool& headBump) {
    for (int i = 0; i < edition_.controlCount; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        const float* port = controls_[slot];
        if (port == nullptr) continue;
        const float x = *port;
        // Bitwise: a port that keeps a not-a-number is read once.
        if (std::memcmp(&x, &seen_[slot], sizeof x) == 0) continue;
        seen_[slot] = x;
        const float value = toNormalised(edition_.controls[slot], x, values_[slot]);
        if (value == values_[slot]) continue;
        values_[slot] = value;
        if ((equaliserMask_ >> i) & 1u) equaliser = true;
        if ((headBumpMask_ >> i) & 1u) headBump = true;
    }
}

void TapePlugin::run(std::uint32_t frames) {
    bool equaliser = !designed_, headBump = !designed_;
    designed_ = true;
    readControls(equaliser, headBump);
    // The values of this run, which only this thread writes.
    struct RunValues final : SettingsReader {
        const TapePlugin& plugin;
        explicit RunValues(const TapePlugin& p) : plugin(p) {}
        HeadBumpSettings headBump() const override {
            HeadBumpSettings settings;
            settings.frequency = plugin.value(plugin.role_.frequency);
            settings.strength = plugin.value(plugin.role_.strength);
            settings.attenuation = plugin.value(plugin.role_.attenuation);
            settings.on = plugin.value(plugin.role_.headBumpOn);
            return settings;
        }
        EqualiserSettings equaliser() const override {
            EqualiserSettings settings;
            settings.curve = plugin.value(plugin.role_.curve);
            settings.recLo = plugin.value(plugin.role_.recLo);
            settings.recHi = plugin.value(plugin.role_.recHi);
            settings.repLo = plugin.value(plugin.role_.repLo);
            settings.repHi = plugin.value(plugin.role_.repHi);
            settings.anarchy = plugin.value(plugin.role_.anarchy);
            return settings;
        }
        float sampleRate() const override { return plugin.sampleRate_; }
    };
    const RunValues values(*this);
    if (headBump) processor_->updateHeadBump(values);
    if (equaliser) processor_->updateEqualiser(values);
    if (frames == 0 || audioIn_[0] == nullptr || audioIn_[1] == nullptr || audioOut_[0] == nullptr ||
        audioOut_[1] == nullptr) {
        return;
    }

    BlockSettings block;
    block.input = value(role_.input);
    block.output = value(role_.output);
    block.hissDb = value(role_.hissDb);
    block.hissOn = value(role_.hissOn);
    block.vuPath = edition_.meters ? value(role_.vuPath) : 1.0f;
    // The processor reads its inputs before it writes a frame's outputs, so in-place buffers are fine.
    float* inputs[2] = {const_cast<float*>(audioIn_[0]), const_cast<float*>(audioIn_[1])};
    float* outputs[2] = {audioOut_[0], audioOut_[1]};
    MeterFeed* meter = edition_.meters ? meters_.beginRun() : nullptr;
    // The processor counts frames in a signed 32-bit integer.
    constexpr std::uint32_t kLongestCall = 1u << 30;
    for (std::uint32_t done = 0; done < frames;) {
        const std::uint32_t n = frames - done < kLongestCall ? frames - done : kLongestCall;
        float* in[2] = {inputs[0] + done, inputs[1] + done};
        float* out[2] = {outputs[0] + done, outputs[1] + done};
        processor_->processReplacing(in, out, static_cast<std::int32_t>(n), block, meter);
        done += n;
    }
    if (edition_.meters) meters_.endRun(frames, vuOut_, peakOut_);
}

}  // namespace ferrox::lv2
