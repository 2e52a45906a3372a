/*
 * Holds the processor's float and double entry points to exact results: closed formulas for gain,
 * saturation and hiss, the section memories after redesigns and switches, and a reference chain
 * run beside it. New filter settings go in through updateHeadBump and updateEqualiser and reach
 * the sections at the next block, or at applyPendingUpdates where a test wants to look at the
 * sections without running audio. The hiss state and the section memories carry over from block to
 * block. Two processors can therefore be compared bit for bit only if they start from the same
 * hiss state and get the same updates at the same points.
 */
#include "dsp/tape_processor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "dsp/math/erf.h"
#include "tests/dsp/fixed_settings.h"
#include "tests/dsp/reference_chain.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace ferrox {
namespace {

// A stereo buffer pair with the pointer arrays the entry points take.
template <typename Sample>
struct Stereo {
    explicit Stereo(std::size_t frames, Sample fill = 0) : left(frames, fill), right(frames, fill) {}
    // Sets the pointers afresh on each call, because copying a Stereo also copies p, which would
    // still point into the source's vectors. The returned array belongs to this object and is good
    // until the vectors reallocate or the object goes.
    Sample** ptrs() {
        p[0] = left.data();
        p[1] = right.data();
        return p;
    }
    std::vector<Sample> left, right;
    Sample* p[2];
};

// Values exactly representable in single precision, spanning quiet to beyond full scale.
Stereo<double> testSignal(std::size_t frames) {
    Stereo<double> s(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        // A spike of 7 on every 97th frame drives the saturation to its limit; frame 97 holds
        // about 0.76 + 7 = 7.76.
        s.left[i] =
            static_cast<float>(0.8 * std::sin(0.013 * static_cast<double>(i)) + (i % 97 == 0 ? 7.0 : 0.0));
        // The square wraps at 5000, so the phase stays below 10.5. It moves smoothly up to frame
        // 70 and starts jumping at frame 71, where 5041 wraps to 41.
        s.right[i] = static_cast<float>(0.3 * std::cos(0.0021 * static_cast<double>(i * i % 5000)));
    }
    return s;
}

// Filters designed away from pass-through, so the chain's state matters.
void designSomething(TapeProcessor& p) {
    EqualiserSettings eq;
    eq.curve = 0.1f;
    eq.recLo = 0.8f;
    eq.recHi = 0.3f;
    eq.repLo = 0.35f;
    eq.repHi = 0.75f;
    p.updateEqualiser(test::equaliser(eq, 48000.0f));
    // The braces give frequency, strength, attenuation and on. Neither design has touched the
    // sections yet when this returns; the next block picks both up.
    p.updateHeadBump(test::headBump({0.3f, 0.8f, 0.1f, 1.0f}, 48000.0f));
}

BlockSettings hissOff() {
    BlockSettings s;
    s.hissOn = 0.0f;
    return s;
}

TEST(TapeProcessor, SilenceWithHissOffIsExactZero) {
    for (bool designed : {false, true}) {
        TapeProcessor p(12345);
        if (designed) designSomething(p);
        Stereo<double> d(1000);
        Stereo<float> f(1000);
        // With zero input and zero memories each product in the sections is zero, and erf(0) is 0,
        // so designed filters must give exact zeros too. The float call follows on the same
        // processor and would show any memory the double call left behind.
        p.processDoubleReplacing(d.ptrs(), d.ptrs(), 1000, hissOff(), nullptr);
        p.processReplacing(f.ptrs(), f.ptrs(), 1000, hissOff(), nullptr);
        for (std::size_t i = 0; i < 1000; ++i) {
            ASSERT_EQ(d.left[i], 0.0);
            ASSERT_EQ(d.right[i], 0.0);
            ASSERT_EQ(f.left[i], 0.0f);
            ASSERT_EQ(f.right[i], 0.0f);
        }
        EXPECT_EQ(p.hissState(), 12345u);
    }
}

TEST(TapeProcessor, FreshProcessorIsGainSaturationGain) {
    BlockSettings s = hissOff();
    s.input = 0.7f;
    s.output = 0.3f;
    // The setting maps to decibels in single precision before widening, and the test must do the
    // same to get equal bits. 0.7 gives 9.6 dB, a factor of about 3.02; 0.3 below gives -9.6 dB,
    // about 0.331.
    const double inputGain = std::exp(static_cast<double>(0.7f * 48.0f - 24.0f) * 0.11512925464970228);
    const double outputGain = std::exp(static_cast<double>(0.3f * 48.0f - 24.0f) * 0.11512925464970228);
    // No filter design is handed over, so the sections still pass the signal through and only the
    // two gains and erf remain.
    TapeProcessor p(1);
    Stereo<double> in = testSignal(512);
    Stereo<double> out(512);
    p.processDoubleReplacing(in.ptrs(), out.ptrs(), 512, s, nullptr);
    for (std::size_t i = 0; i < 512; ++i) {
        ASSERT_EQ(out.left[i], outputGain * ferrox::erf(inputGain * in.left[i])) << i;
        ASSERT_EQ(out.right[i], outputGain * ferrox::erf(inputGain * in.right[i])) << i;
    }
    EXPECT_EQ(out.left[97], outputGain);  // a recorded 7 * inputGain saturates to exactly 1
    // The signal's cos(0) * 0.3 was rounded to float, so the expected value needs 0.3f; the double
    // 0.3 has other bits.
    EXPECT_EQ(out.right[0], outputGain * ferrox::erf(inputGain * 0.3f));
}

TEST(TapeProcessor, HissSequenceFromAKnownState) {
    TapeProcessor p(0);
    BlockSettings s;  // hiss on, -66 dB
    s.hissDb = 1.0f;  // -36 dB
    // 60 - 96 = -36 dB, a factor of about 0.0158.
    const double amplitude = std::exp(static_cast<double>(1.0f * 60.0f - 96.0f) * 0.11512925464970228);
    Stereo<double> out(3);
    p.processDoubleReplacing(out.ptrs(), out.ptrs(), 1, s, nullptr);
    auto drawFrom = [](std::uint32_t state) {
        // The top 23 bits of the state become the mantissa of a float in [2, 4); subtracting 3 and
        // halving brings it to [-0.5, 0.5). State 907633515 gives about 2.4227, hence a draw of
        // about -0.2887.
        const std::uint32_t bits = (state >> 9) | 0x40000000u;
        float f;
        // Copying the bytes reinterprets the bits without breaking the aliasing rules.
        std::memcpy(&f, &bits, 4);
        return static_cast<double>((f - 3.0f) * 0.5f);
    };
    // One frame takes two draws, left first and then right, and the state left behind is the one
    // the right channel used. The input is silent and the default output gain is 1, so each output
    // is just the saturated draw.
    EXPECT_EQ(p.hissState(), 2641306770u);
    EXPECT_EQ(out.left[0], ferrox::erf(drawFrom(907633515u) * amplitude));
    EXPECT_EQ(out.right[0], ferrox::erf(drawFrom(2641306770u) * amplitude));

    // Each frame with the hiss on advances the state by the two-step constants.
    std::uint32_t expected = 2641306770u;
    // Uneven lengths show that the sequence depends on the number of frames alone and not on how
    // they are split into blocks.
    for (std::int32_t frames : {1, 7, 300}) {
        Stereo<double> block(static_cast<std::size_t>(frames));
        p.processDoubleReplacing(block.ptrs(), block.ptrs(), frames, s, nullptr);
        // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. From state 0 the
        // same step gives 2641306770, the value checked above.
        for (std::int32_t i = 0; i < frames; ++i) expected = expected * 3026498297u + 2641306770u;
        EXPECT_EQ(p.hissState(), expected);
    }
    // Draws lie in [-0.5, 0.5).
    Stereo<double> many(20000);
    s.output = 0.5f;
    p.processDoubleReplacing(many.ptrs(), many.ptrs(), 20000, s, nullptr);
    // A draw of exactly -0.5 lands on the bound itself, so the small factor leaves room for it and
    // for rounding.
    for (double v : many.left) ASSERT_LT(std::fabs(v), ferrox::erf(0.5 * amplitude) * 1.0000001);
}

TEST(TapeProcessor, HissStateStandsStillWhileOff) {
    TapeProcessor p(99);
    Stereo<double> buf(64);
    p.processDoubleReplacing(buf.ptrs(), buf.ptrs(), 64, hissOff(), nullptr);
    EXPECT_EQ(p.hissState(), 99u);
    p.setHissState(4242);
    Stereo<float> fbuf(64);
    p.processReplacing(fbuf.ptrs(), fbuf.ptrs(), 64, hissOff(), nullptr);
    EXPECT_EQ(p.hissState(), 4242u);

    // The switch turns on above one half only: a host's generic switch may send exactly 0.5.
    struct Case {
        float hissOn;
        bool on;
    };
    // 0.50000006f is the next float above one half, so the two middle cases pin the comparison as
    // strictly greater.
    for (const Case& c :
         {Case{0.4999999f, false}, Case{0.5f, false}, Case{0.50000006f, true}, Case{1.0f, true}}) {
        SCOPED_TRACE(c.hissOn);
        const bool on = c.on;
        TapeProcessor q(1);
        BlockSettings s;
        s.hissOn = c.hissOn;
        Stereo<double> silence(2);
        q.processDoubleReplacing(silence.ptrs(), silence.ptrs(), 2, s, nullptr);
        EXPECT_EQ(q.hissState() != 1u, on);
        // The input is silent, so a nonzero sample can come from the hiss alone.
        EXPECT_EQ(silence.left[1] != 0.0, on);
    }
}

TEST(TapeProcessor, ZeroAndNegativeLengthsDoNothing) {
    // The lowest 32-bit value is included because its negation does not fit, which would trip a
    // length check that flips the sign.
    for (std::int32_t frames : {0, -1, -4096, std::numeric_limits<std::int32_t>::min()}) {
        TapeProcessor p(5);
        Stereo<double> d(4, 0.25);
        Stereo<float> f(4, 0.25f);
        p.processDoubleReplacing(d.ptrs(), d.ptrs(), frames, BlockSettings{}, nullptr);
        p.processReplacing(f.ptrs(), f.ptrs(), frames, BlockSettings{}, nullptr);
        // The default settings have the hiss on, so even one frame processed by mistake would move
        // the state.
        EXPECT_EQ(p.hissState(), 5u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(d.left[i], 0.25);
            EXPECT_EQ(f.right[i], 0.25f);
        }
    }
}

TEST(TapeProcessor, InPlaceEqualsSeparateBuffers) {
    // The same hiss state and the same designs leave the buffer layout as the one difference. In
    // place, each input sample has to be read before its output is written over it.
    TapeProcessor a(77), b(77);
    designSomething(a);
    designSomething(b);
    Stereo<double> in = testSignal(2000);
    Stereo<double> separate(2000);
    Stereo<double> inPlace = in;
    a.processDoubleReplacing(in.ptrs(), separate.ptrs(), 2000, BlockSettings{}, nullptr);
    b.processDoubleReplacing(inPlace.ptrs(), inPlace.ptrs(), 2000, BlockSettings{}, nullptr);
    EXPECT_EQ(separate.left, inPlace.left);
    EXPECT_EQ(separate.right, inPlace.right);

    // The float round goes on from the memories the double round left in both processors. It can
    // reuse in because a wrote to separate buffers and left it unchanged.
    Stereo<float> fin(2000), fsep(2000);
    for (std::size_t i = 0; i < 2000; ++i) {
        fin.left[i] = static_cast<float>(in.left[i]);
        fin.right[i] = static_cast<float>(in.right[i]);
    }
    Stereo<float> finPlace = fin;
    a.processReplacing(fin.ptrs(), fsep.ptrs(), 2000, BlockSettings{}, nullptr);
    b.processReplacing(finPlace.ptrs(), finPlace.ptrs(), 2000, BlockSettings{}, nullptr);
    EXPECT_EQ(fsep.left, finPlace.left);
    EXPECT_EQ(fsep.right, finPlace.right);
}

TEST(TapeProcessor, FloatAndDoublePathsAgree) {
    TapeProcessor a(31337), b(31337);
    designSomething(a);
    designSomething(b);
    Stereo<double> in = testSignal(3000);
    Stereo<float> fin(3000);
    for (std::size_t i = 0; i < 3000; ++i) {
        fin.left[i] = static_cast<float>(in.left[i]);
        fin.right[i] = static_cast<float>(in.right[i]);
    }
    Stereo<double> dout(3000);
    Stereo<float> fout(3000);
    // Three blocks instead of one, so the memories and the hiss state also have to carry across
    // block borders alike on both paths.
    for (int offset = 0; offset < 3000; offset += 1000) {
        double* din[2] = {in.left.data() + offset, in.right.data() + offset};
        double* dptr[2] = {dout.left.data() + offset, dout.right.data() + offset};
        float* fi[2] = {fin.left.data() + offset, fin.right.data() + offset};
        float* fo[2] = {fout.left.data() + offset, fout.right.data() + offset};
        a.processDoubleReplacing(din, dptr, 1000, BlockSettings{}, nullptr);
        b.processReplacing(fi, fo, 1000, BlockSettings{}, nullptr);
    }
    for (std::size_t i = 0; i < 3000; ++i) {
        // The float path has to compute in double and round once, at the output. The test signal
        // converts to float without loss, so both paths start from equal input.
        ASSERT_EQ(fout.left[i], static_cast<float>(dout.left[i])) << i;
        ASSERT_EQ(fout.right[i], static_cast<float>(dout.right[i])) << i;
    }
    EXPECT_EQ(a.hissState(), b.hissState());
    // Compared without any cast: the float path may not round the section memories either.
    EXPECT_EQ(a.sections().bumpPeak[1].y1, b.sections().bumpPeak[1].y1);
    EXPECT_EQ(a.sections().reproduceHigh[0].apState, b.sections().reproduceHigh[0].apState);
}

// Returns a copy of the sections, a snapshot that stays as it is while p runs on. The audio has
// the default settings, so it also advances the hiss state.
ChannelSections runSomeAudio(TapeProcessor& p) {
    Stereo<double> in = testSignal(500);
    p.processDoubleReplacing(in.ptrs(), in.ptrs(), 500, BlockSettings{}, nullptr);
    return p.sections();
}

TEST(HeadBumpSwitch, OffClearsMemoriesAndOnRestartsFromZero) {
    TapeProcessor p(3);
    const HeadBumpSettings on{0.2f, 0.9f, 0.0f, 1.0f};
    HeadBumpSettings off = on;
    off.on = 0.0f;
    p.updateHeadBump(test::headBump(on, 48000.0f));
    const ChannelSections running = runSomeAudio(p);
    // The memories must be nonzero here, or the zeros checked after the switch would prove
    // nothing.
    ASSERT_NE(running.bumpPeak[0].y1, 0.0);
    ASSERT_NE(running.bumpHighPass[1].x1, 0.0);

    p.updateHeadBump(test::headBump(off, 48000.0f));
    // Applies the update without running audio, since a block would fill the memories again before
    // they could be checked.
    p.applyPendingUpdates();
    for (int ch = 0; ch < 2; ++ch) {
        const OnePoleHighPass& hp = p.sections().bumpHighPass[ch];
        const PeakingBiquad& pk = p.sections().bumpPeak[ch];
        // With b0 at 1 and the other coefficients at 0, each section returns its input unchanged.
        EXPECT_EQ(hp.b0, 1.0);
        EXPECT_EQ(hp.b1, 0.0);
        EXPECT_EQ(hp.a1, 0.0);
        EXPECT_EQ(hp.x1, 0.0);
        EXPECT_EQ(hp.y1, 0.0);
        EXPECT_EQ(pk.b0, 1.0);
        EXPECT_EQ(pk.a1 + pk.a2 + pk.b1 + pk.b2, 0.0);
        EXPECT_EQ(pk.x1 + pk.x2 + pk.y1 + pk.y2, 0.0);
    }

    // Audio while off fills the pass-through memories; switching on starts again from zero.
    runSomeAudio(p);
    p.updateHeadBump(test::headBump(on, 48000.0f));
    p.applyPendingUpdates();
    // Designed once and never switched off; it supplies the coefficients that p must come back to.
    TapeProcessor fresh(3);
    fresh.updateHeadBump(test::headBump(on, 48000.0f));
    fresh.applyPendingUpdates();
    for (int ch = 0; ch < 2; ++ch) {
        EXPECT_EQ(p.sections().bumpHighPass[ch].x1, 0.0);
        EXPECT_EQ(p.sections().bumpHighPass[ch].y1, 0.0);
        EXPECT_EQ(p.sections().bumpPeak[ch].x1 + p.sections().bumpPeak[ch].x2, 0.0);
        EXPECT_EQ(p.sections().bumpPeak[ch].y1 + p.sections().bumpPeak[ch].y2, 0.0);
        EXPECT_EQ(p.sections().bumpPeak[ch].b0, fresh.sections().bumpPeak[ch].b0);
    }

    // Off and on again between two blocks still clears.
    runSomeAudio(p);
    p.updateHeadBump(test::headBump(off, 48000.0f));
    p.updateHeadBump(test::headBump(on, 48000.0f));
    // Both updates are taken in one go: the coefficients come from the last one, but the clearing
    // that the first one asked for must not be lost with it.
    p.applyPendingUpdates();
    EXPECT_EQ(p.sections().bumpPeak[0].y1, 0.0);
    EXPECT_EQ(p.sections().bumpPeak[0].b0, fresh.sections().bumpPeak[0].b0);
}

// A redesign at the rate the sections run keeps every memory; one for another usable rate clears the
// memories of every section (each group when its new coefficients arrive) and keeps the hiss.
TEST(Redesign, KeepsMemoriesAtTheSameRateAndClearsThemAtAnother) {
    struct Case {
        float rate;
        bool cleared;
    };
    // The rate is compared without tolerance, so half a hertz more already clears. NaN and 0 are
    // not usable rates: the memories stay, yet the new settings still take effect, as the changed
    // b0 shows in each case.
    for (const Case c : {Case{48000.0f, false}, Case{96000.0f, true}, Case{48000.5f, true},
                         Case{std::nanf(""), false}, Case{0.0f, false}}) {
        SCOPED_TRACE(c.rate);
        TapeProcessor p(3);
        p.updateHeadBump(test::headBump({0.2f, 0.9f, 0.0f, 1.0f}, 48000.0f));
        p.updateEqualiser(test::equaliser({0.0f, 0.9f, 0.1f, 0.8f, 0.7f, 0.0f}, 48000.0f));
        const ChannelSections running = runSomeAudio(p);
        // Read after the audio, which has moved the state on from 3.
        const std::uint32_t hiss = p.hissState();
        p.updateHeadBump(test::headBump({0.7f, 0.1f, 0.5f, 1.0f}, c.rate));
        p.updateEqualiser(test::equaliser({0.0f, 0.2f, 0.8f, 0.3f, 0.1f, 0.0f}, c.rate));
        p.applyPendingUpdates();
        // A reference to the live sections, held against the snapshot in running.
        const ChannelSections& s = p.sections();
        for (int ch = 0; ch < 2; ++ch) {
            const auto expect = [&](double now, double before) { EXPECT_EQ(now, c.cleared ? 0.0 : before); };
            expect(s.bumpPeak[ch].y2, running.bumpPeak[ch].y2);
            expect(s.bumpPeak[ch].x1, running.bumpPeak[ch].x1);
            expect(s.bumpHighPass[ch].y1, running.bumpHighPass[ch].y1);
            expect(s.recordLow[ch].apState, running.recordLow[ch].apState);
            expect(s.recordHigh[ch].apState, running.recordHigh[ch].apState);
            expect(s.reproduceLow[ch].apState, running.reproduceLow[ch].apState);
            expect(s.reproduceHigh[ch].apState, running.reproduceHigh[ch].apState);
            // Guards the cleared cases: a memory that was zero beforehand would pass without any
            // clearing.
            ASSERT_NE(running.reproduceHigh[ch].apState, 0.0);
            EXPECT_NE(s.bumpPeak[ch].b0, running.bumpPeak[ch].b0);
        }
        EXPECT_EQ(p.hissState(), hiss);
    }
}

// A whole-state restore stores its values one at a time, each redesigning its group, while the audio
// thread may run a block between any two of them. Wherever that block falls, it runs the state from
// before the restore, and the output is bit for bit that of the same restore made between blocks:
// every section the restore changes starts from cleared memories, even one that a design of the
// half-restored state had already brought to its final coefficients.
TEST(WholeStateRestore, ABlockAmidTheStoresHearsTheStateBeforeIt) {
    // One restore: the settings before it and the ones it brings. The second pair keeps recHi and
    // repHi the same on both sides, so a section can reach its final coefficients before the last
    // store is made.
    struct Pair {
        const char* name;
        EqualiserSettings eqFrom, eqTo;
        HeadBumpSettings bumpFrom, bumpTo;
    };
    const Pair pairs[] = {
        {"NAB to AES, head bump moved",
         {0.1f, 0.8f, 0.3f, 0.35f, 0.75f, 0.0f},
         {0.9f, 0.2f, 0.7f, 0.6f, 0.2f, 0.0f},
         {0.3f, 0.8f, 0.1f, 1.0f},
         {0.7f, 0.2f, 0.5f, 1.0f}},
        {"IEC to NAB, head bump switched on",
         {0.5f, 0.5f, 0.9f, 0.5f, 0.1f, 0.0f},
         {0.1f, 0.9f, 0.9f, 0.2f, 0.1f, 1.0f},
         {0.6f, 0.5f, 0.2f, 0.0f},
         {0.2f, 0.9f, 0.0f, 1.0f}},
    };
    constexpr float rate = 48000.0f;
    constexpr std::size_t block = 480, before = 4, after = 6;
    // The stores in the order a chunk holds them: head bump, then the equaliser.
    using Step = void (*)(EqualiserSettings&, HeadBumpSettings&, const Pair&);
    // Each step stores one value and leaves the rest, so the settings between two steps are a mix
    // of old and new. The first four change the head bump and the other six the equaliser; the k <
    // 4 test in render depends on that split.
    const Step steps[] = {
        [](EqualiserSettings&, HeadBumpSettings& h, const Pair& c) { h.frequency = c.bumpTo.frequency; },
        [](EqualiserSettings&, HeadBumpSettings& h, const Pair& c) { h.strength = c.bumpTo.strength; },
        [](EqualiserSettings&, HeadBumpSettings& h, const Pair& c) { h.attenuation = c.bumpTo.attenuation; },
        [](EqualiserSettings&, HeadBumpSettings& h, const Pair& c) { h.on = c.bumpTo.on; },
        [](EqualiserSettings& e, HeadBumpSettings&, const Pair& c) { e.curve = c.eqTo.curve; },
        [](EqualiserSettings& e, HeadBumpSettings&, const Pair& c) { e.recLo = c.eqTo.recLo; },
        [](EqualiserSettings& e, HeadBumpSettings&, const Pair& c) { e.recHi = c.eqTo.recHi; },
        [](EqualiserSettings& e, HeadBumpSettings&, const Pair& c) { e.repLo = c.eqTo.repLo; },
        [](EqualiserSettings& e, HeadBumpSettings&, const Pair& c) { e.repHi = c.eqTo.repHi; },
        [](EqualiserSettings& e, HeadBumpSettings&, const Pair& c) { e.anarchy = c.eqTo.anarchy; },
    };
    constexpr int stepCount = static_cast<int>(sizeof(steps) / sizeof(steps[0]));
    // Four blocks before, one at the gap and six after: 11 * 480 = 5280 frames.
    const Stereo<double> signal = testSignal(block * (before + 1 + after));

    // The block amid the stores runs after `gapAfter` of them; -1 runs it before the restore.
    const auto render = [&](const Pair& c, int gapAfter) {
        // Each render starts over with a new processor and a copy of the signal, so two renders
        // differ only in where the gap block falls.
        TapeProcessor p(5);
        Stereo<double> io = signal;
        std::size_t at = 0;
        // Advances through the signal by itself, so the gap block covers frames 1920 to 2399
        // wherever among the stores it runs.
        const auto runBlock = [&] {
            double* ptrs[2] = {io.left.data() + at, io.right.data() + at};
            p.processDoubleReplacing(ptrs, ptrs, static_cast<std::int32_t>(block), hissOff(), nullptr);
            at += block;
        };
        test::FixedSettings stored;
        stored.rate = rate;
        stored.equaliserSettings = c.eqFrom;
        stored.headBumpSettings = c.bumpFrom;
        p.updateHeadBump(stored);
        p.updateEqualiser(stored);
        for (std::size_t b = 0; b < before; ++b) runBlock();
        if (gapAfter < 0) runBlock();
        // From here until endWholeStateRestore the designs are held back from the audio: a block
        // in between still has to run the old state.
        p.beginWholeStateRestore();
        for (int k = 0; k < stepCount; ++k) {
            steps[k](stored.equaliserSettings, stored.headBumpSettings, c);
            if (k < 4) {
                p.updateHeadBump(stored);
            } else {
                p.updateEqualiser(stored);
            }
            // With gapAfter at -1 this never matches and the block has already run above, so each
            // render processes the same number of blocks.
            if (k == gapAfter) runBlock();
        }
        // By now stored holds each target value, so these two designs are of the finished state,
        // whatever mixes the earlier ones were made from.
        p.updateHeadBump(stored);
        p.updateEqualiser(stored);
        p.endWholeStateRestore();
        for (std::size_t b = 0; b < after; ++b) runBlock();
        return io;
    };

    for (const Pair& c : pairs) {
        SCOPED_TRACE(c.name);
        // The yardstick: here no block falls inside the restore.
        const Stereo<double> between = render(c, -1);
        for (int gapAfter = 0; gapAfter < stepCount; ++gapAfter) {
            SCOPED_TRACE("block after store " + std::to_string(gapAfter + 1));
            const Stereo<double> amid = render(c, gapAfter);
            const std::size_t gapFrom = block * before, gapTo = gapFrom + block, end = between.left.size();
            // Frames in [from, to) that differ from the restore between blocks, and by how much at most.
            const auto compare = [&](std::size_t from, std::size_t to, const char* where) {
                std::size_t differing = 0;
                double largest = 0.0;
                for (std::size_t i = from; i < to; ++i) {
                    const double d = std::max(std::fabs(amid.left[i] - between.left[i]),
                                              std::fabs(amid.right[i] - between.right[i]));
                    // Counts a frame once even when both channels differ. The count decides the
                    // test, while the largest distance only tells whether a failure is a rounding
                    // matter or an audible one.
                    differing += amid.left[i] != between.left[i] || amid.right[i] != between.right[i];
                    largest = std::max(largest, d);
                }
                EXPECT_EQ(differing, 0u) << where << ": frames off by up to " << largest;
            };
            // The two ranges separate two failures: a difference in the first means the block
            // heard a half-restored state, one in the second means the restore left other memories
            // or coefficients behind.
            compare(gapFrom, gapTo, "the block amid the stores");
            compare(gapTo, end, "after the restore");
        }
    }
}

// Parameters set between blocks on the audio thread must act exactly as writing the coefficients
// directly: the plain reference chain, designed at the same points, gives the same bits.
TEST(HandOff, UpdatesBetweenBlocksEqualDirectWrites) {
    // Both chains start at the same hiss state and run with hiss on, so their draws must stay in
    // step as well.
    reference::Chain ref(2024);
    TapeProcessor p(2024);
    reference::Settings rs;
    BlockSettings bs;
    Stereo<double> in = testSignal(4800);
    struct Step {
        int atBlock;
        float curve, recLo, repHi, anarchy, hbFreq, hbOn;
        float rate;
    };
    // Must be sorted by atBlock. Blocks 5 and 7 have two steps each, so two updates arrive before
    // one block: a change to 44100 and on to 96000, and a head bump switched off and on again at
    // the same rate.
    const std::vector<Step> steps = {
        {0, 0.1f, 0.8f, 0.6f, 0.0f, 0.3f, 1.0f, 48000.0f}, {2, 0.5f, 0.8f, 0.6f, 1.0f, 0.3f, 1.0f, 48000.0f},
        {3, 0.5f, 0.2f, 0.6f, 1.0f, 0.3f, 0.0f, 48000.0f}, {5, 0.9f, 0.2f, 0.1f, 0.0f, 0.9f, 1.0f, 44100.0f},
        {5, 0.9f, 0.2f, 0.1f, 0.0f, 0.6f, 1.0f, 96000.0f}, {7, 0.2f, 0.4f, 0.9f, 0.0f, 0.6f, 0.0f, 96000.0f},
        {7, 0.2f, 0.4f, 0.9f, 0.0f, 0.1f, 1.0f, 96000.0f},
    };
    std::size_t next = 0;
    for (int block = 0; block < 10; ++block) {
        // A loop and not a single test, so that all steps due at this block are handed over before
        // it runs.
        while (next < steps.size() && steps[next].atBlock == block) {
            const Step& st = steps[next++];
            rs.curve = st.curve;
            rs.recLo = st.recLo;
            rs.repHi = st.repHi;
            rs.anarchy = st.anarchy;
            rs.hbFreq = st.hbFreq;
            rs.hbOn = st.hbOn;
            ref.designHeadBump(rs, static_cast<double>(st.rate));
            ref.designEqualiser(rs, static_cast<double>(st.rate));
            // The settings come from rs, including the ones no step changes, so both chains are
            // designed from the same values and in the same order.
            p.updateHeadBump(test::headBump({rs.hbFreq, rs.hbStrength, rs.hbAttenuation, rs.hbOn}, st.rate));
            p.updateEqualiser(
                test::equaliser({rs.curve, rs.recLo, rs.recHi, rs.repLo, rs.repHi, rs.anarchy}, st.rate));
        }
        double* blockPtrs[2] = {in.left.data() + block * 480, in.right.data() + block * 480};
        std::vector<double> expectedL(480), expectedR(480);
        // The reference has to run first, because the processor then overwrites these very samples
        // in place.
        for (int i = 0; i < 480; ++i) {
            ref.frame(rs, blockPtrs[0][i], blockPtrs[1][i], expectedL[i], expectedR[i]);
        }
        p.processDoubleReplacing(blockPtrs, blockPtrs, 480, bs, nullptr);
        for (int i = 0; i < 480; ++i) {
            ASSERT_EQ(blockPtrs[0][i], expectedL[i]) << "block " << block << " frame " << i;
            ASSERT_EQ(blockPtrs[1][i], expectedR[i]) << "block " << block << " frame " << i;
        }
    }
    EXPECT_EQ(p.hissState(), ref.hissState());
}

TEST(NonFiniteInput, FiltersRecoverFromTheNextBlock) {
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {std::nan(""), inf, -inf}) {
        SCOPED_TRACE(bad);
        TapeProcessor p(8);
        designSomething(p);
        Stereo<double> block = testSignal(256);
        // The channels get the bad value at different frames, so each has to recover by itself.
        block.left[100] = bad;
        block.right[3] = bad;
        p.processDoubleReplacing(block.ptrs(), block.ptrs(), 256, BlockSettings{}, nullptr);
        // The block that held the bad value is not checked. The very next one must be finite
        // throughout, so no NaN or infinity may stay in a section memory past the end of a block.
        for (int round = 0; round < 3; ++round) {
            Stereo<double> next = testSignal(256);
            p.processDoubleReplacing(next.ptrs(), next.ptrs(), 256, BlockSettings{}, nullptr);
            for (std::size_t i = 0; i < 256; ++i) {
                ASSERT_TRUE(std::isfinite(next.left[i])) << i;
                ASSERT_TRUE(std::isfinite(next.right[i])) << i;
            }
        }
        // Here the whole block is bad in both channels, and it enters through the float path.
        Stereo<float> fblock(64, static_cast<float>(bad));
        p.processReplacing(fblock.ptrs(), fblock.ptrs(), 64, BlockSettings{}, nullptr);
        Stereo<float> fnext(64, 0.5f);
        p.processReplacing(fnext.ptrs(), fnext.ptrs(), 64, BlockSettings{}, nullptr);
        for (float v : fnext.left) ASSERT_TRUE(std::isfinite(v));
    }
}

