// A host that leaves flush-to-zero off: after a loud burst, a minute of silence and then blocks of
// +-FLT_MIN input, at 44.1 and 96 kHz, in both sample types. No output sample is subnormal, and the
// host's floating-point mode is the same after every call as before it.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <sstream>

#include "tests/stress/effect_host.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace stress {
namespace {

constexpr VstInt32 kBlock = 512;
constexpr unsigned kFlushBits = 0x8040u;   // flush-to-zero and denormals-are-zero
constexpr unsigned kStatusBits = 0x003fu;  // sticky exception flags: ordinary arithmetic sets them

#if defined(__SSE2__)
// The host's mode: rounding, exception masks and flushing, without the sticky flags.
unsigned floatingPointMode() { return _mm_getcsr() & ~kStatusBits; }
#endif

template <typename Sample>
std::size_t subnormals(const StereoBuffer<Sample>& buffer) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < buffer.left.size(); ++i) {
        count += std::fpclassify(buffer.left[i]) == FP_SUBNORMAL;
        count += std::fpclassify(buffer.right[i]) == FP_SUBNORMAL;
    }
    return count;
}

class Denormals : public ::testing::TestWithParam<Edition> {};

TEST_P(Denormals, SilenceAndTinyInputAfterABurstGiveNoSubnormalOutput) {
#if !defined(__SSE2__)
    GTEST_SKIP() << "no MXCSR on this target";
#else
    const Edition& edition = GetParam();
    const unsigned saved = _mm_getcsr();
    _mm_setcsr(saved & ~kFlushBits);
    const unsigned hostMode = floatingPointMode();

    Random random(31);
    for (float rate : {44100.0f, 96000.0f}) {
        for (int variant = 0; variant < 3; ++variant) {
            Effect effect(edition);
            ASSERT_TRUE(effect.valid());
            effect.reconfigure(rate, kBlock);
            effect.set(edition.hissOn, 0.0f);
            if (variant == 1) {
                effect.set(7, 1.0f);  // "HB Freq"
                effect.set(8, 1.0f);  // "HB Strn"
            } else if (variant == 2) {
                effect.set(1, 0.0f);  // "Output" at -24 dB: +-FLT_MIN in lands in the subnormal range
            }
            StereoBuffer<float> floats(kBlock);
            StereoBuffer<double> doubles(kBlock);
            std::size_t found = 0;
            std::size_t modeChanges = 0;
            auto run = [&](auto fill, int blocks) {
                for (int b = 0; b < blocks; ++b) {
                    fill(floats);
                    fill(doubles);
                    effect.process(floats.channels(), floats.channels(), kBlock);
                    modeChanges += floatingPointMode() != hostMode;
                    effect.process(doubles.channels(), doubles.channels(), kBlock);
                    modeChanges += floatingPointMode() != hostMode;
                    found += subnormals(floats) + subnormals(doubles);
                }
            };
            const int perSecond = static_cast<int>(rate) / kBlock;
            run([&](auto& buffer) { buffer.fillProgramme(random, 1.0); }, perSecond);
            const std::size_t afterBurst = found;
            run(
                [](auto& buffer) {
                    std::fill(buffer.left.begin(), buffer.left.end(), 0);
                    std::fill(buffer.right.begin(), buffer.right.end(), 0);
                },
                60 * perSecond);
            const std::size_t afterSilence = found;
            run(
                [&](auto& buffer) {
                    for (std::size_t i = 0; i < buffer.left.size(); ++i) {
                        buffer.left[i] = (random.bits32() & 1u) ? FLT_MIN : -FLT_MIN;
                        buffer.right[i] = (i & 1u) ? FLT_MIN : -FLT_MIN;
                    }
                },
                5 * perSecond);

            std::ostringstream where;
            const char* variants[] = {"defaults", "strong head bump", "output -24 dB"};
            where << "rate " << rate << ", " << variants[variant];
            EXPECT_EQ(afterBurst, 0u) << where.str() << ", burst";
            EXPECT_EQ(afterSilence - afterBurst, 0u) << where.str() << ", silence";
            EXPECT_EQ(found - afterSilence, 0u) << where.str() << ", +-FLT_MIN";
            EXPECT_EQ(modeChanges, 0u) << where.str();
        }
    }
    _mm_setcsr(saved);
#endif
}

INSTANTIATE_TEST_SUITE_P(Editions, Denormals, ::testing::ValuesIn(kEditions), editionName);

}  // namespace
}  // namespace stress
