// The processor's metering step through the feed: which taps reach the meter, the peak, nothing while
// the editor's controls do not exist, and no change to the audio.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "dsp/meter/meter_feed.h"
#include "dsp/tape_processor.h"

namespace ferrox {
namespace {

// Records every level and whether the audio thread had announced its metering step.
class RecordingMeter final : public VuMeterInput {
  public:
    // Keeps a reference to the feed, so the feed must outlive the meter.
    explicit RecordingMeter(MeterFeed& feed) : feed_(feed) {}
    void addSamples(const double* run, int count) override {
        levels.insert(levels.end(), run, run + count);
        // Looked at from inside the call: the processor must hold inMeteringStep at 1 while it
        // hands over levels. Offences are counted, so one check after the block covers each call.
        if (feed_.inMeteringStep.load() != 1) ++callsOutsideStep;
    }
    std::vector<double> levels;
    int callsOutsideStep = 0;

  private:
    MeterFeed& feed_;
};

struct MeterFixture {
    MeterFixture() : meter(feed) {
        feed.vuMeter = &meter;
        feed.peakLevel = &peak;
        feed.controlsReady.store(1);
    }
    // Declared before meter, whose constructor binds to it, so the feed is built first and
    // destroyed last.
    MeterFeed feed;
    RecordingMeter meter;
    std::atomic<double> peak{0.0};
};

struct Case {
    const char* name;
    float vuPath;
    bool mono;
};

TEST(MeterFeed, LevelFromTheSelectedTaps) {
    const double in[2][4] = {{0.5, -0.25, 0.0, -1.5}, {0.1, 0.75, -0.2, 0.0}};
    // The path values bracket the switch point: 0.51 already selects the output taps, while
    // exactly 0.5 still selects the input taps.
    for (const Case& c : {Case{"output taps", 1.0f, false}, Case{"output taps, mono", 0.51f, true},
                          Case{"input taps", 0.5f, false}, Case{"input taps, mono", 0.0f, true}}) {
        SCOPED_TRACE(c.name);
        MeterFixture m;
        m.feed.monoMetering.store(c.mono);
        TapeProcessor p(1);
        BlockSettings s;
        s.hissOn = 0.0f;
        s.input = 0.8f;  // the input taps are measured before this gain
        s.vuPath = c.vuPath;
        double l[4], r[4];
        // The block runs in place and overwrites l and r, so the input levels below are worked out
        // from the untouched in.
        for (int i = 0; i < 4; ++i) {
            l[i] = in[0][i];
            r[i] = in[1][i];
        }
        double* ptrs[2] = {l, r};
        p.processDoubleReplacing(ptrs, ptrs, 4, s, &m.feed);
        ASSERT_EQ(m.meter.levels.size(), 4u);
        double highest = 0.0;
        for (int i = 0; i < 4; ++i) {
            const bool outputTaps = c.vuPath > 0.5f;
            const double left = outputTaps ? l[i] : in[0][i];
            const double right = outputTaps ? r[i] : in[1][i];
            // Mono metering takes the left channel alone; stereo takes the mean of both
            // magnitudes. Frame 1 at the input taps gives 0.25 in mono and (0.75 + 0.25) * 0.5 =
            // 0.5 in stereo.
            const double expected = c.mono ? std::fabs(left) : (std::fabs(right) + std::fabs(left)) * 0.5;
            EXPECT_EQ(m.meter.levels[i], expected) << i;
            highest = std::max(highest, expected);
        }
        EXPECT_EQ(m.peak.load(), highest);
        EXPECT_EQ(m.meter.callsOutsideStep, 0);
        EXPECT_EQ(m.feed.inMeteringStep.load(), 0);
    }
}

TEST(MeterFeed, PeakRisesOnlyOnAStrictlyGreaterLevel) {
    MeterFixture m;
    m.feed.monoMetering.store(true);
    m.peak.store(0.5);
    TapeProcessor p(1);
    BlockSettings s;
    s.vuPath = 0.0f;
    double l[3] = {0.25, std::nan(""), 0.5};
    // Mono metering ignores the right channel: were the 9.0 counted, the peak would leave 0.5.
    double r[3] = {9.0, 9.0, 9.0};
    double* ptrs[2] = {l, r};
    p.processDoubleReplacing(ptrs, ptrs, 3, s, &m.feed);
    EXPECT_EQ(m.peak.load(), 0.5);  // lower, NaN and equal levels leave it
    ASSERT_EQ(m.meter.levels.size(), 3u);
    // The NaN still reaches the meter, in its place in the run; it is the peak alone that passes
    // it over.
    EXPECT_TRUE(std::isnan(m.meter.levels[1]));
}

TEST(MeterFeed, NothingWhileTheControlsDoNotExist) {
    MeterFixture m;
    m.feed.controlsReady.store(0);
    m.peak.store(0.125);
    TapeProcessor p(1);
    float l[8] = {1, 1, 1, 1, 1, 1, 1, 1}, r[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    float* ptrs[2] = {l, r};
    p.processReplacing(ptrs, ptrs, 8, BlockSettings{}, &m.feed);
    EXPECT_TRUE(m.meter.levels.empty());
    EXPECT_EQ(m.peak.load(), 0.125);
    EXPECT_EQ(m.feed.inMeteringStep.load(), 0);

    // The float path meters the same way once the controls exist.
    m.feed.controlsReady.store(1);
    p.processReplacing(ptrs, ptrs, 8, BlockSettings{}, &m.feed);
    EXPECT_EQ(m.meter.levels.size(), 8u);
    // The first call already processed l and r in place, so the expected peak is read from the
    // recorded levels instead of being computed from ones.
    EXPECT_EQ(m.peak.load(), *std::max_element(m.meter.levels.begin(), m.meter.levels.end()));
    EXPECT_GT(m.peak.load(), 0.125);
}

TEST(MeterFeed, MeteringChangesNoAudio) {
    MeterFixture m;
    // Both start at hiss state 9, because the default settings add hiss and different states would
    // make the outputs differ without any metering.
    TapeProcessor metered(9), plain(9);
    double a[2][64], b[2][64];
    for (int i = 0; i < 64; ++i) a[0][i] = b[0][i] = a[1][i] = b[1][i] = std::sin(i * 0.3);
    double* pa[2] = {a[0], a[1]};
    double* pb[2] = {b[0], b[1]};
    metered.processDoubleReplacing(pa, pa, 64, BlockSettings{}, &m.feed);
    plain.processDoubleReplacing(pb, pb, 64, BlockSettings{}, nullptr);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(a[0][i], b[0][i]);
        EXPECT_EQ(a[1][i], b[1][i]);
    }
}

}  // namespace
}  // namespace ferrox
