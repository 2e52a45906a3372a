/*
 * Checks how normalised control settings turn into filter coefficients, first through
 * computeEqualiser and computeHeadBump directly, then through a TapeProcessor fed with a sample
 * rate. Expected values come from calling the design functions with the gain, corner and rate the
 * mapping should give, and most comparisons are exact, so even a change of rounding in the mapping
 * fails. In the processor tests, settings are sent with updateEqualiser and updateHeadBump, and
 * sections() is read after applyPendingUpdates. The later tests cover sample rates that are
 * unusable, huge, or so low that a corner reaches half the rate.
 */
#include "dsp/coefficient_control.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "dsp/filter_designs.h"
#include "dsp/tape_processor.h"
#include "tests/dsp/fixed_settings.h"
#include "tests/dsp/responses.h"

namespace ferrox {
namespace {

// Exact equality is right here because both sides should run the same design on the same doubles.
// Only the coefficients are compared, not the filter state.
void expectSameCoefficients(const ShelfSection& a, const ShelfSection& b) {
    EXPECT_EQ(a.halfGain, b.halfGain);
    EXPECT_EQ(a.apCoeff, b.apCoeff);
}

TEST(EqualiserCurve, SinglePrecisionThresholds) {
    struct Case {
        float value;
        EqualisationCurve curve;
        double corner;
    };
    // The values on each side of a switch are neighbouring floats: 0.33333331 is the last one
    // below one third and 0.33333334 the next, and likewise around two thirds. A threshold that
    // moves by a single float step therefore fails a row.
    const std::vector<Case> cases = {
        {0.0f, EqualisationCurve::nab, 3180.0},
        {0.3333333134651184f, EqualisationCurve::nab, 3180.0},
        {0.3333333432674408f, EqualisationCurve::iec, 4550.0},
        {0.5f, EqualisationCurve::iec, 4550.0},
        {0.6666666269302368f, EqualisationCurve::iec, 4550.0},
        {0.6666666865348816f, EqualisationCurve::aes, 9100.0},
        {1.0f, EqualisationCurve::aes, 9100.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(selectCurve(c.value), c.curve);
        EqualiserSettings s;
        s.curve = c.value;
        s.recHi = 0.9f;
        s.repHi = 0.2f;
        const EqualiserCoefficients eq = computeEqualiser(s, 48000.0);
        ShelfSection expected;
        // The gain is worked out in float and widened afterwards, giving about 11.2 dB for 0.9 and
        // about -8.4 dB for 0.2. Doing the same sum in double rounds differently, and the exact
        // comparison would then fail.
        designHighShelf(expected, static_cast<double>(0.9f * 28.0f - 14.0f), c.corner, 48000.0);
        expectSameCoefficients(eq.recordHigh, expected);
        designHighShelf(expected, static_cast<double>(0.2f * 28.0f - 14.0f), c.corner, 48000.0);
        expectSameCoefficients(eq.reproduceHigh, expected);
    }
}

// A curve in the NAB range lets the low shelves act whatever anarchy is; with the other curves
// they act only once anarchy reaches 0.5. The rows at 0.4999 and 0.5 sit on the two sides of that
// switch.
TEST(EqualiserCurve, LowShelvesActOnlyWithNabOrAnarchy) {
    struct Case {
        float curve, anarchy;
        bool lowShelvesAct;
    };
    for (const Case& c :
         {Case{0.1f, 0.0f, true}, Case{0.1f, 1.0f, true}, Case{0.5f, 0.0f, false}, Case{0.5f, 0.4999f, false},
          Case{0.5f, 0.5f, true}, Case{0.9f, 0.0f, false}, Case{0.9f, 1.0f, true}}) {
        SCOPED_TRACE(testing::Message() << "curve " << c.curve << " anarchy " << c.anarchy);
        EqualiserSettings s;
        s.curve = c.curve;
        s.anarchy = c.anarchy;
        s.recLo = 0.85f;
        s.repLo = 0.05f;
        const EqualiserCoefficients eq = computeEqualiser(s, 44100.0);
        ShelfSection rec, rep;
        // A low shelf that doesn't act is still designed, at 0 dB, so its apCoeff must match that
        // design too. When it acts, 0.85 maps to about 7 dB and 0.05 to about -9 dB, both at 50
        // Hz.
        designLowShelf(rec, c.lowShelvesAct ? static_cast<double>(0.85f * 20.0f - 10.0f) : 0.0, 50.0,
                       44100.0);
        designLowShelf(rep, c.lowShelvesAct ? static_cast<double>(0.05f * 20.0f - 10.0f) : 0.0, 50.0,
                       44100.0);
        expectSameCoefficients(eq.recordLow, rec);
        expectSameCoefficients(eq.reproduceLow, rep);
        // Ties the result to the table without going through the design function: the gain term
        // must be exactly zero when the shelf is meant to be idle and nonzero otherwise.
        EXPECT_EQ(eq.recordLow.halfGain != 0.0, c.lowShelvesAct);
    }
}

TEST(EqualiserGains, DefaultsAreFlatAndRangesReachTheirEnds) {
    const EqualiserCoefficients flat = computeEqualiser(EqualiserSettings{}, 48000.0);
    for (const ShelfSection* s :
         {&flat.recordLow, &flat.recordHigh, &flat.reproduceLow, &flat.reproduceHigh}) {
        EXPECT_EQ(s->halfGain, 0.0);
    }
    EqualiserSettings s;
    // The NAB curve is needed for the two low-shelf checks below, since with another curve and low
    // anarchy those shelves would stay at 0 dB.
    s.curve = 0.0f;
    s.recLo = 1.0f;
    s.recHi = 0.0f;
    s.repLo = 0.0f;
    s.repHi = 1.0f;
    const EqualiserCoefficients eq = computeEqualiser(s, 48000.0);
    // Each shelf is measured where it reaches its full gain: the low shelves at 0 Hz, the high
    // shelves at 24000 Hz, half the rate. The control ends 0 and 1 must give -10 and 10 dB for the
    // low pair, and -14 and 14 dB for the high pair.
    EXPECT_NEAR(test::toDb(test::lowShelfResponse(eq.recordLow, 0.0, 48000.0)), 10.0, 1e-9);
    EXPECT_NEAR(test::toDb(test::highShelfResponse(eq.recordHigh, 24000.0, 48000.0)), -14.0, 1e-9);
    EXPECT_NEAR(test::toDb(test::lowShelfResponse(eq.reproduceLow, 0.0, 48000.0)), -10.0, 1e-9);
    EXPECT_NEAR(test::toDb(test::highShelfResponse(eq.reproduceHigh, 24000.0, 48000.0)), 14.0, 1e-9);
}

TEST(HeadBump, GainCentreAndHighPassMapping) {
    struct Case {
        HeadBumpSettings settings;
        double gainDb, centreHz, highPassHz;
    };
    // The first setting moves the centre from 65 to 105 Hz and the high-pass from 10 to 20 Hz, so
    // 0.5 gives 85 and 15. The gains fit d = 4 minus the first setting, then d times the second,
    // plus d, minus twice the third. For the last row d is 3.5, and 0 + 3.5 - 2 = 1.5 dB.
    const std::vector<Case> cases = {
        {{0.0f, 1.0f, 0.0f, 1.0f}, 8.0, 65.0, 10.0},
        {{1.0f, 0.0f, 1.0f, 1.0f}, 1.0, 105.0, 20.0},
        {{0.0f, 0.0f, 1.0f, 1.0f}, 2.0, 65.0, 10.0},
        {{0.5f, 0.0f, 1.0f, 1.0f}, 1.5, 85.0, 15.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.centreHz);
        EXPECT_EQ(headBumpGainDb(c.settings), c.gainDb);
        const HeadBumpCoefficients hb = computeHeadBump(c.settings, 48000.0);
        EXPECT_TRUE(hb.on);
        PeakingBiquad peak;
        // The bandwidth is fixed at 3 octaves and does not depend on the settings.
        designPeaking(peak, c.gainDb, 3.0, c.centreHz, 48000.0);
        OnePoleHighPass hp;
        designHighPass(hp, c.highPassHz, 48000.0);
        EXPECT_EQ(hb.peak.a1, peak.a1);
        EXPECT_EQ(hb.peak.a2, peak.a2);
        EXPECT_EQ(hb.peak.b0, peak.b0);
        EXPECT_EQ(hb.peak.b1, peak.b1);
        EXPECT_EQ(hb.peak.b2, peak.b2);
        EXPECT_EQ(hb.highPass.b0, hp.b0);
        EXPECT_EQ(hb.highPass.b1, hp.b1);
        EXPECT_EQ(hb.highPass.a1, hp.a1);
        // Measures the finished filter as well, so the row's gain is confirmed by the response and
        // not only by agreement with designPeaking.
        EXPECT_NEAR(test::toDb(test::peakResponse(hb.peak, c.centreHz, 48000.0)), c.gainDb, 1e-9);
    }
}

// A fourth setting of 0.5 still counts as off. The other three are nonzero on purpose: they must
// have no influence, and both sections must become exact identities with b0 = 1 and every other
// coefficient 0.
TEST(HeadBump, OffIsPassThrough) {
    const HeadBumpCoefficients hb = computeHeadBump({0.3f, 0.7f, 0.2f, 0.5f}, 48000.0);
    EXPECT_FALSE(hb.on);
    EXPECT_EQ(hb.highPass.b0, 1.0);
    EXPECT_EQ(hb.highPass.b1, 0.0);
    EXPECT_EQ(hb.highPass.a1, 0.0);
    EXPECT_EQ(hb.peak.b0, 1.0);
    EXPECT_EQ(hb.peak.a1, 0.0);
    EXPECT_EQ(hb.peak.a2, 0.0);
    EXPECT_EQ(hb.peak.b1, 0.0);
    EXPECT_EQ(hb.peak.b2, 0.0);
}

// The processor designs every group from settings that stress the designs, then runs noise and a
// full-scale step through it. Every section's poles must stay inside the unit circle and the
// output finite, whatever rate the host sends.
TEST(SampleRates, EveryRateAHostMaySendKeepsTheFiltersStable) {
    const float inf = std::numeric_limits<float>::infinity();
    // Mixes rates that can't be used at all (zero, negative, NaN, infinite) with positive ones
    // that are tiny, huge or too low for the AES corner. At 12000 and 18000 Hz, for instance, 9100
    // Hz lies above half the rate.
    const std::vector<float> rates = {0.0f,       -1.0f,    -48000.0f, std::nanf(""), 1.0f,    8000.0f,
                                      1e9f,       inf,      -inf,      1e-30f,        FLT_MIN, FLT_MAX,
                                      1234.5678f, 12000.0f, 18000.0f,  2.0e9f};
    for (float rate : rates) {
        SCOPED_TRACE(rate);
        TapeProcessor p(7);
        EqualiserSettings eq;
        eq.curve = 1.0f;  // AES: the highest corner
        // Without this the AES curve would leave the low shelves at 0 dB and their 10 dB settings
        // would go untested.
        eq.anarchy = 1.0f;
        eq.recLo = eq.repLo = 1.0f;
        // One high shelf at full cut and the other at full boost, so both forms of the design are
        // tried at each rate.
        eq.recHi = 0.0f;
        eq.repHi = 1.0f;
        p.updateEqualiser(test::equaliser(eq, rate));
        p.updateHeadBump(test::headBump({1.0f, 1.0f, 0.0f, 1.0f}, rate));
        p.applyPendingUpdates();
        const ChannelSections& s = p.sections();
        for (int ch = 0; ch < 2; ++ch) {
            EXPECT_LT(test::poleRadius(s.recordLow[ch]), 1.0);
            EXPECT_LT(test::poleRadius(s.recordHigh[ch]), 1.0);
            EXPECT_LT(test::poleRadius(s.reproduceLow[ch]), 1.0);
            EXPECT_LT(test::poleRadius(s.reproduceHigh[ch]), 1.0);
            EXPECT_LT(test::poleRadius(s.bumpHighPass[ch]), 1.0);
            EXPECT_LT(test::poleRadius(s.bumpPeak[ch]), 1.0);
        }
        std::vector<double> left(48000), right(48000);
        std::uint32_t noise = 1;
        for (std::size_t i = 0; i < left.size(); ++i) {
            // The unsigned arithmetic wraps, which gives the same noise on each run.
            noise = noise * 1664525u + 1013904223u;
            // The shift keeps the upper 24 bits, 0 to 16777215, and dividing by 8388608 and
            // subtracting 1 maps them to -1 up to just below 1. From sample 24000 on the input is
            // a constant, which shows up a filter that drifts.
            left[i] = i < 24000 ? static_cast<double>(noise >> 8) / 8388608.0 - 1.0 : 1.0;
            // The right channel is silent during the noise and then steps to the opposite sign, so
            // the two channels get different signals.
            right[i] = i < 24000 ? 0.0 : -1.0;
        }
        double* in[2] = {left.data(), right.data()};
        BlockSettings loud;
        loud.input = loud.output = 1.0f;
        int nonFinite = 0;
        double peak = 0.0;
        for (int offset = 0; offset < 48000; offset += 480) {
            // The same pointers serve as input and output, so each block is processed in place and
            // the loop below reads the results from the input buffers.
            double* block[2] = {in[0] + offset, in[1] + offset};
            p.processDoubleReplacing(block, block, 480, loud, nullptr);
            for (int i = 0; i < 480; ++i) {
                for (double v : {block[0][i], block[1][i]}) {
                    if (!std::isfinite(v)) ++nonFinite;
                    // std::max keeps its first argument when the second is NaN, so a NaN can't
                    // spoil the peak; it is caught by the nonFinite count instead.
                    peak = std::max(peak, std::fabs(v));
                }
            }
        }
        EXPECT_EQ(nonFinite, 0);
        // The bound is far above any sensible level. It is there to catch output that is growing
        // without limit but has not yet overflowed.
        EXPECT_LT(peak, 1e6);
    }
}

TEST(SampleRates, UnusableRateKeepsThePreviousCoefficients) {
    for (float bad : {0.0f, -44100.0f, std::nanf(""), std::numeric_limits<float>::infinity()}) {
        TapeProcessor p(0);
        EqualiserSettings eq;
        eq.curve = 0.0f;
        eq.recHi = 0.8f;
        p.updateEqualiser(test::equaliser(eq, 96000.0f));
        p.updateHeadBump(test::headBump({0.4f, 0.4f, 0.4f, 1.0f}, 96000.0f));
        p.applyPendingUpdates();
        // A copy, because the comparison needs the coefficients as they were before the second
        // round of updates.
        const ChannelSections before = p.sections();
        // The settings are the same as before, so only the bad rate could change a coefficient.
        // The two groups are also sent in the opposite order to the first round.
        p.updateHeadBump(test::headBump({0.4f, 0.4f, 0.4f, 1.0f}, bad));
        p.updateEqualiser(test::equaliser(eq, bad));
        p.applyPendingUpdates();
        const ChannelSections& after = p.sections();
        EXPECT_EQ(after.recordHigh[0].apCoeff, before.recordHigh[0].apCoeff);
        EXPECT_EQ(after.recordHigh[1].halfGain, before.recordHigh[1].halfGain);
        EXPECT_EQ(after.bumpPeak[0].a2, before.bumpPeak[0].a2);
        EXPECT_EQ(after.bumpHighPass[1].a1, before.bumpHighPass[1].a1);
    }
    // Before any usable rate arrives, designs are made for 44100 Hz.
    TapeProcessor p(0);
    // These settings map to 8 dB at 65 Hz, as in the head bump table above.
    p.updateHeadBump(test::headBump({0.0f, 1.0f, 0.0f, 1.0f}, std::nanf("")));
    p.applyPendingUpdates();
    PeakingBiquad expected;
    designPeaking(expected, 8.0, 3.0, 65.0, 44100.0);
    EXPECT_EQ(p.sections().bumpPeak[0].b0, expected.b0);
}

// Even at 22050 Hz, the lowest rate here, the 9100 Hz corner is below half the rate (11025 Hz), so
// no corner may be moved and each design must match exactly.
TEST(SampleRates, OrdinaryRatesGetTheExactDesigns) {
    for (float rate :
         {22050.0f, 44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f, 384000.0f, 768000.0f}) {
        SCOPED_TRACE(rate);
        const double fs = static_cast<double>(rate);
        EqualiserSettings eq;
        eq.curve = 1.0f;
        eq.anarchy = 1.0f;
        eq.recLo = 0.2f;
        eq.recHi = 0.9f;
        eq.repLo = 0.7f;
        eq.repHi = 0.1f;
        TapeProcessor p(0);
        p.updateEqualiser(test::equaliser(eq, rate));
        p.updateHeadBump(test::headBump({1.0f, 0.5f, 0.5f, 1.0f}, rate));
        p.applyPendingUpdates();
        const ChannelSections& s = p.sections();
        ShelfSection expected;
        designLowShelf(expected, static_cast<double>(0.2f * 20.0f - 10.0f), 50.0, fs);
        // The checks alternate between channel 0 and channel 1, so a design that reached only one
        // channel would fail some of them.
        expectSameCoefficients(s.recordLow[1], expected);
        designHighShelf(expected, static_cast<double>(0.9f * 28.0f - 14.0f), 9100.0, fs);
        expectSameCoefficients(s.recordHigh[0], expected);
        designLowShelf(expected, static_cast<double>(0.7f * 20.0f - 10.0f), 50.0, fs);
        expectSameCoefficients(s.reproduceLow[0], expected);
        designHighShelf(expected, static_cast<double>(0.1f * 28.0f - 14.0f), 9100.0, fs);
        expectSameCoefficients(s.reproduceHigh[1], expected);
        PeakingBiquad peak;
        designPeaking(peak, 3.5, 3.0, 105.0, fs);  // d = 3: (0.5 * 3 + 3) - 1
        EXPECT_EQ(s.bumpPeak[1].b0, peak.b0);
        EXPECT_EQ(s.bumpPeak[1].a2, peak.a2);
        OnePoleHighPass hp;
        designHighPass(hp, 20.0, fs);
        EXPECT_EQ(s.bumpHighPass[0].a1, hp.a1);
    }
}

// Each corner at the edge of its band: below half the rate the exact design, at or above it the
// design at 0.45 of the rate, stable. A peak centre whose exact design rounds onto the unit circle is
// moved as well.
TEST(SampleRates, CornersAtTheBandEdgesAgainstTheDesignFormulas) {
    enum class Group { highShelves, lowShelves, highPass, peak };
    struct Case {
        const char* name;
        Group group;
        float curve;
        double cornerHz;
        float rate;
        bool exact;
    };
    // The limit is strict. At 6360 Hz half the rate equals 3180 Hz, so the corner moves to 0.45 *
    // 6360 = 2862 Hz; at 6361 Hz it stays at 3180 Hz, although that is above 0.45 of the rate. The
    // peak row at 212 Hz is the exception: 105 is below 106, yet the centre moves to 95.4 Hz
    // because the exact poles would not lie inside the circle.
    const Case cases[] = {
        {"NAB at twice its corner", Group::highShelves, 0.0f, 3180.0, 6360.0f, false},
        {"NAB just above", Group::highShelves, 0.0f, 3180.0, 6361.0f, true},
        {"NAB at the old limit", Group::highShelves, 0.0f, 3180.0, 7067.0f, true},
        {"IEC at twice its corner", Group::highShelves, 0.5f, 4550.0, 9100.0f, false},
        {"IEC just above", Group::highShelves, 0.5f, 4550.0, 9101.0f, true},
        {"IEC at 9600 Hz", Group::highShelves, 0.5f, 4550.0, 9600.0f, true},
        {"IEC at the old limit", Group::highShelves, 0.5f, 4550.0, 10111.0f, true},
        {"AES above half the rate", Group::highShelves, 1.0f, 9100.0, 12000.0f, false},
        {"AES at twice its corner", Group::highShelves, 1.0f, 9100.0, 18200.0f, false},
        {"AES just above", Group::highShelves, 1.0f, 9100.0, 18201.0f, true},
        {"AES at the old limit", Group::highShelves, 1.0f, 9100.0, 20222.0f, true},
        {"low shelves at 100 Hz", Group::lowShelves, 0.0f, 50.0, 100.0f, false},
        {"low shelves at 101 Hz", Group::lowShelves, 0.0f, 50.0, 101.0f, true},
        {"high-pass at 40 Hz", Group::highPass, 0.0f, 20.0, 40.0f, false},
        {"high-pass at 41 Hz", Group::highPass, 0.0f, 20.0, 41.0f, true},
        {"peak at 210 Hz", Group::peak, 0.0f, 105.0, 210.0f, false},
        {"peak at 212 Hz, rounding onto the circle", Group::peak, 0.0f, 105.0, 212.0f, false},
        {"peak at 250 Hz", Group::peak, 0.0f, 105.0, 250.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double fs = static_cast<double>(c.rate);
        const double designedAt = c.exact ? c.cornerHz : fs * 0.45;
        EqualiserSettings eq;
        eq.curve = c.curve;
        eq.recLo = 0.9f;  // boost and cut forms both
        eq.repLo = 0.1f;
        eq.recHi = 0.9f;
        eq.repHi = 0.1f;
        const HeadBumpSettings hb{1.0f, 0.5f, 0.5f, 1.0f};  // 20 Hz high-pass, 105 Hz centre
        // Both groups are computed for each row, but only the one named by c.group is compared.
        // The other corners may also have been moved at such low rates.
        const EqualiserCoefficients e = computeEqualiser(eq, fs);
        const HeadBumpCoefficients b = computeHeadBump(hb, fs);
        switch (c.group) {
            case Group::highShelves: {
                ShelfSection boost, cut;
                designHighShelf(boost, static_cast<double>(0.9f * 28.0f - 14.0f), designedAt, fs);
                designHighShelf(cut, static_cast<double>(0.1f * 28.0f - 14.0f), designedAt, fs);
                expectSameCoefficients(e.recordHigh, boost);
                expectSameCoefficients(e.reproduceHigh, cut);
                // For a single-pole section, a coefficient of magnitude below 1 is the stability
                // condition.
                EXPECT_LT(std::fabs(e.recordHigh.apCoeff), 1.0);
                EXPECT_LT(std::fabs(e.reproduceHigh.apCoeff), 1.0);
                break;
            }
            case Group::lowShelves: {
                ShelfSection boost, cut;
                designLowShelf(boost, static_cast<double>(0.9f * 20.0f - 10.0f), designedAt, fs);
                designLowShelf(cut, static_cast<double>(0.1f * 20.0f - 10.0f), designedAt, fs);
                expectSameCoefficients(e.recordLow, boost);
                expectSameCoefficients(e.reproduceLow, cut);
                EXPECT_LT(std::fabs(e.reproduceLow.apCoeff), 1.0);
                break;
            }
            case Group::highPass: {
                OnePoleHighPass expected;
                designHighPass(expected, designedAt, fs);
                EXPECT_EQ(b.highPass.b0, expected.b0);
                EXPECT_EQ(b.highPass.a1, expected.a1);
                EXPECT_LT(std::fabs(b.highPass.a1), 1.0);
                break;
            }
            case Group::peak: {
                PeakingBiquad expected;
                designPeaking(expected, headBumpGainDb(hb), 3.0, designedAt, fs);
                EXPECT_EQ(b.peak.b0, expected.b0);
                EXPECT_EQ(b.peak.a1, expected.a1);
                EXPECT_EQ(b.peak.a2, expected.a2);
                // Strictly below 1: a pole exactly on the circle would ring for ever, which is the
                // case the 212 Hz row covers.
                EXPECT_LT(test::poleRadius(b.peak), 1.0);
                break;
            }
        }
    }
}

// The 1 GHz limit holds for the remembered rate too: an unusable rate after a huge one designs at
// 1 GHz, never at the huge rate.
TEST(SampleRates, UnusableRateAfterAHugeOneDesignsAtTheLimit) {
    const float nan = std::nanf("");
    // Each sequence ends with an unusable rate that follows one above 1 GHz. The last has two
    // unusable rates in a row, so the first of them must not disturb the remembered value.
    const std::vector<std::vector<float>> sequences = {
        {48000.0f, 2.0e9f, nan}, {FLT_MAX, nan}, {48000.0f, 2.0e9f, 0.0f}, {1.0e10f, -1.0f, nan}};
    EqualiserSettings eq;
    eq.curve = 1.0f;
    eq.recHi = 0.9f;
    const HeadBumpSettings hb{0.5f, 1.0f, 0.0f, 1.0f};
    const EqualiserCoefficients expectedEq = computeEqualiser(eq, 1.0e9);
    const HeadBumpCoefficients expectedHb = computeHeadBump(hb, 1.0e9);
    for (const std::vector<float>& rates : sequences) {
        TapeProcessor p(0);
        for (float rate : rates) {
            p.updateEqualiser(test::equaliser(eq, rate));
            p.updateHeadBump(test::headBump(hb, rate));
        }
        // Applied once, after all the rates have been sent, so the limited rate has to survive
        // from one update to the next without being applied in between.
        p.applyPendingUpdates();
        EXPECT_EQ(p.usableSampleRate(), 1.0e9);
        expectSameCoefficients(p.sections().recordHigh[0], expectedEq.recordHigh);
        EXPECT_EQ(p.sections().bumpPeak[1].a2, expectedHb.peak.a2);
        EXPECT_EQ(p.sections().bumpHighPass[0].a1, expectedHb.highPass.a1);
        // At 1 GHz the 85 Hz centre is a tiny fraction of the rate and the poles lie very close to
        // the unit circle, so stability is checked separately from the match.
        EXPECT_LT(test::poleRadius(p.sections().bumpPeak[1]), 1.0);
    }
}

}  // namespace
}  // namespace ferrox
