// The lane chain against the scalar chain: two processors, one on each path, get the same long and
// varied session (sweeps, noise, silence, bursts far into saturation, subnormal and non-finite input,
// odd block lengths, in-place and separate buffers, setting and sample-rate changes, hiss switched,
// the editor opened and closed) and must agree to the bit in every output sample, every meter level,
// the peak level, the hiss state and every section's memory; a not-a-number output need only be one.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "dsp/meter/meter_feed.h"
#include "dsp/tape_processor.h"
#include "tests/dsp/fixed_settings.h"

namespace ferrox {
namespace {

constexpr int sessionFrames = 150000;

// The same bits, or both not-a-number: where two NaNs meet in an addition or product, which one comes
// out depends on the operand order the compiler picked, and that order is free for + and *.
template <typename T>
bool sameValue(T a, T b) {
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

// Left: a logarithmic sweep, then noise, silence, a loud burst, tiny values; right: tones and noise
// on another schedule, so the two lanes never hold the same kind of signal for long.
struct SessionSignal {
    std::vector<double> left, right;

    SessionSignal() : left(sessionFrames), right(sessionFrames) {
        std::uint32_t noise = 2718281u;
        auto white = [&noise] {
            noise = noise * 1664525u + 1013904223u;
            return static_cast<double>(noise >> 8) / 8388608.0 - 1.0;
        };
        const double pi = 3.141592653589793;
        for (int i = 0; i < sessionFrames; ++i) {
            const double t = i / 48000.0;
            double l;
            if (i < 40000) {
                l = 0.7 * std::sin(2.0 * pi * 20.0 * 40000.0 / 48000.0 / std::log(1000.0) *
                                   (std::exp(std::log(1000.0) * i / 40000.0) - 1.0));
            } else if (i < 60000) {
                l = 0.3 * white();
            } else if (i < 75000) {
                l = 0.0;
            } else if (i < 80000) {
                l = 9.0 * std::sin(2.0 * pi * 110.0 * t);  // far beyond where erf reaches 1
            } else if (i < 90000) {
                l = (i % 3 == 0 ? 1e-300 : std::numeric_limits<double>::denorm_min()) * (i % 2 ? 1.0 : -1.0);
            } else {
                l = 0.5 * std::sin(2.0 * pi * 997.0 * t) + 0.1 * white();
            }
            double r;
            if (i < 30000) {
                r = 0.25 * white();
            } else if (i < 50000) {
                r = 0.6 * std::sin(2.0 * pi * 60.0 * t) + 0.2 * std::sin(2.0 * pi * 15000.0 * t);
            } else if (i < 52000) {
                r = (i / 64) % 2 ? 4.0 : -4.0;  // square bursts
            } else if (i < 100000) {
                r = 0.0;
            } else {
                r = 0.8 * std::sin(2.0 * pi * 3.0 * t) * white();
            }
            left[i] = l;
            right[i] = r;
        }
        // One block's worth of non-finite values in each channel, at different places.
        for (int i = 20000; i < 20300; ++i) left[i] = i % 7 == 0 ? std::nan("") : left[i];
        left[20101] = std::numeric_limits<double>::infinity();
        right[110000] = -std::numeric_limits<double>::infinity();
        right[110001] = std::nan("");
    }
};

// Records the levels it is given.
class RecordingMeter final : public VuMeterInput {
  public:
    void addSamples(const double* run, int count) override { levels.insert(levels.end(), run, run + count); }
    std::vector<double> levels;
};

struct Editor {
    Editor() {
        feed.vuMeter = &meter;
        feed.peakLevel = &peak;
    }
    MeterFeed feed;
    RecordingMeter meter;
    std::atomic<double> peak{0.0};
};

enum class Metering { none, closedEditor, inputTaps, outputTaps, toggled };

struct Case {
    const char* name;
    bool doublePrecision;
    Metering metering;
};

// What changes before a block: settings of the three kinds and the sample rate.
struct Change {
    int atBlock;
    float rate;
    BlockSettings block;
    EqualiserSettings equaliser;
    HeadBumpSettings headBump;
};

std::vector<Change> changes() {
    std::vector<Change> c;
    Change d{0, 48000.0f, BlockSettings{}, EqualiserSettings{}, HeadBumpSettings{}};
    c.push_back(d);
    d.atBlock = 40;
    d.block.input = 0.85f;
    d.block.hissOn = 0.0f;
    d.headBump.strength = 1.0f;
    d.equaliser.curve = 0.0f;
    c.push_back(d);
    d.atBlock = 95;
    d.rate = 44100.0f;
    d.block.output = 0.9f;
    d.block.vuPath = 0.0f;
    d.equaliser.recLo = 0.9f;
    d.equaliser.repHi = 0.1f;
    d.headBump.frequency = 0.8f;
    c.push_back(d);
    d.atBlock = 140;
    d.headBump.on = 0.0f;  // clears the head-bump memories
    d.block.hissOn = 1.0f;
    d.block.hissDb = 1.0f;
    c.push_back(d);
    d.atBlock = 190;
    d.rate = 96000.0f;
    d.headBump.on = 1.0f;
    d.equaliser.curve = 1.0f;
    d.equaliser.anarchy = 1.0f;
    d.block.input = 0.2f;
    d.block.vuPath = 1.0f;
    c.push_back(d);
    d.atBlock = 260;
    d.rate = 22050.0f;
    d.block.input = 0.5f;
    d.block.hissOn = 0.0f;
    d.equaliser.recHi = 1.0f;
    d.headBump.attenuation = 0.0f;
    c.push_back(d);
    return c;
}

template <typename Sample>
struct Side {
    explicit Side(TapeProcessor::Path path) : processor(0x9e3779b9u) { processor.setPath(path); }
    TapeProcessor processor;
    Editor editor;
    std::vector<Sample> outL, outR;
};

template <typename Sample>
void runSession(const Case& c, TapeProcessor::Path lanePath) {
    const SessionSignal signal;
    Side<Sample> scalar(TapeProcessor::Path::scalar), lanes(lanePath);
    for (Side<Sample>* side : {&scalar, &lanes}) {
        side->outL.resize(sessionFrames);
        side->outR.resize(sessionFrames);
        side->editor.feed.controlsReady.store(c.metering == Metering::inputTaps ||
                                              c.metering == Metering::outputTaps ||
                                              c.metering == Metering::toggled);
    }
    const std::vector<Change> script = changes();
    const int blockLengths[] = {1, 3, 17, 1031, 512, 64, 2, 33, 31, 1000, 5, 256};
    BlockSettings settings;
    std::size_t nextChange = 0;
    int done = 0;
    for (int block = 0; done < sessionFrames; ++block) {
        const int frames = std::min(blockLengths[block % 12], sessionFrames - done);
        if (nextChange < script.size() && script[nextChange].atBlock == block) {
            const Change& ch = script[nextChange++];
            settings = ch.block;
            if (c.metering == Metering::inputTaps) settings.vuPath = 0.0f;
            if (c.metering == Metering::outputTaps) settings.vuPath = 1.0f;
            for (Side<Sample>* side : {&scalar, &lanes}) {
                side->processor.updateEqualiser(test::equaliser(ch.equaliser, ch.rate));
                side->processor.updateHeadBump(test::headBump(ch.headBump, ch.rate));
            }
        }
        for (Side<Sample>* side : {&scalar, &lanes}) {
            MeterFeed& feed = side->editor.feed;
            if (c.metering == Metering::toggled) {
                feed.controlsReady.store(block % 9 < 5);
                feed.monoMetering.store(block % 4 == 0);
            }
            Sample* out[2] = {side->outL.data() + done, side->outR.data() + done};
            for (int i = 0; i < frames; ++i) {
                out[0][i] = static_cast<Sample>(signal.left[done + i]);
                out[1][i] = static_cast<Sample>(signal.right[done + i]);
            }
            // Odd blocks in place, even blocks from separate input buffers.
            std::vector<Sample> inL(out[0], out[0] + frames), inR(out[1], out[1] + frames);
            Sample* in[2] = {inL.data(), inR.data()};
            Sample** from = block % 2 ? out : in;
            MeterFeed* meter = c.metering == Metering::none ? nullptr : &feed;
            if constexpr (sizeof(Sample) == sizeof(double)) {
                side->processor.processDoubleReplacing(from, out, frames, settings, meter);
            } else {
                side->processor.processReplacing(from, out, frames, settings, meter);
            }
        }
        ASSERT_EQ(scalar.processor.hissState(), lanes.processor.hissState()) << "block " << block;
        done += frames;
    }

    int differing = 0, firstDifference = -1, nonFinite = 0;
    for (int i = 0; i < sessionFrames; ++i) {
        const bool same =
            sameValue(scalar.outL[i], lanes.outL[i]) && sameValue(scalar.outR[i], lanes.outR[i]);
        if (!same && differing++ == 0) firstDifference = i;
        nonFinite += !std::isfinite(scalar.outL[i]) || !std::isfinite(scalar.outR[i]);
    }
    EXPECT_EQ(differing, 0) << "first at frame " << firstDifference << ": " << scalar.outL[firstDifference]
                            << ", " << scalar.outR[firstDifference] << " against "
                            << lanes.outL[firstDifference] << ", " << lanes.outR[firstDifference];
    EXPECT_GT(nonFinite, 0);     // the non-finite block did reach the output
    EXPECT_LT(nonFinite, 2000);  // and the sections recovered from it

    EXPECT_EQ(std::memcmp(&scalar.processor.sections(), &lanes.processor.sections(), sizeof(ChannelSections)),
              0);

    const std::vector<double>& a = scalar.editor.meter.levels;
    const std::vector<double>& b = lanes.editor.meter.levels;
    ASSERT_EQ(a.size(), b.size());
    const bool metered = c.metering == Metering::inputTaps || c.metering == Metering::outputTaps ||
                         c.metering == Metering::toggled;
    EXPECT_EQ(a.empty(), !metered);
    for (std::size_t i = 0; i < a.size(); ++i) ASSERT_TRUE(sameValue(a[i], b[i])) << "level " << i;
    EXPECT_TRUE(sameValue(scalar.editor.peak.load(), lanes.editor.peak.load()));
}

TEST(ProcessingPaths, LanesEqualTheScalarChainToTheBit) {
    const Case cases[] = {
        {"64-bit, no meter", true, Metering::none},
        {"64-bit, editor closed", true, Metering::closedEditor},
        {"64-bit, input taps", true, Metering::inputTaps},
        {"64-bit, output taps", true, Metering::outputTaps},
        {"64-bit, editor opened and closed, mono switched", true, Metering::toggled},
        {"32-bit, no meter", false, Metering::none},
        {"32-bit, input taps", false, Metering::inputTaps},
        {"32-bit, output taps", false, Metering::outputTaps},
        {"32-bit, editor opened and closed, mono switched", false, Metering::toggled},
    };
    // The lane chain as this CPU runs it (with AVX2 where it has it) and as one with SSE2 alone does.
    for (const TapeProcessor::Path lanePath : {TapeProcessor::Path::lanes, TapeProcessor::Path::sse2Lanes}) {
        SCOPED_TRACE(lanePath == TapeProcessor::Path::lanes ? "widest lanes" : "SSE2 lanes");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            if (c.doublePrecision) {
                runSession<double>(c, lanePath);
            } else {
                runSession<float>(c, lanePath);
            }
        }
    }
}

}  // namespace
}  // namespace ferrox
