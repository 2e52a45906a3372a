#include "lv2/tape_plugin.h"

#include <cstring>

namespace ferrox::lv2 {

TapePlugin::TapePlugin(const EditionPorts& edition, double sampleRate, std::uint32_t hissSeed)
    : edition_(edition), sampleRate_(static_cast<float>(sampleRate)), processor_(hissSeed) {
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

void TapePlugin::activate() { meters_.setSampleRate(static_cast<double>(sampleRate_)); }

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
    if (headBump) {
        HeadBumpSettings settings;
        settings.frequency = value(role_.frequency);
        settings.strength = value(role_.strength);
        settings.attenuation = value(role_.attenuation);
        settings.on = value(role_.headBumpOn);
        processor_.updateHeadBump(settings, sampleRate_);
    }
    if (equaliser) {
        EqualiserSettings settings;
        settings.curve = value(role_.curve);
        settings.recLo = value(role_.recLo);
        settings.recHi = value(role_.recHi);
        settings.repLo = value(role_.repLo);
        settings.repHi = value(role_.repHi);
        settings.anarchy = value(role_.anarchy);
        processor_.updateEqualiser(settings, sampleRate_);
    }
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
        processor_.processReplacing(in, out, static_cast<std::int32_t>(n), block, meter);
        done += n;
    }
    if (edition_.meters) meters_.endRun(frames, vuOut_, peakOut_);
}

}  // namespace ferrox::lv2
