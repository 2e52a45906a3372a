/*
 * Tests the shelf, peak and high-pass designs in three ways: by the frequency response of the
 * resulting coefficients, by properties that must hold exactly, and by comparing bits with
 * independently computed values. The response tests show that a filter has the right shape, within
 * small tolerances. The bit tests pin the arithmetic itself, so reordering a formula can fail them
 * while the response tests still pass. Designs write coefficients into a section passed by the
 * caller and must leave its running state alone.
 */
#include "dsp/filter_designs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/dsp/responses.h"

namespace ferrox {
namespace {

using test::highPassResponse;
using test::highShelfResponse;
using test::lowShelfResponse;
using test::peakResponse;
using test::toDb;

// Comparing bits tells 0.0 from -0.0, which == does not. Copying with memcpy is the well-defined
// way to read a double's representation.
std::uint64_t bitsOf(double x) {
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

struct ShelfCase {
    double gainDb, cornerHz, sampleRate;
};
const std::vector<ShelfCase> shelfCases = {
    {-10.0, 50.0, 44100.0}, {-3.5, 3180.0, 48000.0}, {0.0, 4550.0, 96000.0},
    {6.0, 9100.0, 48000.0}, {14.0, 9100.0, 22050.0}, {-14.0, 4550.0, 768000.0},
};

TEST(ShelfDesign, GainAtZeroAndHalfTheRate) {
    for (const ShelfCase& c : shelfCases) {
        SCOPED_TRACE(testing::Message() << c.gainDb << " dB, " << c.cornerHz << " Hz, " << c.sampleRate);
        // Converts decibels to a linear amplitude, so 6 dB gives about 1.995. The tolerance is
        // multiplied by v where the full gain is expected, which keeps it relative for boosts and
        // cuts alike.
        const double v = std::pow(10.0, c.gainDb / 20.0);
        const double nyquist = c.sampleRate / 2;
        ShelfSection low, high;
        designLowShelf(low, c.gainDb, c.cornerHz, c.sampleRate);
        designHighShelf(high, c.gainDb, c.cornerHz, c.sampleRate);
        EXPECT_NEAR(std::abs(lowShelfResponse(low, 0.0, c.sampleRate)), v, 1e-12 * v);
        EXPECT_NEAR(std::abs(lowShelfResponse(low, nyquist, c.sampleRate)), 1.0, 1e-12);
        EXPECT_NEAR(std::abs(highShelfResponse(high, 0.0, c.sampleRate)), 1.0, 1e-12);
        EXPECT_NEAR(std::abs(highShelfResponse(high, nyquist, c.sampleRate)), v, 1e-12 * v);
    }
}

// Multiplies the complex responses of a boost and a cut of equal size; if the two are inverses,
// the magnitude of the product is 1 at any frequency.
TEST(ShelfDesign, CutIsTheInverseOfTheBoost) {
    for (const ShelfCase& c : shelfCases) {
        const double g = std::fabs(c.gainDb);
        ShelfSection lowUp, lowDown, highUp, highDown;
        designLowShelf(lowUp, g, c.cornerHz, c.sampleRate);
        designLowShelf(lowDown, -g, c.cornerHz, c.sampleRate);
        designHighShelf(highUp, g, c.cornerHz, c.sampleRate);
        designHighShelf(highDown, -g, c.cornerHz, c.sampleRate);
        // For the 9100 Hz corner at 22050 Hz, 1.7 times the corner is 15470 Hz, above half the
        // rate. A digital response mirrors there, so the product must still be 1.
        for (double hz : {0.0, 20.0, c.cornerHz / 2, c.cornerHz, c.cornerHz * 1.7, c.sampleRate * 0.49}) {
            SCOPED_TRACE(testing::Message() << g << " dB, corner " << c.cornerHz << ", at " << hz << " Hz");
            const auto low =
                lowShelfResponse(lowUp, hz, c.sampleRate) * lowShelfResponse(lowDown, hz, c.sampleRate);
            const auto high =
                highShelfResponse(highUp, hz, c.sampleRate) * highShelfResponse(highDown, hz, c.sampleRate);
            EXPECT_NEAR(std::abs(low), 1.0, 1e-12);
            EXPECT_NEAR(std::abs(high), 1.0, 1e-12);
        }
    }
}

TEST(ShelfDesign, ZeroDbIsTransparentAndTakesTheBoostForm) {
    // Negative zero is tried as well, because a test on the sign bit would send it to the cut
    // form.
    for (double zero : {0.0, -0.0}) {
        ShelfSection low, high, boost;
        designLowShelf(low, zero, 3180.0, 48000.0);
        designHighShelf(high, zero, 3180.0, 48000.0);
        designLowShelf(boost, 3.0, 3180.0, 48000.0);
        EXPECT_EQ(low.halfGain, 0.0);
        EXPECT_EQ(high.halfGain, 0.0);
        // In the boost form apCoeff does not depend on the gain and is the same for low and high
        // shelves, so a 3 dB low shelf serves as the reference for both. The cut form would give 0
        // dB the same gain but could differ in the last bits.
        EXPECT_EQ(bitsOf(low.apCoeff), bitsOf(boost.apCoeff));
        EXPECT_EQ(bitsOf(high.apCoeff), bitsOf(boost.apCoeff));
    }
}

// State must survive a redesign, so that coefficients can change while a section is in use without
// resetting its memory.
TEST(ShelfDesign, WritesOnlyCoefficients) {
    ShelfSection s;
    s.apState = 0.25;
    designLowShelf(s, 4.0, 50.0, 48000.0);
    EXPECT_EQ(s.apState, 0.25);
    designHighShelf(s, -4.0, 50.0, 48000.0);
    EXPECT_EQ(s.apState, 0.25);
}

TEST(PeakDesign, GainAtCentreAndHalfGainAtTheBandEdges) {
    struct Case {
        double gainDb, centreHz, sampleRate;
    };
    for (const Case& c : {Case{8.0, 65.0, 48000.0}, Case{1.0, 105.0, 44100.0}, Case{-6.0, 85.0, 96000.0},
                          Case{2.0, 65.0, 22050.0}}) {
        SCOPED_TRACE(testing::Message() << c.gainDb << " dB at " << c.centreHz << " Hz, " << c.sampleRate);
        PeakingBiquad p;
        designPeaking(p, c.gainDb, 3.0, c.centreHz, c.sampleRate);
        // The two coefficients must be identical, not merely close; the bit test below relies on
        // this and stores only a1.
        EXPECT_EQ(p.a1, p.b1);
        EXPECT_NEAR(toDb(peakResponse(p, c.centreHz, c.sampleRate)), c.gainDb, 1e-9);
        // Half of the 3-octave bandwidth, as a frequency ratio of about 2.83. For a 65 Hz centre
        // the edges are near 184 and 23 Hz, where half the gain in decibels is expected, with a
        // looser tolerance than at the centre.
        const double edge = std::pow(2.0, 1.5);
        EXPECT_NEAR(toDb(peakResponse(p, c.centreHz * edge, c.sampleRate)), c.gainDb / 2, 0.02);
        EXPECT_NEAR(toDb(peakResponse(p, c.centreHz / edge, c.sampleRate)), c.gainDb / 2, 0.02);
        EXPECT_NEAR(std::abs(peakResponse(p, 0.0, c.sampleRate)), 1.0, 1e-9);

        PeakingBiquad inverse;
        designPeaking(inverse, -c.gainDb, 3.0, c.centreHz, c.sampleRate);
        for (double hz : {0.0, 30.0, c.centreHz, 400.0, c.sampleRate * 0.45}) {
            EXPECT_NEAR(std::abs(peakResponse(p, hz, c.sampleRate) * peakResponse(inverse, hz, c.sampleRate)),
                        1.0, 1e-9)
                << hz << " Hz";
        }
    }
}

TEST(HighPassDesign, ZeroAtDcUnityAtHalfTheRateMinus3dBAtTheCorner) {
    for (double rate : {22050.0, 48000.0, 192000.0}) {
        for (double corner : {10.0, 15.0, 20.0}) {
            OnePoleHighPass h;
            // Nonzero state, so that a design that cleared or overwrote x1 or y1 would be noticed
            // at the end of the loop.
            h.x1 = 0.5;
            h.y1 = -0.5;
            designHighPass(h, corner, rate);
            // With b1 exactly -b0 the numerator cancels completely at 0 Hz, which is why the next
            // check can demand exactly 0.0.
            EXPECT_EQ(h.b1, -h.b0);
            EXPECT_EQ(std::abs(highPassResponse(h, 0.0, rate)), 0.0);
            EXPECT_NEAR(std::abs(highPassResponse(h, rate / 2, rate)), 1.0, 1e-12);
            // The expected value is 20 * log10(1 / sqrt(2)), the half-power point that defines the
            // corner.
            EXPECT_NEAR(toDb(highPassResponse(h, corner, rate)), -3.0102999566398120, 1e-9);
            EXPECT_EQ(h.x1, 0.5);
            EXPECT_EQ(h.y1, -0.5);
        }
    }
}

// Bits from tests/dsp/reference_coefficients.py: the same order of operations in IEEE doubles, with
// tan/exp/sin/cos/sinh evaluated by mpmath at 60 digits and rounded once. Our own functions (dsp/math)
// are within 1 ulp, not always correctly rounded, but at each of the 22 arguments these designs reach
// they return the correctly rounded value, so the script's bits are the designs' bits. Any change in the
// order of operations, in a constant, or in one of those function values moves at least one of these.
TEST(DesignBits, MatchTheIndependentComputation) {
    // One section is reused for the four designs: a boost and a cut for each kind of shelf. Each
    // call must overwrite both coefficients, or a value from the previous design would fail the
    // next check.
    ShelfSection s;
    designLowShelf(s, 4.0, 50.0, 44100.0);
    EXPECT_EQ(bitsOf(s.halfGain), 0x3fd2b771eda8c0a4u);
    EXPECT_EQ(bitsOf(s.apCoeff), 0xbfefc5d949181467u);
    designLowShelf(s, -6.5, 50.0, 48000.0);
    EXPECT_EQ(bitsOf(s.halfGain), 0xbfd0dbf1e4165ff7u);
    EXPECT_EQ(bitsOf(s.apCoeff), 0xbfef8f75c5e5f5dcu);
    designHighShelf(s, 5.0, 9100.0, 96000.0);
    EXPECT_EQ(bitsOf(s.halfGain), 0x3fd8e7aa38a88e1cu);
    EXPECT_EQ(bitsOf(s.apCoeff), 0xbfe0f84ecf7ce3c4u);
    designHighShelf(s, -7.0, 4550.0, 48000.0);
    EXPECT_EQ(bitsOf(s.halfGain), 0xbfd1b4c49c81a870u);
    EXPECT_EQ(bitsOf(s.apCoeff), 0xbfe8489c422ae822u);

    struct PeakBits {
        double gainDb, centreHz, sampleRate;
        std::uint64_t a1, a2, b0, b2;  // b1 equals a1
    };
    // Two boosts and one cut, each at a different centre and rate.
    for (const PeakBits& c : {
             PeakBits{8.0, 65.0, 48000.0, 0xbfffc9a4bf793228u, 0x3fef93e0509454fcu, 0x3ff028de22982b88u,
                      0x3fef42240b63fdebu},
             PeakBits{1.0, 105.0, 44100.0, 0xbfff7263a2f57354u, 0x3feee6948bee858au, 0x3ff00895a85f71a0u,
                      0x3feed5693b2fa249u},
             PeakBits{-6.0, 85.0, 96000.0, 0xbfffb0fb3f3e1b66u, 0x3fef6236c65db929u, 0x3fefd8a5abfc08ebu,
                      0x3fef89911a61b03eu},
         }) {
        SCOPED_TRACE(c.centreHz);
        PeakingBiquad p;
        designPeaking(p, c.gainDb, 3.0, c.centreHz, c.sampleRate);
        EXPECT_EQ(bitsOf(p.a1), c.a1);
        EXPECT_EQ(bitsOf(p.a2), c.a2);
        EXPECT_EQ(bitsOf(p.b0), c.b0);
        EXPECT_EQ(bitsOf(p.b1), c.a1);
        EXPECT_EQ(bitsOf(p.b2), c.b2);
    }

    struct HighPassBits {
        double cornerHz, sampleRate;
        std::uint64_t b0, b1, a1;
    };
    // b1 is listed separately although it is b0 negated, so the sign is checked bit for bit as
    // well.
    for (const HighPassBits& c : {
             HighPassBits{20.0, 48000.0, 0x3feff54a6bee30bdu, 0xbfeff54a6bee30bdu, 0xbfefea94d7dc617au},
             HighPassBits{13.5, 44100.0, 0x3feff82114b13c4du, 0xbfeff82114b13c4du, 0xbfeff04229627899u},
         }) {
        SCOPED_TRACE(c.cornerHz);
        OnePoleHighPass h;
        designHighPass(h, c.cornerHz, c.sampleRate);
        EXPECT_EQ(bitsOf(h.b0), c.b0);
        EXPECT_EQ(bitsOf(h.b1), c.b1);
        EXPECT_EQ(bitsOf(h.a1), c.a1);
    }
}

}  // namespace
}  // namespace ferrox
