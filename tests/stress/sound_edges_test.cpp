// The sound engine at its edges, through the built libraries as a host loads them: sample-rate changes
// between blocks, a non-finite input sample in blocks of every size, and the hiss of instances
// created back to back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "tests/stress/effect_host.h"

namespace stress {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// A preset: (index, value) pairs over the defaults; Hiss On is switched off by the caller.
using Preset = std::vector<std::pair<VstInt32, float>>;

// "HB Freq", "HB Strn", and the EQ parameters at the same indices in both editions.
const Preset kDefaults = {};
const Preset kStrongBump = {{8, 1.0f}};
const Preset kNabBoosts = {{2, 0.0f}, {3, 1.0f}, {4, 1.0f}, {5, 1.0f}, {6, 1.0f}, {7, 1.0f}, {8, 1.0f}};
const Preset kAesCuts = {{2, 1.0f}, {3, 0.0f}, {4, 0.0f}, {5, 0.0f}, {6, 0.0f}, {0, 0.9f}};
const Preset* const kPresets[] = {&kDefaults, &kStrongBump, &kNabBoosts, &kAesCuts};

// A sine of `hz`, left at 0.8 and right at 0.5, starting at `phase` and continuing in phase from
// block to block.
class Sine {
  public:
    explicit Sine(double hz, double phase = 0.0) : hz_(hz), phase_(phase) {}
    void fill(StereoBuffer<double>& buffer, VstInt32 frames, float rate) {
        const double step = kTwoPi * hz_ / static_cast<double>(rate);
        for (VstInt32 i = 0; i < frames; ++i) {
            buffer.left[static_cast<std::size_t>(i)] = 0.8 * std::sin(phase_);
            buffer.right[static_cast<std::size_t>(i)] = 0.5 * std::sin(phase_);
            phase_ = std::fmod(phase_ + step, kTwoPi);
        }
    }

  private:
    double hz_;
    double phase_;
};

double peakOf(const StereoBuffer<double>& buffer, VstInt32 frames) {
    double peak = 0.0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(frames); ++i) {
        peak = std::max({peak, std::fabs(buffer.left[i]), std::fabs(buffer.right[i])});
    }
    return peak;
}

// The edition's defaults, then the preset's values; the hiss off.
void apply(const Effect& effect, const Edition& edition, const Preset& preset) {
    const Effect fresh(edition);
    for (VstInt32 i = 0; i < edition.paramCount; ++i) effect.set(i, fresh.get(i));
    for (const auto& [index, value] : preset) effect.set(index, value);
    effect.set(edition.hissOn, 0.0f);
}

// What the settings give from rest: the highest peak of fresh instances at `rate` whose sines start
// at eight phases (a start from cleared memories meets the sine at any phase), over their starts
// and 0.3 s of steady sound.
double peakFromRest(const Edition& edition, const Preset& preset, float rate, double hz) {
    double peak = 0.0;
    for (int eighth = 0; eighth < 8; ++eighth) {
        Effect effect(edition);
        effect.reconfigure(rate, 512);
        apply(effect, edition, preset);
        Sine sine(hz, kTwoPi * eighth / 8.0);
        StereoBuffer<double> buffer(512);
        for (long done = 0; done < static_cast<long>(rate * 0.3f); done += 512) {
            sine.fill(buffer, 512, rate);
            effect.process(buffer.channels(), buffer.channels(), 512);
            peak = std::max(peak, peakOf(buffer, 512));
        }
    }
    return peak;
}

// Memories of one rate meeting the coefficients of another made a thump several times the settings'
// peak; a rate change now starts the filters from cleared memories, which is never louder than
// starting the effect: the output stays within a small margin of the peaks from rest of the rates
// involved.
constexpr double kMargin = 1.1;

struct RateChange {
    const char* name;
    const Preset* preset;
    float from, to;
    double hz;
};

class SoundEdges : public ::testing::TestWithParam<Edition> {};

TEST_P(SoundEdges, RateChangesStayWithinThePeaksFromRest) {
    const Edition& edition = GetParam();
    const RateChange cases[] = {
        {"defaults 48k -> 768k", &kDefaults, 48000.0f, 768000.0f, 440.0},
        {"defaults 768k -> 48k", &kDefaults, 768000.0f, 48000.0f, 440.0},
        {"HB Strn 1 44.1k -> 768k", &kStrongBump, 44100.0f, 768000.0f, 70.0},
        {"NAB boosts 22.05k -> 192k", &kNabBoosts, 22050.0f, 192000.0f, 60.0},
        {"AES cuts 96k -> 44.1k", &kAesCuts, 96000.0f, 44100.0f, 5000.0},
    };
    for (const RateChange& c : cases) {
        SCOPED_TRACE(c.name);
        const double bound = kMargin * std::max(peakFromRest(edition, *c.preset, c.from, c.hz),
                                                peakFromRest(edition, *c.preset, c.to, c.hz));
        Effect effect(edition);
        effect.reconfigure(c.from, 256);
        apply(effect, edition, *c.preset);
        Sine sine(c.hz);
        StereoBuffer<double> buffer(256);
        double peak = 0.0;
        for (int block = 0; block < 800; ++block) {
            if (block == 400) effect.reconfigure(c.to, 256);
            const float rate = block < 400 ? c.from : c.to;
            sine.fill(buffer, 256, rate);
            effect.process(buffer.channels(), buffer.channels(), 256);
            peak = std::max(peak, peakOf(buffer, 256));
        }
        EXPECT_LE(peak, bound);
    }
}

