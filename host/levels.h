// Peak and RMS level of a signal over all its channels, in dBFS (1.0 = full scale = 0 dBFS). Samples
// that are NaN or infinite are counted apart: one of them would make both levels meaningless.
#pragma once

#include <cstdint>
#include <string>

namespace ferrox {

class LevelMeter {
  public:
    void add(double sample);
    double peak() const { return peak_; }
    double rms() const;
    std::uint64_t nonFinite() const { return nonFinite_; }
    // "peak -6.02 dBFS  rms -9.03 dBFS", then "  (N samples NaN or infinite, ...)" if there were any;
    // silence shows as "-inf".
    std::string describe() const;

  private:
    double peak_ = 0.0;
    double sumOfSquares_ = 0.0;
    std::uint64_t count_ = 0;
    std::uint64_t nonFinite_ = 0;
};

// 20·log10(level) with two decimals, "-inf" for 0, "nan" for a level that is not a number.
std::string formatDbfs(double level);

}  // namespace ferrox