#if defined(__SSE2__)
TEST(Denormals, FlushedInsideTheCallAndTheCallersModeRestored) {
    TapeProcessor p(0);
    designSomething(p);
    Stereo<double> burst = testSignal(256);
    // Fills the filter memories, so that the silence afterwards has a tail to decay through the
    // subnormal range.
    p.processDoubleReplacing(burst.ptrs(), burst.ptrs(), 256, hissOff(), nullptr);
    const unsigned original = _mm_getcsr();
    // 0x8000 is the flush-to-zero bit of the SSE control register and 0x0040 its
    // denormals-are-zero bit. The caller comes once with both clear and once with both set, so a
    // processor that simply cleared them on return would fail the second round.
    for (unsigned callerMode : {original & ~0x8040u, original | 0x8040u}) {
        _mm_setcsr(callerMode);
        int subnormals = 0;
        for (int block = 0; block < 400; ++block) {  // a long silent tail
            Stereo<double> silence(1024);
            // One subnormal input sample at the very start: the call must not pass it on either.
            silence.left[0] = block == 0 ? std::numeric_limits<double>::denorm_min() : 0.0;
            p.processDoubleReplacing(silence.ptrs(), silence.ptrs(), 1024, hissOff(), nullptr);
            for (double v : silence.left) subnormals += std::fpclassify(v) == FP_SUBNORMAL;
            for (double v : silence.right) subnormals += std::fpclassify(v) == FP_SUBNORMAL;
        }
        // Compares the whole register, so the caller's rounding mode and exception masks have to
        // survive as well.
        EXPECT_EQ(_mm_getcsr(), callerMode);
        EXPECT_EQ(subnormals, 0);
    }
    // Puts the thread's own mode back, or the tests that follow would run with both bits set.
    _mm_setcsr(original);
}
#endif

}  // namespace
}  // namespace ferrox
