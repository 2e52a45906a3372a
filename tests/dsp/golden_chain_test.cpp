// Whole-chain golden test: two seconds of a fixed stereo signal at 48 kHz through a processor with a
// non-default setting and one change of setting halfway, in blocks of 512 frames, 64-bit path.
// The output must equal, bit for bit, both the committed golden file and the plain reference chain
// of reference_chain.h (which is how the golden file was verified when it was made).
//
// The golden file holds little-endian 64-bit floats, left and right interleaved. It changes only on
// purpose (for example when the error function changes); regenerate it with
//   FERROX_UPDATE_GOLDEN=1 <build>/tests/dsp/ferrox_dsp_tests --gtest_filter='GoldenChain.*'
// which rewrites the file, still requires the reference chain to agree, and says so in its output.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "dsp/tape_processor.h"
#include "tests/dsp/fixed_settings.h"
#include "tests/dsp/reference_chain.h"

#ifndef FERROX_DSP_GOLDEN_DIR
#error "FERROX_DSP_GOLDEN_DIR must name tests/dsp/golden"
#endif

namespace ferrox {
namespace {

constexpr int sampleRate = 48000;
constexpr int totalFrames = 2 * sampleRate;
constexpr int blockFrames = 512;
constexpr int changeAtBlock = 94;  // frame 48128
constexpr std::uint32_t hissSeed = 0x01234567u;

const std::string goldenPath = std::string(FERROX_DSP_GOLDEN_DIR) + "/tape_chain_48k.f64";

// Left: a logarithmic sweep 20 Hz to 20 kHz with a loud burst; right: a low and a high tone under a
// slow envelope, with 0.2 s of digital silence.
void fixedSignal(std::vector<double>& left, std::vector<double>& right) {
    left.resize(totalFrames);
    right.resize(totalFrames);
    const double pi = 3.141592653589793;
    const double duration = static_cast<double>(totalFrames) / sampleRate;
    const double k = std::log(1000.0);
    for (int i = 0; i < totalFrames; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const double phase = 2.0 * pi * 20.0 * duration / k * (std::exp(k * t / duration) - 1.0);
        const double burst = (t > 0.6 && t < 0.7) ? 2.5 : 0.4;
        left[i] = burst * std::sin(phase);
        const double envelope = 0.5 * (1.0 - std::cos(2.0 * pi * 1.3 * t));
        right[i] =
            (t > 1.2 && t < 1.4)
                ? 0.0
                : envelope * (0.6 * std::sin(2.0 * pi * 60.0 * t) + 0.2 * std::sin(2.0 * pi * 5000.0 * t));
    }
}

reference::Settings firstSetting() {
    reference::Settings s;
    s.input = 0.65f;
    s.output = 0.45f;
    s.hissDb = 0.7f;
    s.hissOn = 1.0f;
    s.curve = 0.1f;
    s.recLo = 0.7f;
    s.recHi = 0.35f;
    s.repLo = 0.4f;
    s.repHi = 0.62f;
    s.anarchy = 0.0f;
    s.hbFreq = 0.3f;
    s.hbStrength = 0.6f;
    s.hbAttenuation = 0.2f;
    s.hbOn = 1.0f;
    return s;
}

reference::Settings secondSetting() {
    reference::Settings s = firstSetting();
    s.curve = 0.9f;
    s.anarchy = 1.0f;
    s.hbFreq = 0.8f;
    s.input = 0.8f;
    return s;
}

void design(TapeProcessor& p, const reference::Settings& s) {
    p.updateHeadBump(
        test::headBump({s.hbFreq, s.hbStrength, s.hbAttenuation, s.hbOn}, static_cast<float>(sampleRate)));
    p.updateEqualiser(test::equaliser({s.curve, s.recLo, s.recHi, s.repLo, s.repHi, s.anarchy},
                                      static_cast<float>(sampleRate)));
}

BlockSettings blockSettings(const reference::Settings& s) {
    BlockSettings b;
    b.input = s.input;
    b.output = s.output;
    b.hissDb = s.hissDb;
    b.hissOn = s.hissOn;
    return b;
}

std::vector<double> runProcessor(const std::vector<double>& left, const std::vector<double>& right) {
    TapeProcessor p(hissSeed);
    std::vector<double> l = left, r = right;
    reference::Settings s = firstSetting();
    design(p, s);
    for (int block = 0; block * blockFrames < totalFrames; ++block) {
        if (block == changeAtBlock) {
            s = secondSetting();
            design(p, s);
        }
        const int start = block * blockFrames;
        const int frames = std::min(blockFrames, totalFrames - start);
        double* ptrs[2] = {l.data() + start, r.data() + start};
        p.processDoubleReplacing(ptrs, ptrs, frames, blockSettings(s), nullptr);
    }
    std::vector<double> interleaved(2 * totalFrames);
    for (int i = 0; i < totalFrames; ++i) {
        interleaved[2 * i] = l[i];
        interleaved[2 * i + 1] = r[i];
    }
    return interleaved;
}

std::vector<double> runReference(const std::vector<double>& left, const std::vector<double>& right) {
    reference::Chain chain(hissSeed);
    reference::Settings s = firstSetting();
    chain.designHeadBump(s, sampleRate);
    chain.designEqualiser(s, sampleRate);
    std::vector<double> interleaved(2 * totalFrames);
    for (int i = 0; i < totalFrames; ++i) {
        if (i == changeAtBlock * blockFrames) {
            s = secondSetting();
            chain.designHeadBump(s, sampleRate);
            chain.designEqualiser(s, sampleRate);
        }
        chain.frame(s, left[i], right[i], interleaved[2 * i], interleaved[2 * i + 1]);
    }
    return interleaved;
}

// Number of samples whose bits differ; `first` receives the first such index.
std::size_t countDifferences(const std::vector<double>& a, const std::vector<double>& b, std::size_t& first) {
    std::size_t n = 0;
    first = a.size();
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::memcmp(&a[i], &b[i], sizeof(double)) != 0) {
            if (n++ == 0) first = i;
        }
    }
    return n;
}

