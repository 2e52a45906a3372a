// ferrox::erf against libquadmath's erfq, and its vector forms against its scalar form.
#include "dsp/math/erf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "tools/erf/erf_check.h"

namespace {

using ferrox::erf_check::bitsOf;
using ferrox::erf_check::fromBits;

void expectWithinOneUlpAndIdentical(const ferrox::erf_check::Stats& s) {
    EXPECT_EQ(s.worse, 0u) << "first input more than 1 ulp from erf: " << std::hexfloat << s.firstBadInput;
    EXPECT_LE(s.maxUlp, 1);
    EXPECT_EQ(s.vectorMismatch, 0u) << "first input where a vector form differs: " << std::hexfloat
                                    << s.firstMismatchInput;
}

TEST(Erf, EdgesWithinOneUlpOfCorrectlyRoundedAndVectorFormsIdentical) {
    ferrox::erf_check::Stats s;
    ferrox::erf_check::checkBatch(ferrox::erf_check::edgeInputs(), s);
    expectWithinOneUlpAndIdentical(s);
}

TEST(Erf, MillionRandomInputsWithinOneUlpAndVectorFormsIdentical) {
    constexpr std::uint64_t kInputs = 1000000;
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<ferrox::erf_check::Stats> partial(workers);
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] {
            ferrox::erf_check::SplitMix64 rng{0x5eed0000u + w};
            const std::uint64_t mine = kInputs / workers;
            for (std::uint64_t done = 0; done < mine; done += 4096)
                ferrox::erf_check::checkBatch(
                    ferrox::erf_check::randomBatch(
                        rng, static_cast<std::size_t>(std::min<std::uint64_t>(4096, mine - done))),
                    partial[w]);
        });
    }
    for (auto& t : threads) t.join();
    ferrox::erf_check::Stats total;
    for (const auto& p : partial) total.merge(p);
    EXPECT_GE(total.inputs, kInputs - workers);
    expectWithinOneUlpAndIdentical(total);
}

// Values that hold exactly, bit for bit: the zeros keep their sign, the saturation is exactly 1, the
// smallest inputs stay on the subnormal grid, NaNs keep sign and payload and come back quiet.
TEST(Erf, ExactValues) {
    const double inf = std::numeric_limits<double>::infinity();
    const double tiny = std::numeric_limits<double>::denorm_min();
    struct Case {
        double x;
        double expected;
    } const cases[] = {
        {0.0, 0.0},    {-0.0, -0.0}, {6.0, 1.0},     {-6.0, -1.0},         {5.95, 1.0},
        {-5.95, -1.0}, {26.0, 1.0},  {DBL_MAX, 1.0}, {-DBL_MAX, -1.0},     {inf, 1.0},
        {-inf, -1.0},  {tiny, tiny}, {-tiny, -tiny}, {8 * tiny, 9 * tiny}, {1e-300, 0x1.82e6d98711d3ap-997},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bitsOf(ferrox::erf(c.x)), bitsOf(c.expected)) << std::hexfloat << "erf(" << c.x << ")";
        // the reference agrees, so the table above states facts about erf, not about our code
        EXPECT_EQ(bitsOf(ferrox::erf_check::referenceErf(c.x)), bitsOf(c.expected)) << std::hexfloat << c.x;
    }
    const std::uint64_t nans[][2] = {
        {0x7ff8000000000000ull, 0x7ff8000000000000ull},
        {0xfff8000000000000ull, 0xfff8000000000000ull},
        {0x7ff8000000012345ull, 0x7ff8000000012345ull},
        {0x7ff0000000000001ull, 0x7ff8000000000001ull},  // signalling in, quiet out
    };
    for (const auto& n : nans) EXPECT_EQ(bitsOf(ferrox::erf(fromBits(n[0]))), n[1]) << std::hex << n[0];
}

// The double at which erf first rounds to 1, found on the reference: ours is exactly 1 from there on.
TEST(Erf, SaturatesWhereCorrectlyRoundedErfReachesOne) {
    double below = 5.0, above = 6.0;  // erf(5) < 1 == erf(6) in double
    while (std::nextafter(below, above) != above) {
        const double mid = below + (above - below) / 2;
        (ferrox::erf_check::referenceErf(mid) == 1.0 ? above : below) = mid;
    }
    double x = above;
    for (int i = 0; i < 1000; ++i, x = std::nextafter(x, 7.0)) {
        ASSERT_EQ(ferrox::erf(x), 1.0) << std::hexfloat << x;
        ASSERT_EQ(ferrox::erf(-x), -1.0) << std::hexfloat << x;
    }
}

TEST(Erf, ArrayFormInPlaceAndEmptyCounts) {
    std::vector<double> v = {-7.0, -1.5, -0.25, -0.0, 0.0, 1e-310, 0.7, 2.5, 5.9, 100.0, 0.3};
    std::vector<double> expected;
    for (double x : v) expected.push_back(ferrox::erf(x));
    ferrox::erfArray(v.data(), v.data(), static_cast<int>(v.size()));
    for (std::size_t i = 0; i < v.size(); ++i) EXPECT_EQ(bitsOf(v[i]), bitsOf(expected[i])) << i;

    const std::vector<double> untouched = v;
    for (int count : {0, -1, -1000}) {
        ferrox::erfArray(untouched.data(), v.data(), count);
        for (std::size_t i = 0; i < v.size(); ++i) EXPECT_EQ(bitsOf(v[i]), bitsOf(untouched[i])) << count;
    }
}

}  // namespace
