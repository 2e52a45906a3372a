// Hostile automation while audio runs: values outside 0..1, not-a-number, infinities, subnormals and
// the exact ends, at indices inside and outside the table, every 1, 10 and 100 frames. Every stored
// value stays in 0..1 and follows the store's rule, and the output stays finite.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

#include "tests/lib/float_bytes.h"
#include "tests/stress/effect_host.h"

namespace stress {
namespace {

using floatbytes::fromBits;

// The subnormals are the smallest one, its negative and the largest one; the negative one is below
// zero, so the store must turn it into 0.
const float kHostile[] = {-1.0f,
                          2.0f,
                          std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          fromBits(1u),
                          -fromBits(1u),
                          fromBits(0x007fffffu),
                          0.0f,
                          1.0f,
                          -FLT_MAX,
                          FLT_MAX};

// `interval` is both the number of frames between two parameter changes and the size of each
// processed block.
struct Case {
    float rate;
    int interval;
};
const Case kCases[] = {{44100.0f, 1}, {44100.0f, 10}, {44100.0f, 100}, {8000.0f, 1},
                       {8000.0f, 10}, {768000.0f, 1}, {768000.0f, 100}};
// A multiple of each interval in the table, so a case makes 12000, 1200 or 120 changes.
constexpr int kFramesPerCase = 12000;

class ParameterFuzz : public ::testing::TestWithParam<Edition> {};

TEST_P(ParameterFuzz, HostileValuesWhileProcessingStayInRangeAndKeepOutputFinite) {
    const Edition& edition = GetParam();
    Random random(77);
    // 100 frames is the largest interval in `kCases`; a longer interval needs larger buffers here.
    StereoBuffer<float> floats(100);
    StereoBuffer<double> doubles(100);
    for (const Case& c : kCases) {
        // A fresh effect for each case keeps stored values and filter history from carrying over,
        // while `random` runs on, so the cases draw different sequences.
        Effect effect(edition);
        ASSERT_TRUE(effect.valid());
        effect.reconfigure(c.rate, c.interval);
        // A model of the store, started from the effect's own initial values and updated beside it
        // below.
        std::vector<float> stored;
        for (VstInt32 i = 0; i < edition.paramCount; ++i) stored.push_back(effect.get(i));

        std::size_t bad = 0;
        std::size_t outOfRange = 0;
        std::size_t wrongValue = 0;
        for (int frame = 0; frame < kFramesPerCase; frame += c.interval) {
            // One index in sixteen lies outside the table and must change nothing.
            const VstInt32 index =
                static_cast<VstInt32>(random.below(static_cast<std::uint32_t>(edition.paramCount) + 4)) - 2;
            // About a quarter of the values are spread over -1 to 2, so a unit of 0.5 gives 0.5;
            // the rest come from `kHostile`.
            const float value = random.below(4) == 0
                                    ? static_cast<float>(random.unit() * 3.0 - 1.0)
                                    : kHostile[random.below(sizeof kHostile / sizeof kHostile[0])];
            effect.set(index, value);
            // The model clamps, so 2 becomes 1 and minus infinity becomes 0. A NaN must leave the
            // old value: it fails both comparisons, would enter the model and then mismatch at
            // each later check.
            if (index >= 0 && index < edition.paramCount && !std::isnan(value)) {
                stored[static_cast<std::size_t>(index)] = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
            }
            // Rereading the whole table after one write also catches a change that lands on
            // another parameter.
            for (VstInt32 i = 0; i < edition.paramCount; ++i) {
                const float v = effect.get(i);
                // The negated form counts NaN as out of range; `v < 0.0f || v > 1.0f` would miss
                // it.
                outOfRange += !(v >= 0.0f && v <= 1.0f);
                wrongValue += v != stored[static_cast<std::size_t>(i)];
            }
            EXPECT_EQ(effect.get(-1), 0.0f);
            EXPECT_EQ(effect.get(edition.paramCount), 0.0f);

            const VstInt32 frames = c.interval;
            // Even steps process floats and odd ones doubles on the same effect: at interval 10,
            // frame 30 is step 3, a double block.
            if ((frame / c.interval) % 2 == 0) {
                // Processing is in place, so without a refill the next block would take earlier
                // output as its input.
                floats.fillProgramme(random, 1.0);
                effect.process(floats.channels(), floats.channels(), frames);
                bad += floats.nonFinite(static_cast<std::size_t>(frames));
            } else {
                doubles.fillProgramme(random, 1.0);
                effect.process(doubles.channels(), doubles.channels(), frames);
                bad += doubles.nonFinite(static_cast<std::size_t>(frames));
            }
        }
        std::ostringstream where;
        where << "rate " << c.rate << ", every " << c.interval << " frames";
        // The counts are checked once per case, so a persistent fault gives one message, not
        // thousands.
        EXPECT_EQ(outOfRange, 0u) << where.str();
        EXPECT_EQ(wrongValue, 0u) << where.str();
        EXPECT_EQ(bad, 0u) << where.str();
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, ParameterFuzz, ::testing::ValuesIn(kEditions), editionName);

}  // namespace
}  // namespace stress
