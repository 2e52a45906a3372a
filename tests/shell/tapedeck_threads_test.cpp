// The host's threads at once: audio blocks on one, automation and chunk restores on another, and a
// user-interface thread that reads displays and changes the sample rate. Run under TSan for races;
// every run checks that stored values stay within 0..1 and the audio stays finite.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "shell/ferrox_tapedeck.h"

namespace {

VstIntPtr VSTCALLBACK silentHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

TEST(FerroxTapedeckThreads, AutomationRestoresAndAudioRunTogether) {
    FerroxTapedeck effect(silentHost);
    effect.setSampleRate(44100.0f);
    const VstInt32 count = effect.getAeffect()->numParams;
    std::atomic<bool> audioDone{false};
    std::atomic<long> nonFinite{0};
    std::atomic<long> outOfRange{0};

    std::thread audio([&] {
        constexpr int kFrames = 64;
        std::vector<double> left(kFrames), right(kFrames);
        std::vector<float> leftF(kFrames), rightF(kFrames);
        std::uint32_t seed = 7;
        for (int block = 0; block < 3000; ++block) {
            for (int i = 0; i < kFrames; ++i) {
                seed = seed * 1664525u + 1013904223u;
                left[i] = static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
                right[i] = -left[i];
                leftF[i] = static_cast<float>(left[i]);
                rightF[i] = static_cast<float>(right[i]);
            }
            double* channels[] = {left.data(), right.data()};
            float* channelsF[] = {leftF.data(), rightF.data()};
            if (block % 2 == 0) {
                effect.processDoubleReplacing(channels, channels, kFrames);
            } else {
                effect.processReplacing(channelsF, channelsF, kFrames);
            }
            for (int i = 0; i < kFrames; ++i) {
                if (!std::isfinite(left[i]) || !std::isfinite(right[i]) || !std::isfinite(leftF[i]) ||
                    !std::isfinite(rightF[i])) {
                    ++nonFinite;
                }
            }
        }
        audioDone = true;
    });

    std::thread automation([&] {
        const float extremes[] = {
            -1.0f, 2.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
            0.0f,  1.0f, std::numeric_limits<float>::denorm_min()};
        std::uint32_t seed = 11;
        for (int round = 0; !audioDone; ++round) {
            for (VstInt32 index = 0; index < count; ++index) {
                seed = seed * 1664525u + 1013904223u;
                const float value =
                    round % 4 == 3 ? extremes[(seed >> 16) % 7] : static_cast<float>(seed >> 8) / 16777216.0f;
                effect.setParameter(index, value);
            }
            if (round % 16 == 0) {
                std::vector<float> chunk(static_cast<std::size_t>(count), 0.5f);
                chunk[static_cast<std::size_t>(round / 16) % chunk.size()] = 3.0f;
                effect.setChunk(chunk.data(), static_cast<VstInt32>(chunk.size() * sizeof(float)), false);
            }
        }
    });

    std::thread userInterface([&] {
        const float rates[] = {44100.0f, 48000.0f, 96000.0f, 22050.0f};
        for (int round = 0; !audioDone; ++round) {
            char text[16];
            for (VstInt32 index = 0; index < count; ++index) {
                const float value = effect.getParameter(index);
                if (!(value >= 0.0f && value <= 1.0f)) {
                    ++outOfRange;
                }
                effect.getParameterDisplay(index, text);
            }
            if (round % 64 == 0) {
                effect.setSampleRate(rates[(round / 64) % 4]);
            }
        }
    });

    audio.join();
    automation.join();
    userInterface.join();
    EXPECT_EQ(nonFinite.load(), 0);
    EXPECT_EQ(outOfRange.load(), 0);
}

// A host's autosave and its user-interface thread save at once while a third thread restores chunks
// whose values are all equal. Each saved chunk holds one restore's values whole, and stays as it was
// handed out until the same thread saves again, however the other threads save meanwhile.
TEST(FerroxTapedeckThreads, ConcurrentSavesAndRestoresNeverTearOrInvalidate) {
    FerroxTapedeck effect(silentHost);
    const VstInt32 count = effect.getAeffect()->numParams;
    const float restored[] = {0.25f, 0.75f};
    auto restore = [&](float value) {
        const std::vector<float> chunk(static_cast<std::size_t>(count), value);
        effect.setChunk(const_cast<float*>(chunk.data()), static_cast<VstInt32>(chunk.size() * sizeof(float)),
                        false);
    };
    restore(restored[0]);
    std::atomic<bool> done{false};
    std::atomic<long> torn{0}, changed{0}, saves{0};

    auto saver = [&] {
        for (int round = 0; round < 2000; ++round) {
            void* data = nullptr;
            const VstInt32 size = effect.getChunk(&data, round % 2 == 0);
            ++saves;
            if (size != count * 4 || data == nullptr) {
                ++torn;
                continue;
            }
            std::vector<float> values(static_cast<std::size_t>(count));
            std::memcpy(values.data(), data, static_cast<std::size_t>(size));  // little-endian host
            for (float v : values) {
                if (v != values[0] || (v != restored[0] && v != restored[1])) ++torn;
            }
            // Others save and restore now; this thread's chunk must stay as it was.
            for (int wait = 0; wait < 3; ++wait) std::this_thread::yield();
            if (std::memcmp(values.data(), data, static_cast<std::size_t>(size)) != 0) ++changed;
        }
    };
    std::thread restorer([&] {
        for (int round = 0; !done; ++round) restore(restored[round % 2]);
    });
    std::thread autosave(saver), userInterface(saver);
    autosave.join();
    userInterface.join();
    done = true;
    restorer.join();
    EXPECT_EQ(saves.load(), 4000);
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(changed.load(), 0);
}

}  // namespace
