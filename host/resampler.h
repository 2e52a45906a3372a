// A stream of interleaved frames resampled from one rate to another by libsoxr at its very high
// quality (linear phase, 28-bit precision), in one thread. Output comes delayed by nothing: soxr
// accounts for its filter's delay, so a stream that is drained at its end has the resampled length.
// The output is handed on in pieces of a bounded size, so memory does not grow with the ratio.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

struct soxr;

namespace ferrox {

template <typename Sample>
class Resampler {
  public:
    // Receives each piece of output: interleaved frames and their count.
    using Sink = std::function<void(const Sample* frames, std::size_t count)>;

    // Hands on output in pieces of at most `maxPiece` frames. Throws HostError if libsoxr cannot
    // resample between these rates.
    Resampler(double fromRate, double toRate, int channels, std::size_t maxPiece);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // Hands `sink` what `frames` interleaved input frames give (it may hold some back).
    void process(const Sample* in, std::size_t frames, const Sink& sink);
    // Hands `sink` what is held back, at the end of the input.
    void drain(const Sink& sink);

  private:
    void run(const Sample* in, std::size_t frames, const Sink& sink);

    soxr* soxr_ = nullptr;
    std::size_t channels_;
    std::size_t maxPiece_;
    std::vector<Sample> piece_;
};

extern template class Resampler<float>;
extern template class Resampler<double>;

}  // namespace ferrox
