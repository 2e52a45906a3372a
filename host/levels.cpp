/*
 * Derives the RMS value from a meter's running totals and formats levels as text.
 */
#include "host/levels.h"

#include <cmath>
#include <cstdio>

namespace ferrox {

double LevelMeter::rms() const {
    const std::uint64_t finite = count_ - nonFinite_;
    // The divisor leaves out the samples that the sum leaves out; with no finite sample the result
    // is 0 instead of a division by zero.
    return finite == 0 ? 0.0 : std::sqrt(sumOfSquares_ / static_cast<double>(finite));
}

std::string LevelMeter::describe() const {
    std::string text = "peak " + formatDbfs(peak()) + " dBFS  rms " + formatDbfs(rms()) + " dBFS";
    if (nonFinite_ > 0) {
        text += "  (" + std::to_string(nonFinite_) + " sample" + (nonFinite_ == 1 ? "" : "s") +
                " NaN or infinite, left out of the levels)";
    }
    return text;
}

std::string formatDbfs(double level) {
    if (std::isnan(level)) return "nan";
    if (level <= 0.0) return "-inf";
    char text[32];
    // A level of 0.5 gives "-6.02".
    std::snprintf(text, sizeof text, "%.2f", 20.0 * std::log10(level));
    return text;
}

}  // namespace ferrox
