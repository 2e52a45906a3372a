// A stream of interleaved frames resampled from one rate to another by libsoxr at its very high
// quality (linear phase, 28-bit precision), in one thread. Output comes delayed by nothing: soxr
// accounts for its filter's delay, so a stream that is drained at its end has the resampled length.
#pragma once

#include <cstddef>
#include <vector>

struct soxr;

namespace ferrox {

template <typename Sample>
class Resampler {
  public:
    // Throws HostError if libsoxr cannot resample between these rates.
    Resampler(double fromRate, double toRate, int channels);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // Appends to `out` what `frames` interleaved input frames give (it may hold some back).
    void process(const Sample* in, std::size_t frames, std::vector<Sample>& out);
    // Appends to `out` what is held back, at the end of the input.
    void drain(std::vector<Sample>& out);

  private:
    void run(const Sample* in, std::size_t frames, std::vector<Sample>& out);

    soxr* soxr_ = nullptr;
    double ratio_;
    std::size_t channels_;
};

extern template class Resampler<float>;
extern template class Resampler<double>;

}  // namespace ferrox
