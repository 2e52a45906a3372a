// Peak and RMS level of a signal over all its channels, in dBFS (1.0 = full scale = 0 dBFS). Samples
// that are NaN or infinite are counted apart: one of them would make both levels meaningless.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ferrox {

// A render meters every sample of its input and output, so the work is done a block at a time, in
// four partial sums of squares and four peaks taken in turn (one running sum would make each sample
// wait for the addition before it).
class LevelMeter {
  public:
    void add(double sample) { addBlock(&sample, 1); }

    template <typename Sample>
    void addBlock(const Sample* samples, std::size_t count) {
        // The common block, finite and within full scale, needs no selection: four lanes of sums and
        // peaks. Any other block (a NaN or an infinity makes a sum so, a peak above 1 shows itself)
        // is measured again sample by sample.
        double sums[4] = {0.0, 0.0, 0.0, 0.0};
        double peaks[4] = {0.0, 0.0, 0.0, 0.0};
        std::size_t i = 0;
        for (; i + 4 <= count; i += 4) {
            for (std::size_t k = 0; k < 4; ++k) {
                const double x = static_cast<double>(samples[i + k]);
                sums[k] += x * x;
                const double magnitude = std::fabs(x);
                peaks[k] = magnitude > peaks[k] ? magnitude : peaks[k];
            }
        }
        for (; i < count; ++i) {
            const double x = static_cast<double>(samples[i]);
            sums[0] += x * x;
            peaks[0] = std::fabs(x) > peaks[0] ? std::fabs(x) : peaks[0];
        }
        const double sum = (sums[0] + sums[1]) + (sums[2] + sums[3]);
        const double a = peaks[0] > peaks[1] ? peaks[0] : peaks[1];
        const double b = peaks[2] > peaks[3] ? peaks[2] : peaks[3];
        const double peak = a > b ? a : b;
        if (!(sum <= kLargest) || peak > 1.0) {
            addEach(samples, count);
            return;
        }
        sumOfSquares_ += sum;
        peak_ = peak > peak_ ? peak : peak_;
        count_ += count;
    }

    double peak() const { return peak_; }
    double rms() const;
    std::uint64_t nonFinite() const { return nonFinite_; }
    // Samples beyond full scale (magnitude above 1, infinities included).
    std::uint64_t beyondFullScale() const { return beyondFullScale_; }
    // "peak -6.02 dBFS  rms -9.03 dBFS", then "  (N samples NaN or infinite, ...)" if there were any;
    // silence shows as "-inf".
    std::string describe() const;

  private:
    static constexpr double kLargest = 1.7976931348623157e308;

    template <typename Sample>
    void addEach(const Sample* samples, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            const double x = static_cast<double>(samples[i]);
            const double magnitude = std::fabs(x);
            ++count_;
            if (magnitude > 1.0) ++beyondFullScale_;  // an infinity too, as an encoder clips it
            if (!(magnitude <= kLargest)) {
                ++nonFinite_;
                continue;
            }
            sumOfSquares_ += x * x;
            if (magnitude > peak_) peak_ = magnitude;
        }
    }

    double peak_ = 0.0;
    double sumOfSquares_ = 0.0;
    std::uint64_t count_ = 0;
    std::uint64_t nonFinite_ = 0;
    std::uint64_t beyondFullScale_ = 0;
};

// 20·log10(level) with two decimals, "-inf" for 0, "nan" for a level that is not a number.
std::string formatDbfs(double level);

}  // namespace ferrox
