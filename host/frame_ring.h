// A single-producer, single-consumer ring of samples between the thread that reads a file ahead and
// the audio callback: wait-free on both sides, no allocation after construction. The producer
// publishes what it wrote with release ordering and the consumer takes it with acquire ordering.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <vector>

namespace ferrox {

class FrameRing {
  public:
    explicit FrameRing(std::size_t capacity) : samples_(capacity + 1) {}

    // Samples the consumer may take now.
    std::size_t readable() const {
        const std::size_t w = write_.load(std::memory_order_acquire);
        const std::size_t r = read_.load(std::memory_order_relaxed);
        return w >= r ? w - r : w + samples_.size() - r;
    }
    // Samples the producer may put now.
    std::size_t writable() const {
        const std::size_t w = write_.load(std::memory_order_relaxed);
        const std::size_t r = read_.load(std::memory_order_acquire);
        return (r > w ? r - w : r + samples_.size() - w) - 1;
    }

    // Producer: copies min(count, writable()) samples in; answers how many.
    std::size_t push(const float* data, std::size_t count) {
        count = std::min(count, writable());
        std::size_t w = write_.load(std::memory_order_relaxed);
        for (std::size_t i = 0; i < count; ++i) {
            samples_[w] = data[i];
            w = w + 1 == samples_.size() ? 0 : w + 1;
        }
        write_.store(w, std::memory_order_release);
        return count;
    }

    // Consumer: copies exactly `count` samples out when that many are there; false (and nothing taken)
    // otherwise.
    bool pop(float* data, std::size_t count) {
        if (readable() < count) return false;
        std::size_t r = read_.load(std::memory_order_relaxed);
        for (std::size_t i = 0; i < count; ++i) {
            data[i] = samples_[r];
            r = r + 1 == samples_.size() ? 0 : r + 1;
        }
        read_.store(r, std::memory_order_release);
        return true;
    }

  private:
    std::vector<float> samples_;
    std::atomic<std::size_t> write_{0};
    std::atomic<std::size_t> read_{0};
};

}  // namespace ferrox
