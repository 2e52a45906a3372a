// The factory presets through the built libraries, as a host loads them: every preset keeps a
// programme at -18 dBFS below full scale, and a switch of the whole state while audio runs (the
// preset's chunk restored between two blocks) never overshoots the two settings' own peaks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "parameters/preset_chunk.h"
#include "tests/lib/float_bytes.h"
#include "tests/stress/effect_host.h"

namespace stress {
namespace {

constexpr float kRate = 48000.0f;
constexpr VstInt32 kBlock = 256;
constexpr double kTwoPi = 6.283185307179586;
const double kMinus18dB = std::pow(10.0, -18.0 / 20.0);

// Two seconds of stereo programme, whole blocks.
struct Programme {
    const char* name;
    std::vector<double> left, right;
};

constexpr std::size_t kFrames = 96000;

// A logarithmic sweep 20 Hz to 20 kHz in both channels, peaking at -18 dBFS.
Programme sweep() {
    Programme p{"sweep", std::vector<double>(kFrames), std::vector<double>(kFrames)};
    const double seconds = static_cast<double>(kFrames) / kRate;
    const double k = std::log(1000.0);
    double phase = 0.0;
    for (std::size_t i = 0; i < kFrames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        phase += kTwoPi * 20.0 * std::exp(k * t / seconds) / kRate;
        p.left[i] = p.right[i] = kMinus18dB * std::sin(phase);
    }
    return p;
}

// Pink noise (white noise through a -3 dB/octave filter), independent in the two channels, at an RMS
// level of -18 dBFS.
Programme pinkNoise() {
    Programme p{"pink noise", std::vector<double>(kFrames), std::vector<double>(kFrames)};
    Random random(1812);
    for (std::vector<double>* channel : {&p.left, &p.right}) {
        double b[7] = {};
        double power = 0.0;
        for (double& x : *channel) {
            const double white = random.unit() * 2.0 - 1.0;
            b[0] = 0.99886 * b[0] + white * 0.0555179;
            b[1] = 0.99332 * b[1] + white * 0.0750759;
            b[2] = 0.96900 * b[2] + white * 0.1538520;
            b[3] = 0.86650 * b[3] + white * 0.3104856;
            b[4] = 0.55000 * b[4] + white * 0.5329522;
            b[5] = -0.7616 * b[5] - white * 0.0168980;
            x = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + white * 0.5362;
            b[6] = white * 0.115926;
            power += x * x;
        }
        const double scale = kMinus18dB / std::sqrt(power / static_cast<double>(kFrames));
        for (double& x : *channel) x *= scale;
    }
    return p;
}

const ferrox::Edition& traitsOf(const Edition& edition) { return *edition.traits; }

void load(const Effect& effect, const Edition& edition, const ferrox::Preset& preset) {
    const std::vector<unsigned char> chunk = ferrox::presetChunk(traitsOf(edition), preset);
    effect.restore(chunk.data(), chunk.size());
}

// Runs the programme's blocks [from, to) through the effect; answers the output's peak over them.
double run(const Effect& effect, const Programme& p, std::size_t from, std::size_t to) {
    StereoBuffer<double> buffer(kBlock);
    double peak = 0.0;
    for (std::size_t at = from; at < to; at += kBlock) {
        std::copy_n(p.left.begin() + static_cast<std::ptrdiff_t>(at), kBlock, buffer.left.begin());
        std::copy_n(p.right.begin() + static_cast<std::ptrdiff_t>(at), kBlock, buffer.right.begin());
        effect.process(buffer.channels(), buffer.channels(), kBlock);
        for (std::size_t i = 0; i < static_cast<std::size_t>(kBlock); ++i) {
            peak = std::max({peak, std::fabs(buffer.left[i]), std::fabs(buffer.right[i])});
        }
    }
    return peak;
}

// An effect set up as a host does before playing: rate, block size, the preset, resume.
void prepare(const Effect& effect, const Edition& edition, const ferrox::Preset& preset) {
    effect.reconfigure(kRate, kBlock);
    load(effect, edition, preset);
}

class Presets : public ::testing::TestWithParam<Edition> {};

// Each preset's output on programme at -18 dBFS stays below full scale, so none clips in a player.
TEST_P(Presets, ProgrammeAtMinus18dBFSPeaksBelowFullScale) {
    const Edition& edition = GetParam();
    for (const Programme& programme : {sweep(), pinkNoise()}) {
        for (const ferrox::Preset& preset : ferrox::kPresetTable) {
            Effect effect(edition);
            prepare(effect, edition, preset);
            const double peak = run(effect, programme, 0, kFrames);
            std::printf("%-8s %-10s %-20s peak %.3f (%+.1f dBFS)\n", edition.id, programme.name, preset.name,
                        peak, 20.0 * std::log10(peak));
            EXPECT_LT(peak, 1.0) << preset.name << " on " << programme.name;
            EXPECT_GT(peak, 0.05) << preset.name << " on " << programme.name;
        }
    }
}

// The switch happens between two blocks at these points of the programme (the sweep then plays
// about 80 Hz, where the head bump and the low shelves act, and about 1.6 kHz).
constexpr std::size_t kSwitchAt[] = {24064, 58880};
constexpr std::size_t kAfter = 14336;  // 0.3 s: the window after the switch, whole blocks
constexpr double kMargin = 1.1;

// A setting's peak from rest over the window after a switch point: an instance that started with it
// at the programme's start, and one started fresh at the switch point, the higher of the two.
double peakFromRest(const Edition& edition, const ferrox::Preset& preset, const Programme& p,
                    std::size_t at) {
    Effect steady(edition);
    prepare(steady, edition, preset);
    run(steady, p, 0, at);
    Effect fresh(edition);
    prepare(fresh, edition, preset);
    return std::max(run(steady, p, at, at + kAfter), run(fresh, p, at, at + kAfter));
}

// Every ordered pair of factory presets, on both programmes, at both switch points.
TEST_P(Presets, SwitchingTheWholeStateStaysWithinBothSettingsPeaks) {
    const Edition& edition = GetParam();
    const std::size_t n = ferrox::kPresetTable.size();
    int pairs = 0, over = 0;
    double worst = 0.0;
    for (const Programme& programme : {sweep(), pinkNoise()}) {
        for (std::size_t at : kSwitchAt) {
            std::vector<double> fromRest(n);
            for (std::size_t i = 0; i < n; ++i)
                fromRest[i] = peakFromRest(edition, ferrox::kPresetTable[i], programme, at);
            for (std::size_t a = 0; a < n; ++a) {
                for (std::size_t b = 0; b < n; ++b) {
                    if (a == b) continue;
                    const ferrox::Preset& from = ferrox::kPresetTable[a];
                    const ferrox::Preset& to = ferrox::kPresetTable[b];
                    Effect effect(edition);
                    prepare(effect, edition, from);
                    run(effect, programme, 0, at);
                    load(effect, edition, to);
                    const double peak = run(effect, programme, at, at + kAfter);
                    const double ratio = peak / std::max(fromRest[a], fromRest[b]);
                    ++pairs;
                    over += ratio > kMargin ? 1 : 0;
                    worst = std::max(worst, ratio);
                    EXPECT_LE(ratio, kMargin) << programme.name << " at " << at << ": " << from.name << " -> "
                                              << to.name << " peaks at " << peak;
                }
            }
        }
    }
    std::printf("%s: %d switches, %d above %.1f times the settings' peaks from rest, worst %.3f times\n",
                edition.id, pairs, over, kMargin, worst);
}

// Only what a restore changes starts afresh: the same state restored again mid-stream, and a restore
// that changes only the gains, leave every filter's memories, so the output is bit for bit that of
// an effect given the same values one parameter at a time.
TEST_P(Presets, ARestoreClearsOnlyTheSectionsItChanges) {
    const Edition& edition = GetParam();
    const Programme programme = pinkNoise();
    const ferrox::Preset& preset = ferrox::kPresetTable[2];
    ferrox::Preset louder = preset;
    louder.values[static_cast<std::size_t>(ferrox::ParameterId::output)].unit += 3.0;
    for (const ferrox::Preset* next : {&preset, static_cast<const ferrox::Preset*>(&louder)}) {
        SCOPED_TRACE(next == &preset ? "the same state" : "Output +3 dB");
        auto render = [&](bool restore) {
            Effect effect(edition);
            prepare(effect, edition, preset);
            effect.set(edition.hissOn, 0.0f);
            run(effect, programme, 0, 24064);
            if (restore) {
                std::vector<unsigned char> chunk = ferrox::presetChunk(traitsOf(edition), *next);
                floatbytes::putLittleEndian(&chunk[4 * static_cast<std::size_t>(edition.hissOn)], 0.0f);
                effect.restore(chunk.data(), chunk.size());
            } else {
                effect.set(1, ferrox::presetValue(*next, ferrox::ParameterId::output));
            }
            std::vector<double> out;
            StereoBuffer<double> buffer(kBlock);
            for (std::size_t at = 24064; at < 24064 + kAfter; at += kBlock) {
                std::copy_n(programme.left.begin() + static_cast<std::ptrdiff_t>(at), kBlock,
                            buffer.left.begin());
                std::copy_n(programme.right.begin() + static_cast<std::ptrdiff_t>(at), kBlock,
                            buffer.right.begin());
                effect.process(buffer.channels(), buffer.channels(), kBlock);
                out.insert(out.end(), buffer.left.begin(), buffer.left.end());
                out.insert(out.end(), buffer.right.begin(), buffer.right.end());
            }
            return out;
        };
        EXPECT_EQ(render(true), render(false));
    }
}

std::string editionName(const ::testing::TestParamInfo<Edition>& info) { return info.param.id; }

INSTANTIATE_TEST_SUITE_P(Editions, Presets, ::testing::ValuesIn(kEditions), editionName);

}  // namespace
}  // namespace stress
