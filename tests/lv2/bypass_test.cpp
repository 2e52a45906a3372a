// The lv2:enabled port as a host uses it to bypass the plug-in, for a table of switch-off and
// switch-on moments and block sizes: the output makes no sample-to-sample step beyond what the input
// and the effect themselves make (a linear crossfade adds at most |effect - input| / length a frame),
// reaches the input exactly within 10 to 20 ms of a switch-off, and the effect exactly within 10 to
// 20 ms of a switch-on, bit for bit as an instance that was never bypassed: the effect kept running.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/lv2/lilv_host.h"

namespace {

constexpr std::uint32_t kFrames = 16000;

struct Switching {
    std::uint32_t off, on;  // the frames from which the port asks for off, then for on again
};

struct Stereo {
    std::vector<float> left = std::vector<float>(kFrames), right = std::vector<float>(kFrames);
};

Stereo programme() {
    Stereo in;
    for (std::uint32_t i = 0; i < kFrames; ++i) {
        const double t = static_cast<double>(i) / 48000.0;
        in.left[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 220.0 * t));
        in.right[i] = static_cast<float>(0.4 * std::sin(2.0 * M_PI * 330.0 * t + 1.0));
    }
    return in;
}

// Renders in blocks of `block`; each block starts with the port value asked for at its first frame
// (a host sets ports between runs). `switched` receives the first frame of the blocks that changed it.
Stereo render(const std::string& uri, const Stereo& in, std::uint32_t block, const Switching* when,
              std::vector<std::uint32_t>* switched = nullptr) {
    lv2test::Instance plugin(uri, 48000.0);
    EXPECT_TRUE(plugin.valid());
    plugin.value("hiss_on") = 0.0f;  // the same effect in every instance
    Stereo out;
    float last = 1.0f;
    for (std::uint32_t start = 0; start < kFrames; start += block) {
        const float enabled = when != nullptr && start >= when->off && start < when->on ? 0.0f : 1.0f;
        plugin.value("enabled") = enabled;
        if (enabled != last && switched != nullptr) switched->push_back(start);
        last = enabled;
        const std::uint32_t n = std::min(block, kFrames - start);
        plugin.run(in.left.data() + start, in.right.data() + start, out.left.data() + start,
                   out.right.data() + start, n);
    }
    return out;
}

class Bypass : public ::testing::TestWithParam<const char*> {};

TEST_P(Bypass, FadesWithoutAStepAndTheEffectRunsOn) {
    const Stereo in = programme();
    const Switching moments[] = {{3000, 9000}, {0, 5000}, {4000, 4300}, {7777, kFrames}, {2000, 2001}};
    const double lengthLimits[] = {0.010 * 48000.0, 0.020 * 48000.0};
    for (const std::uint32_t block : {1u, 64u, 500u, 4096u}) {
        const Stereo effect = render(GetParam(), in, block, nullptr);
        for (const Switching& when : moments) {
            SCOPED_TRACE("blocks of " + std::to_string(block) + ", off at " + std::to_string(when.off) +
                         ", on at " + std::to_string(when.on));
            std::vector<std::uint32_t> switched;
            const Stereo out = render(GetParam(), in, block, &when, &switched);

            // No step: per frame, at most the larger step of input and effect plus the fade's share.
            std::size_t steps = 0;
            for (std::uint32_t i = 1; i < kFrames; ++i) {
                for (int c = 0; c < 2; ++c) {
                    const auto& o = c == 0 ? out.left : out.right;
                    const auto& d = c == 0 ? in.left : in.right;
                    const auto& w = c == 0 ? effect.left : effect.right;
                    const double own = std::max(std::fabs(d[i] - d[i - 1]), std::fabs(w[i] - w[i - 1]));
                    const double fade = std::fabs(w[i - 1] - d[i - 1]) / lengthLimits[0];
                    steps += std::fabs(o[i] - o[i - 1]) > own + fade + 1e-6;
                }
            }
            EXPECT_EQ(steps, 0u);

            // Where each switch has settled: the input, or the effect, exactly, from then on.
            auto settled = [&](std::uint32_t from, std::uint32_t to, bool toEffect) {
                const Stereo& target = toEffect ? effect : in;
                std::uint32_t since = to;
                for (std::uint32_t i = to; i-- > from;) {
                    if (out.left[i] != target.left[i] || out.right[i] != target.right[i]) break;
                    since = i;
                }
                return since;
            };
            for (std::size_t k = 0; k < switched.size(); ++k) {
                const bool toEffect = k % 2 == 1;
                const std::uint32_t from = switched[k];
                const std::uint32_t to = k + 1 < switched.size() ? switched[k + 1] : kFrames;
                const std::uint32_t since = settled(from, to, toEffect);
                if (to - from < lengthLimits[1]) continue;  // switched again before the fade could end
                const double length = since - from;
                // A fade turned back before its end returns in the frames it had gone.
                const bool fromRest = k == 0 || from - switched[k - 1] >= lengthLimits[1];
                if (from == 0) {
                    EXPECT_EQ(length, 0.0) << "an instance started off starts at the input";
                } else {
                    if (fromRest) {
                        EXPECT_GE(length, lengthLimits[0]) << (toEffect ? "on" : "off") << " at " << from;
                    }
                    EXPECT_LE(length, lengthLimits[1]) << (toEffect ? "on" : "off") << " at " << from;
                }
            }
            // The output before the first switch is the effect's.
            const std::uint32_t first = switched.empty() ? kFrames : switched[0];
            EXPECT_TRUE(std::equal(out.left.begin(), out.left.begin() + first, effect.left.begin()));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, Bypass,
                         ::testing::Values("urn:mossgate-lab:kt27-g", "urn:mossgate-lab:kt27"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             return param.index == 0 ? std::string("KT27G") : std::string("KT27");
                         });

}  // namespace