// Before every 256-frame block, at random, the rate changes, the host suspends and resumes, or sets
// the rate the effect already has, or nothing happens; each preset in turn.
TEST_P(SoundEdges, RandomRateChangesStayWithinThePeaksFromRest) {
    const Edition& edition = GetParam();
    const float rates[] = {22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f, 768000.0f};
    constexpr double kHz = 440.0;
    Random random(2027);
    for (const Preset* preset : kPresets) {
        double fromRest[6] = {};
        Effect effect(edition);
        int rate = 2;
        effect.reconfigure(rates[rate], 256);
        apply(effect, edition, *preset);
        Sine sine(kHz);
        StereoBuffer<double> buffer(256);
        double peak = 0.0, bound = 0.0;
        for (int block = 0; block < 1000; ++block) {
            const std::uint32_t what = random.below(4);
            if (what == 0) {
                rate = static_cast<int>(random.below(6));
                effect.dispatch(effSetSampleRate, 0, 0, nullptr, rates[rate]);
            } else if (what == 1) {
                effect.reconfigure(rates[rate], 256);
            } else if (what == 2) {
                effect.dispatch(effSetSampleRate, 0, 0, nullptr, rates[rate]);
            }
            if (fromRest[rate] == 0.0) fromRest[rate] = peakFromRest(edition, *preset, rates[rate], kHz);
            bound = std::max(bound, kMargin * fromRest[rate]);
            sine.fill(buffer, 256, rates[rate]);
            effect.process(buffer.channels(), buffer.channels(), 256);
            peak = std::max(peak, peakOf(buffer, 256));
        }
        EXPECT_LE(peak, bound);
        EXPECT_GT(peak, 0.1);
    }
}

// One non-finite input sample, anywhere in a block of any size: at most the rest of its run of 32
// frames is non-finite, in both channels together; everything after is finite, also the next block.
TEST_P(SoundEdges, NonFiniteInputCostsAtMostOneRun) {
    const Edition& edition = GetParam();
    const double inf = std::numeric_limits<double>::infinity();
    const VstInt32 blocks[] = {1, 2, 17, 31, 32, 33, 63, 64, 65, 100, 512, 1000, 4096, 65536};
    Effect effect(edition);
    effect.reconfigure(48000.0f, 65536);
    apply(effect, edition, kStrongBump);
    effect.set(edition.hissOn, 1.0f);
    Random random(64);
    StereoBuffer<double> buffer(65536);
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), inf, -inf}) {
        for (VstInt32 block : blocks) {
            for (VstInt32 at : {VstInt32{0}, block / 2, block - 1}) {
                SCOPED_TRACE(testing::Message() << bad << " at " << at << " of " << block);
                buffer.fillProgramme(random, 1.0);
                buffer.left[static_cast<std::size_t>(at)] = bad;
                effect.process(buffer.channels(), buffer.channels(), block);
                VstInt32 first = -1, last = -1;
                for (VstInt32 i = 0; i < block; ++i) {
                    const auto k = static_cast<std::size_t>(i);
                    if (!std::isfinite(buffer.left[k]) || !std::isfinite(buffer.right[k])) {
                        if (first < 0) first = i;
                        last = i;
                    }
                }
                EXPECT_GE(first, at);
                EXPECT_LT(last - at, 32);
                buffer.fillProgramme(random, 1.0);
                effect.process(buffer.channels(), buffer.channels(), block);
                EXPECT_EQ(buffer.nonFinite(static_cast<std::size_t>(block)), 0u);
            }
        }
    }
}

// Instances created back to back, as a session reload does, hiss independently: the sum of n
// instances' hiss has n times the power of one (+3 dB per doubling), and no two are correlated.
TEST_P(SoundEdges, InstancesCreatedTogetherHissIndependently) {
    const Edition& edition = GetParam();
    for (int count : {2, 8}) {
        SCOPED_TRACE(count);
        constexpr VstInt32 kFrames = 48000;
        std::vector<std::unique_ptr<Effect>> effects;
        for (int i = 0; i < count; ++i) effects.push_back(std::make_unique<Effect>(edition));
        std::vector<std::vector<double>> hiss;
        for (const auto& effect : effects) {
            effect->reconfigure(48000.0f, kFrames);
            effect->set(kHissDb, 1.0f);  // -36 dB
            effect->set(7, 0.0f);
            StereoBuffer<double> buffer(kFrames);
            std::fill(buffer.left.begin(), buffer.left.end(), 0.0);
            std::fill(buffer.right.begin(), buffer.right.end(), 0.0);
            effect->process(buffer.channels(), buffer.channels(), kFrames);
            hiss.push_back(buffer.left);
        }
        double single = 0.0, sum = 0.0, worst = 0.0;
        for (std::size_t i = 0; i < static_cast<std::size_t>(kFrames); ++i) {
            double total = 0.0;
            for (const auto& h : hiss) total += h[i];
            single += hiss[0][i] * hiss[0][i];
            sum += total * total;
        }
        for (std::size_t a = 0; a < hiss.size(); ++a) {
            for (std::size_t b = a + 1; b < hiss.size(); ++b) {
                double ab = 0.0, aa = 0.0, bb = 0.0;
                for (std::size_t i = 0; i < static_cast<std::size_t>(kFrames); ++i) {
                    ab += hiss[a][i] * hiss[b][i];
                    aa += hiss[a][i] * hiss[a][i];
                    bb += hiss[b][i] * hiss[b][i];
                }
                worst = std::max(worst, std::fabs(ab / std::sqrt(aa * bb)));
            }
        }
        EXPECT_LT(worst, 0.03);
        EXPECT_NEAR(sum / (single * count), 1.0, 0.15);
        ASSERT_GT(single, 0.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, SoundEdges, ::testing::ValuesIn(kEditions), editionName);

}  // namespace
}  // namespace stress