TEST(GoldenChain, MatchesTheReferenceChainAndTheGoldenFile) {
    std::vector<double> left, right;
    fixedSignal(left, right);
    const std::vector<double> output = runProcessor(left, right);

    std::size_t first = 0;
    const std::vector<double> reference = runReference(left, right);
    EXPECT_EQ(countDifferences(output, reference, first), 0u)
        << "first difference at sample " << first << ": " << output[first] << " vs " << reference[first];
    std::size_t nonFinite = 0;
    double peak = 0.0;
    for (double v : output) {
        nonFinite += !std::isfinite(v);
        peak = std::max(peak, std::fabs(v));
    }
    EXPECT_EQ(nonFinite, 0u);
    EXPECT_GT(peak, 0.1);  // the setting really passes signal

    const char* regenerate = std::getenv("FERROX_UPDATE_GOLDEN");
    if (regenerate != nullptr && std::string(regenerate) == "1") {
        std::ofstream out(goldenPath, std::ios::binary | std::ios::trunc);
        ASSERT_TRUE(out) << "cannot write " << goldenPath;
        out.write(reinterpret_cast<const char*>(output.data()),
                  static_cast<std::streamsize>(output.size() * sizeof(double)));
        ASSERT_TRUE(out.good());
        std::cout << "[ REGENERATED ] " << goldenPath << " (" << output.size() << " samples)\n";
        return;
    }

    std::ifstream in(goldenPath, std::ios::binary);
    ASSERT_TRUE(in) << goldenPath << " is missing; see the top of " << __FILE__ << " to regenerate it";
    std::vector<double> golden(output.size());
    in.read(reinterpret_cast<char*>(golden.data()),
            static_cast<std::streamsize>(golden.size() * sizeof(double)));
    ASSERT_EQ(in.gcount(), static_cast<std::streamsize>(golden.size() * sizeof(double)))
        << "golden file too short";
    EXPECT_EQ(in.peek(), std::ifstream::traits_type::eof()) << "golden file too long";
    EXPECT_EQ(countDifferences(output, golden, first), 0u)
        << "first difference at sample " << first << ": " << output[first] << " vs golden " << golden[first];
}

}  // namespace
}  // namespace ferrox
