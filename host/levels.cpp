#include "host/levels.h"

#include <cmath>
#include <cstdio>

namespace ferrox {

void LevelMeter::add(double sample) {
    const double magnitude = std::fabs(sample);
    // A NaN sample must show in the result rather than vanish in the comparison.
    if (magnitude > peak_ || std::isnan(magnitude)) peak_ = magnitude;
    sumOfSquares_ += sample * sample;
    ++count_;
}

double LevelMeter::rms() const {
    return count_ == 0 ? 0.0 : std::sqrt(sumOfSquares_ / static_cast<double>(count_));
}

std::string LevelMeter::describe() const {
    return "peak " + formatDbfs(peak_) + " dBFS  rms " + formatDbfs(rms()) + " dBFS";
}

std::string formatDbfs(double level) {
    if (std::isnan(level)) return "nan";
    if (level <= 0.0) return "-inf";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", 20.0 * std::log10(level));
    return text;
}

}  // namespace ferrox
