// The render's level readout: whatever the blocks it is handed, the peak, the counts of samples beyond
// full scale and of NaN or infinite ones, and the RMS of the finite ones are those of the whole signal.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "host/levels.h"

namespace ferrox {
namespace {

TEST(LevelMeter, BlocksOfAnySizeMeasureTheWholeSignal) {
    std::vector<float> signal;
    std::uint32_t state = 7;
    for (int i = 0; i < 5000; ++i) {
        state = state * 1664525u + 1013904223u;
        signal.push_back(static_cast<float>(state >> 8) / 16777216.0f - 0.5f);
    }
    const float inf = std::numeric_limits<float>::infinity();
    signal[100] = std::nanf("");
    signal[2001] = -inf;
    signal[2002] = 1.5f;
    signal[4999] = -1.25f;

    double sum = 0.0, peak = 0.0;
    std::uint64_t finite = 0, bad = 0, beyond = 0;
    for (float x : signal) {
        const double v = x;
        beyond += std::fabs(v) > 1.0 ? 1u : 0u;
        if (!std::isfinite(v)) {
            ++bad;
            continue;
        }
        sum += v * v;
        peak = std::max(peak, std::fabs(v));
        ++finite;
    }
    const double rms = std::sqrt(sum / static_cast<double>(finite));
    for (std::size_t block :
         {std::size_t{1}, std::size_t{3}, std::size_t{512}, std::size_t{1024}, signal.size()}) {
        SCOPED_TRACE(block);
        LevelMeter meter;
        for (std::size_t at = 0; at < signal.size(); at += block)
            meter.addBlock(signal.data() + at, std::min(block, signal.size() - at));
        EXPECT_EQ(meter.peak(), 1.5);
        EXPECT_EQ(meter.peak(), peak);
        EXPECT_EQ(meter.nonFinite(), bad);
        EXPECT_EQ(meter.beyondFullScale(), beyond);
        EXPECT_NEAR(meter.rms(), rms, rms * 1e-12);
    }
    EXPECT_EQ(bad, 2u);
    EXPECT_EQ(beyond, 3u);

    // A quiet block after a loud one, and silence.
    LevelMeter quiet;
    EXPECT_EQ(quiet.rms(), 0.0);
    const double block[4] = {0.25, -0.5, 0.0, 0.125};
    quiet.addBlock(block, 4);
    EXPECT_EQ(quiet.peak(), 0.5);
    EXPECT_EQ(quiet.beyondFullScale(), 0u);
}

}  // namespace
}  // namespace ferrox
