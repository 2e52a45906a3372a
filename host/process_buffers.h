// The channel buffers a host hands to processReplacing / processDoubleReplacing: as many input and
// output channels as the effect declares (at least two each), one block long, made once before
// processing. Files have one or two channels; a mono file feeds both of the effect's inputs.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "host/plugin.h"
#include "platform/vst/aeffect.h"

namespace ferrox {

template <typename Sample>
class ProcessBuffers {
  public:
    ProcessBuffers(const AEffect& effect, int blockFrames)
        : inputs_(channelCount(effect.numInputs), std::vector<Sample>(static_cast<std::size_t>(blockFrames))),
          outputs_(channelCount(effect.numOutputs),
                   std::vector<Sample>(static_cast<std::size_t>(blockFrames))) {
        for (auto& channel : inputs_) inputPointers_.push_back(channel.data());
        for (auto& channel : outputs_) outputPointers_.push_back(channel.data());
    }

    // Spreads `frames` interleaved frames of `fileChannels` (1 or 2) over the effect's first two
    // inputs; any further inputs stay silent.
    void loadInterleaved(const Sample* interleaved, int fileChannels, int frames) {
        for (int i = 0; i < frames; ++i) {
            const std::size_t n = static_cast<std::size_t>(i);
            const Sample left = interleaved[n * static_cast<std::size_t>(fileChannels)];
            inputs_[0][n] = left;
            inputs_[1][n] = fileChannels == 2 ? interleaved[n * 2 + 1] : left;
        }
    }

    // Gathers the effect's first `fileChannels` outputs into interleaved frames (a mono file gets the
    // left output).
    void storeInterleaved(Sample* interleaved, int fileChannels, int frames) const {
        for (int i = 0; i < frames; ++i) {
            const std::size_t n = static_cast<std::size_t>(i);
            for (int c = 0; c < fileChannels; ++c) {
                interleaved[n * static_cast<std::size_t>(fileChannels) + static_cast<std::size_t>(c)] =
                    outputs_[static_cast<std::size_t>(c)][n];
            }
        }
    }

    // Clears the outputs, so a plug-in that writes nothing yields silence rather than stale samples.
    void clearOutputs(int frames) {
        for (auto& channel : outputs_) std::fill(channel.begin(), channel.begin() + frames, Sample(0));
    }

    Sample** inputs() { return inputPointers_.data(); }
    Sample** outputs() { return outputPointers_.data(); }

  private:
    static std::size_t channelCount(VstInt32 declared) {
        return static_cast<std::size_t>(declared < 2 ? 2 : declared);
    }

    std::vector<std::vector<Sample>> inputs_;
    std::vector<std::vector<Sample>> outputs_;
    std::vector<Sample*> inputPointers_;
    std::vector<Sample*> outputPointers_;
};

// Runs the record's 32-bit or 64-bit process pointer on one block.
inline void processBlock(AEffect& effect, ProcessBuffers<float>& buffers, int frames) {
    effect.processReplacing(&effect, buffers.inputs(), buffers.outputs(), frames);
}
inline void processBlock(AEffect& effect, ProcessBuffers<double>& buffers, int frames) {
    effect.processDoubleReplacing(&effect, buffers.inputs(), buffers.outputs(), frames);
}

// Throws HostError unless the effect offers the chosen process pointer (and says so in its flags).
void checkCanProcess(const Plugin& plugin, bool doublePrecision);

}  // namespace ferrox
