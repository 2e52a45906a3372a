// Every sample rate and block size a host may choose, fractional rates included, with suspend and
// resume between the changes, through the built libraries: the output never holds a non-finite sample.
#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <sstream>
#include <string>

#include "tests/stress/effect_host.h"

namespace stress {
namespace {

const float kRates[] = {8000.0f,   11025.0f,  16000.0f,  22050.0f,   32000.0f,  44100.0f,
                        48000.0f,  88200.0f,  96000.0f,  176400.0f,  192000.0f, 352800.0f,
                        384000.0f, 705600.0f, 768000.0f, 1234.5678f, 44100.5f,  123456.78f};
const VstInt32 kBlocks[] = {1, 10, 17, 64, 256, 1024, 1536, 2027, 4096, 16384};
constexpr VstInt32 kLargestBlock = 16384;
constexpr int kRandomBlocks = 12;

enum class Settings { defaults, allZero, allOne, loudResonant, random };
const Settings kSettings[] = {Settings::defaults, Settings::allZero, Settings::allOne, Settings::loudResonant,
                              Settings::random};
const char* settingsName(Settings s) {
    switch (s) {
        case Settings::defaults:
            return "defaults";
        case Settings::allZero:
            return "all 0";
        case Settings::allOne:
            return "all 1";
        case Settings::loudResonant:
            return "loud resonant";
        case Settings::random:
            return "random";
    }
    return "?";
}

// The settings reach the effect as a host's automation would, one parameter at a time.
void apply(const Effect& effect, const Edition& edition, Settings settings, Random& random) {
    for (VstInt32 i = 0; i < edition.paramCount; ++i) {
        switch (settings) {
            case Settings::defaults:
                break;
            case Settings::allZero:
                effect.set(i, 0.0f);
                break;
            case Settings::allOne:
                effect.set(i, 1.0f);
                break;
            // Full input gain and the strongest shelves and head bump: the largest gains in the chain.
            case Settings::loudResonant:
                effect.set(i, i == 2 ? 0.0f : 1.0f);
                break;
            case Settings::random:
                effect.set(i, static_cast<float>(random.unit()));
                break;
        }
    }
}

class RatesAndBlocks : public ::testing::TestWithParam<Edition> {};

TEST_P(RatesAndBlocks, NoNonFiniteOutputAtAnyRateBlockSizeOrSetting) {
    const Edition& edition = GetParam();
    Random random(17);
    StereoBuffer<float> floats(kLargestBlock);
    StereoBuffer<double> doubles(kLargestBlock);
    std::size_t frames = 0;
    std::size_t nonFinite = 0;
    std::string firstFault;

    for (float rate : kRates) {
        for (Settings settings : kSettings) {
            Effect effect(edition);
            ASSERT_TRUE(effect.valid());
            effect.reconfigure(rate, kLargestBlock);
            apply(effect, edition, settings, random);

            std::vector<VstInt32> blocks(std::begin(kBlocks), std::end(kBlocks));
            blocks.push_back(0);
            for (int i = 0; i < kRandomBlocks; ++i) {
                blocks.push_back(static_cast<VstInt32>(random.below(5000)));
            }
            for (VstInt32 block : blocks) {
                // Each size arrives after a suspend and resume, as a host changes its buffer.
                effect.reconfigure(rate, block);
                floats.fillProgramme(random, 1.0);
                doubles.fillProgramme(random, 1.0);
                effect.process(floats.channels(), floats.channels(), block);
                effect.process(doubles.channels(), doubles.channels(), block);
                const std::size_t n = static_cast<std::size_t>(block);
                const std::size_t bad = floats.nonFinite(n) + doubles.nonFinite(n);
                frames += 2 * n;
                if (bad != 0 && firstFault.empty()) {
                    std::ostringstream where;
                    where << "rate " << rate << ", " << settingsName(settings) << ", block " << block;
                    firstFault = where.str();
                }
                nonFinite += bad;
            }
        }
    }
    EXPECT_EQ(nonFinite, 0u) << "first at " << firstFault;
    EXPECT_GT(frames, 0u);
}

// Rates no host should set but one may: the effect keeps a usable design and finite output.
TEST_P(RatesAndBlocks, UnusableRatesKeepTheOutputFinite) {
    const Edition& edition = GetParam();
    const float inf = std::numeric_limits<float>::infinity();
    const float unusable[] = {
        0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN(), inf, -inf, 1.0f, FLT_MIN, FLT_MAX, 1.0e9f};
    Random random(5);
    StereoBuffer<double> buffer(512);
    for (float rate : unusable) {
        for (Settings settings : {Settings::defaults, Settings::loudResonant}) {
            Effect effect(edition);
            ASSERT_TRUE(effect.valid());
            apply(effect, edition, settings, random);
            effect.reconfigure(rate, 512);
            std::size_t bad = 0;
            for (int block = 0; block < 8; ++block) {
                buffer.fillProgramme(random, 1.0);
                effect.process(buffer.channels(), buffer.channels(), 512);
                bad += buffer.nonFinite(512);
            }
            EXPECT_EQ(bad, 0u) << "rate " << rate << ", " << settingsName(settings);
        }
    }
}

// A block with not-a-number or infinite samples must not latch the recursive filters: the output is
// finite again from the next block on, at low and high rates and for both sample types.
TEST_P(RatesAndBlocks, NonFiniteInputDoesNotPoisonLaterBlocks) {
    const Edition& edition = GetParam();
    const float inf = std::numeric_limits<float>::infinity();
    const float poisons[] = {std::numeric_limits<float>::quiet_NaN(), inf, -inf, FLT_MAX};
    Random random(23);
    StereoBuffer<float> floats(300);
    StereoBuffer<double> doubles(300);
    for (float rate : {8000.0f, 44100.0f, 768000.0f}) {
        for (float poison : poisons) {
            Effect effect(edition);
            ASSERT_TRUE(effect.valid());
            apply(effect, edition, Settings::loudResonant, random);
            effect.reconfigure(rate, 300);
            floats.fillProgramme(random, 0.5);
            doubles.fillProgramme(random, 0.5);
            floats.left[random.below(300)] = poison;
            doubles.right[random.below(300)] = static_cast<double>(poison);
            effect.process(floats.channels(), floats.channels(), 300);
            effect.process(doubles.channels(), doubles.channels(), 300);
            EXPECT_EQ(nonFiniteProgrammeOutput(effect, floats, doubles, random, 4, 300, 0.5), 0u)
                << "rate " << rate << ", poison " << poison;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, RatesAndBlocks, ::testing::ValuesIn(kEditions), editionName);

}  // namespace
}  // namespace stress
