/*
 * Feeds an audio device from a ring of file samples through the effect. The device's period need
 * not match the effect's block, so nextBlock produces one whole stereo block in pending_ and fill
 * hands it out in whatever portions are asked for. The two cursors pendingAt_ and pendingEnd_
 * carry the remainder from one callback to the next.
 */
#include "host/play_engine.h"

#include <algorithm>
#include <cmath>

namespace ferrox {

namespace {
// Atomic maximum. A failed exchange reloads `seen`, so the loop also copes with a reader resetting
// the peak to zero in between, and ends once the stored peak is no lower.
void raise(std::atomic<float>& peak, float level) {
    float seen = peak.load(std::memory_order_relaxed);
    while (level > seen && !peak.compare_exchange_weak(seen, level, std::memory_order_relaxed)) {
    }
}
}  // namespace

PlayEngine::PlayEngine(Plugin& plugin, FrameRing& ring, int channels, int block)
    : effect_(plugin.effect()),
      ring_(ring),
      channels_(channels),
      block_(block),
      buffers_(plugin.effect(), block),
      input_(static_cast<std::size_t>(block) * static_cast<std::size_t>(channels)),
      pending_(static_cast<std::size_t>(block) * 2) {}

// One block of the files through the effect into `pending_`; false when the read-ahead has fallen
// behind (the device then gets silence, counted as an xrun).
bool PlayEngine::nextBlock() {
    if (!ring_.pop(input_.data(), input_.size())) {
        xruns_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    buffers_.loadInterleaved(input_.data(), channels_, block_);
    buffers_.clearOutputs(block_);
    // The effect runs even when bypassed, so its internal state keeps following the signal and
    // switching back does not resume from old audio.
    processBlock(effect_, buffers_, block_);
    const bool bypassed = bypassed_.load(std::memory_order_relaxed);
    float** source = bypassed ? buffers_.inputs() : buffers_.outputs();
    float inPeak = 0.0f, outPeak = 0.0f;
    for (int i = 0; i < block_; ++i) {
        const std::size_t n = static_cast<std::size_t>(i);
        const float left = source[0][n];
        const float right = channels_ == 2 ? source[1][n] : left;
        pending_[2 * n] = left;
        pending_[2 * n + 1] = right;
        outPeak = std::max({outPeak, std::fabs(left), std::fabs(right)});
        inPeak = std::max({inPeak, std::fabs(buffers_.inputs()[0][n]), std::fabs(buffers_.inputs()[1][n])});
    }
    raise(inputPeak_, inPeak);
    raise(outputPeak_, outPeak);
    position_.fetch_add(static_cast<std::uint64_t>(block_), std::memory_order_relaxed);
    pendingAt_ = 0;
    pendingEnd_ = pending_.size();
    return true;
}

void PlayEngine::fill(float* out, std::size_t frames) {
    std::size_t done = 0;
    const std::size_t samples = frames * 2;
    if (!paused_.load(std::memory_order_relaxed)) {
        while (done < samples) {
            // With a block of 512 frames and a period of 256, the first call fetches a block and
            // uses half, and the second takes the rest without touching the ring.
            if (pendingAt_ == pendingEnd_ && !nextBlock()) break;
            const std::size_t n = std::min(samples - done, pendingEnd_ - pendingAt_);
            std::copy_n(pending_.data() + pendingAt_, n, out + done);
            pendingAt_ += n;
            done += n;
        }
    }
    // Silence covers a pause or whatever an underrun left unfilled; a pause leaves the cursors
    // alone, so play resumes at the same sample.
    std::fill(out + done, out + samples, 0.0f);
}

}  // namespace ferrox
