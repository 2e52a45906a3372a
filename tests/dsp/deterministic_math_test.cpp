// ferrox::exp, sin, cos, tan and sinh against libquadmath: within 1 ulp of the correctly rounded value on
// the edges and on random inputs, and the special values bit for bit.
#include "dsp/math/deterministic_math.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "tools/libm/libm_check.h"

namespace {

using namespace ferrox::libm_check;

class DeterministicMath : public ::testing::TestWithParam<Function> {};

TEST_P(DeterministicMath, EdgesAndRandomInputsWithinOneUlpOfCorrectlyRounded) {
    const Function f = GetParam();
    Stats edges;
    checkBatch(f, edgeInputs(f), edges);
    EXPECT_EQ(edges.worse, 0u) << name(f) << " first edge more than 1 ulp away: " << std::hexfloat
                               << edges.firstBadInput;
    Stats random;
    SplitMix64 rng{0x11b3u + static_cast<unsigned>(f)};
    for (int i = 0; i < 25; ++i) checkBatch(f, randomBatch(f, rng, 4096), random);
    EXPECT_EQ(random.inputs, 25u * 4096u);
    EXPECT_EQ(random.worse, 0u) << name(f) << " first input more than 1 ulp away: " << std::hexfloat
                                << random.firstBadInput;
    EXPECT_LE(random.maxUlp, 1);
    // most results are the correctly rounded ones: a kernel off by a constant would be at 1 ulp everywhere
    EXPECT_GT(random.exact, random.inputs * 9 / 10) << name(f);
}

INSTANTIATE_TEST_SUITE_P(Functions, DeterministicMath, ::testing::ValuesIn(kFunctions),
                         [](const ::testing::TestParamInfo<Function>& p) {
                             return std::string(name(p.param));
                         });

// Values that hold exactly: signs of zero, exact results, overflow and underflow, quiet NaNs.
TEST(DeterministicMathValues, SpecialValuesBitForBit) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double tiny = std::numeric_limits<double>::denorm_min();
    struct Case {
        Function f;
        double x, expected;
    } const cases[] = {
        {Function::exp, 0.0, 1.0},
        {Function::exp, -0.0, 1.0},
        {Function::exp, inf, inf},
        {Function::exp, -inf, 0.0},
        {Function::exp, 710.0, inf},
        {Function::exp, -746.0, 0.0},
        {Function::exp, DBL_MAX, inf},
        {Function::exp, -745.0, tiny},
        {Function::exp, tiny, 1.0},
        {Function::sin, 0.0, 0.0},
        {Function::sin, -0.0, -0.0},
        {Function::sin, -tiny, -tiny},
        {Function::sin, inf, nan},
        {Function::cos, -0.0, 1.0},
        {Function::cos, -inf, nan},
        {Function::tan, -0.0, -0.0},
        {Function::tan, tiny, tiny},
        {Function::tan, inf, nan},
        {Function::sinh, -0.0, -0.0},
        {Function::sinh, inf, inf},
        {Function::sinh, -inf, -inf},
        {Function::sinh, -711.0, -inf},
        {Function::sinh, 710.0, 0x1.3e21a464507f9p+1023},
    };
    for (const Case& c : cases) {
        const double got = ours(c.f, c.x);
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(got)) << name(c.f) << "(" << c.x << ")";
            continue;
        }
        EXPECT_EQ(bitsOf(got), bitsOf(c.expected))
            << std::hexfloat << name(c.f) << "(" << c.x << ") = " << got;
        // the reference agrees, so the table states facts about the functions, not about our code
        EXPECT_EQ(bitsOf(reference(c.f, c.x)), bitsOf(c.expected))
            << std::hexfloat << name(c.f) << "(" << c.x << ")";
    }
    // NaNs keep sign and payload and come back quiet
    for (Function f : kFunctions)
        for (std::uint64_t in : {0x7ff8000000012345ull, 0xfff8000000000000ull, 0x7ff0000000000001ull})
            EXPECT_EQ(bitsOf(ours(f, fromBits(in))), in | 0x0008000000000000ull) << name(f) << std::hex << in;
}

}  // namespace
