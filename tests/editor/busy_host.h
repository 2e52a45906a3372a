// A host's other threads around the test's own (user-interface) thread: one processes audio (a tone with
// bursts above full scale, in single and double precision, so both meters are fed), one automates every
// parameter and changes the sample rate and the speaker arrangement. Both run until stopAndJoin.
#pragma once

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "shell/ferrox_tapedeck.h"

namespace editortest {

class BusyHost {
  public:
    explicit BusyHost(FerroxTapedeck& deckEffect) : effect(deckEffect) {
        audio = std::thread([this] { runAudio(); });
        automation = std::thread([this] { runAutomation(); });
    }
    ~BusyHost() { stopAndJoin(); }

    void stopAndJoin() {
        stop.store(true);
        if (audio.joinable()) audio.join();
        if (automation.joinable()) automation.join();
    }
    long blocks() const { return blockCount.load(); }
    long rounds() const { return roundCount.load(); }

  private:
    void runAudio() {
        constexpr int kFrames = 64;
        std::vector<float> left(kFrames), right(kFrames);
        std::vector<double> left64(kFrames), right64(kFrames);
        for (long n = 0; !stop.load(); ++n) {
            for (int i = 0; i < kFrames; ++i) {
                // A tone with bursts above full scale, so the LED's peak is raised too.
                const double x =
                    std::sin(0.05 * static_cast<double>(n * kFrames + i)) * ((n % 8 == 0) ? 1.5 : 0.5);
                left[i] = static_cast<float>(x);
                right[i] = static_cast<float>(-x);
                left64[i] = x;
                right64[i] = -x;
            }
            if (n % 2 == 0) {
                float* channels[] = {left.data(), right.data()};
                effect.processReplacing(channels, channels, kFrames);
            } else {
                double* channels[] = {left64.data(), right64.data()};
                effect.processDoubleReplacing(channels, channels, kFrames);
            }
            blockCount.store(n + 1);
        }
    }
    void runAutomation() {
        const float values[] = {0.f, 0.3f, 0.51f, 1.f, 0.75f, 0.25f, 0.5f};
        for (long round = 0; !stop.load(); ++round) {
            for (VstInt32 index = 0; index < 17; ++index)
                effect.setParameter(index, values[(round + index) % 7]);
            if (round % 16 == 0) effect.setSampleRate(round % 32 == 0 ? 48000.f : 44100.f);
            if (round % 24 == 0) {
                VstSpeakerArrangement in{}, out{};
                in.numChannels = out.numChannels = round % 48 == 0 ? 1 : 2;
                effect.setSpeakerArrangement(&in, &out);
            }
            roundCount.store(round + 1);
        }
    }

    FerroxTapedeck& effect;
    std::atomic<bool> stop{false};
    std::atomic<long> blockCount{0};
    std::atomic<long> roundCount{0};
    std::thread audio;
    std::thread automation;
};

}  // namespace editortest
