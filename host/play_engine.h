// The real-time side of `play`: the audio callback's work. It takes the read-ahead samples in blocks of
// exactly the chosen size (so the effect sees the blocks a render of the same file would), runs the
// effect on them and hands the device as many frames as it asks for, whatever its own period. Nothing
// here allocates, locks or calls the system; the controls and the readings are atomic words that the
// user-interface thread writes and reads.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "host/frame_ring.h"
#include "host/plugin.h"
#include "host/process_buffers.h"

namespace ferrox {

class PlayEngine {
  public:
    // `channels`: the file's (1 or 2); the device always gets two, a mono file's on both.
    PlayEngine(Plugin& plugin, FrameRing& ring, int channels, int block);

    // The audio callback: `frames` interleaved stereo frames into `out`.
    void fill(float* out, std::size_t frames);

    // Controls, from any thread.
    void setPaused(bool paused) { paused_.store(paused, std::memory_order_relaxed); }
    bool paused() const { return paused_.load(std::memory_order_relaxed); }
    void setBypassed(bool bypassed) { bypassed_.store(bypassed, std::memory_order_relaxed); }
    bool bypassed() const { return bypassed_.load(std::memory_order_relaxed); }
    void countDeviceXrun() { xruns_.fetch_add(1, std::memory_order_relaxed); }

    // Readings: frames of the files played so far, xruns (the device's and the read-ahead's), and the
    // input and output peaks since the last call (which resets them).
    std::uint64_t position() const { return position_.load(std::memory_order_relaxed); }
    std::uint64_t xruns() const { return xruns_.load(std::memory_order_relaxed); }
    float takeInputPeak() { return inputPeak_.exchange(0.0f, std::memory_order_relaxed); }
    float takeOutputPeak() { return outputPeak_.exchange(0.0f, std::memory_order_relaxed); }

  private:
    bool nextBlock();

    AEffect& effect_;
    FrameRing& ring_;
    int channels_;
    int block_;
    ProcessBuffers<float> buffers_;
    std::vector<float> input_;    // one block of the file's frames
    std::vector<float> pending_;  // one block of stereo frames for the device
    std::size_t pendingAt_ = 0, pendingEnd_ = 0;
    std::atomic<bool> paused_{false};
    std::atomic<bool> bypassed_{false};
    std::atomic<std::uint64_t> position_{0};
    std::atomic<std::uint64_t> xruns_{0};
    std::atomic<float> inputPeak_{0.0f};
    std::atomic<float> outputPeak_{0.0f};
};

}  // namespace ferrox
