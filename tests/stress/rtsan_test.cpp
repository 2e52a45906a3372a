// RealtimeSanitizer around the calls a host makes on its audio thread. Debian's clang 19 ships the
// RealtimeSanitizer runtime but its driver does not take -fsanitize=realtime yet, so this binary links
// the runtime itself and marks the real-time sections with the runtime's own entry points, exactly the
// calls the compiler would place around a [[clang::nonblocking]] function. Inside a section every
// allocation, lock, sleep, file or thread call anywhere (the plug-in loaded with dlopen included) is
// a violation that ends the process with a report.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdlib>
#include <limits>

#include "tests/lv2/lilv_host.h"
#include "tests/stress/effect_host.h"
#include "tests/stress/lv2_port_values.h"

extern "C" void __rtsan_realtime_enter();
extern "C" void __rtsan_realtime_exit();

namespace stress {
namespace {

class RealtimeSection {
  public:
    RealtimeSection() { __rtsan_realtime_enter(); }
    ~RealtimeSection() { __rtsan_realtime_exit(); }
    RealtimeSection(const RealtimeSection&) = delete;
    RealtimeSection& operator=(const RealtimeSection&) = delete;
};

// The sanitizer is really watching: an allocation inside a section is fatal.
TEST(RealtimeSanitizer, AnAllocationInsideASectionIsReported) {
    EXPECT_DEATH(
        {
            RealtimeSection section;
            void* volatile p = std::malloc(16);
            std::free(p);
        },
        "Real-time violation");
}

class RealtimeSanitized : public ::testing::TestWithParam<Edition> {};

TEST_P(RealtimeSanitized, ProcessingAndAutomationStayRealtimeSafe) {
    const Edition& edition = GetParam();
    Effect effect(edition);
    ASSERT_TRUE(effect.valid());
    effect.reconfigure(48000.0f, 2048);
    StereoBuffer<float> floats(2048);
    StereoBuffer<double> doubles(2048);
    Random random(8);
    floats.fillProgramme(random, 1.0);
    doubles.fillProgramme(random, 1.0);
    const float values[] = {0.0f,   1.0f, 0.3f, 0.7f, -1.0f, 2.0f, std::numeric_limits<float>::quiet_NaN(),
                            FLT_MIN};

    float sum = 0.0f;
    {
        RealtimeSection section;
        for (int round = 0; round < 4; ++round) {
            for (VstInt32 index = -1; index <= edition.paramCount; ++index) {
                for (float value : values) {
                    effect.set(index, value);
                    sum += effect.get(index);
                }
                effect.process(floats.channels(), floats.channels(), 1 + 100 * round);
                effect.process(doubles.channels(), doubles.channels(), 2048 - 100 * round);
            }
        }
    }
    EXPECT_TRUE(std::isfinite(sum));
    EXPECT_EQ(floats.nonFinite(2048) + doubles.nonFinite(2048), 0u);
}

INSTANTIATE_TEST_SUITE_P(Editions, RealtimeSanitized, ::testing::ValuesIn(kEditions), editionName);

// The LV2 plug-ins' run through lilv, every control port changed before every run.
class Lv2RealtimeSanitized : public ::testing::TestWithParam<const char*> {};

TEST_P(Lv2RealtimeSanitized, RunWithPortChangesStaysRealtimeSafe) {
    lv2test::Instance plugin(GetParam(), 48000.0);
    ASSERT_TRUE(plugin.valid());
    StereoBuffer<float> buffer(2048);
    Random random(9);
    buffer.fillProgramme(random, 1.0);
    {
        RealtimeSection section;
        for (int round = 0; round < 8; ++round) {
            setEveryControlPort(plugin, round);
            plugin.run(buffer.left.data(), buffer.right.data(), buffer.left.data(), buffer.right.data(),
                       static_cast<std::uint32_t>(1 + 250 * round));
        }
    }
    EXPECT_EQ(buffer.nonFinite(2048), 0u);
}

INSTANTIATE_TEST_SUITE_P(Lv2, Lv2RealtimeSanitized,
                         ::testing::Values("urn:mossgate-lab:kt27-g", "urn:mossgate-lab:kt27"));

}  // namespace
}  // namespace stress
