// The LV2 bundle's factory presets as LV2 hosts load them (lilv_state_new_from_world, then
// lilv_state_restore with the plug-in's state interface), against the VST 2.4 editions given the same
// preset's .fxp program: the same sound to the bit, from rest and when one preset replaces another
// while audio runs (every ordered pair), so the switch keeps the VST edition's bound too. The hiss is
// switched off after each load in both formats: its generators start from their own clocks.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lv2/control_ports.h"
#include "lv2/lv2_identity.h"
#include "parameters/preset_table.h"
#include "tests/lv2/lilv_host.h"
#include "tests/stress/effect_host.h"

namespace {

using namespace ferrox::lv2;

constexpr double kRate = 48000.0;
constexpr std::uint32_t kBlock = 256;
constexpr std::uint32_t kBlocks = 56;  // 0.3 s

struct EditionUnderTest {
    const EditionPorts& ports;
    const stress::Edition& vst;
};
const EditionUnderTest kEditions[] = {{portsOf(ferrox::kEditionWithEditor), stress::kEditions[0]},
                                      {portsOf(ferrox::kPlainEdition), stress::kEditions[1]}};

// The chunk of the program file the build wrote for the preset.
std::vector<unsigned char> programChunk(const ferrox::Edition& edition, const ferrox::Preset& preset) {
    std::ifstream file(std::string(FERROX_FX_PRESETS) + "/" + edition.key + "/" + preset.name + ".fxp",
                       std::ios::binary);
    std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return bytes.size() > 60 ? std::vector<unsigned char>(bytes.begin() + 60, bytes.end())
                             : std::vector<unsigned char>{};
}

// Noise and a low sine at about -18 dBFS, different in the two channels, continuing from call to call.
class Programme {
  public:
    void fill(std::vector<float>& left, std::vector<float>& right) {
        for (std::size_t i = 0; i < left.size(); ++i, ++frame_) {
            const double t = static_cast<double>(frame_) / kRate;
            left[i] = static_cast<float>(0.08 * std::sin(6.283185307179586 * 70.0 * t) +
                                         0.1 * (random_.unit() - 0.5));
            right[i] = static_cast<float>(0.12 * (random_.unit() - 0.5));
        }
    }

  private:
    stress::Random random_{77};
    std::uint64_t frame_ = 0;
};

// The two formats side by side: each load happens between blocks, as a host loads a preset.
class SideBySide {
  public:
    explicit SideBySide(const EditionUnderTest& e) : edition_(e), lv2_(e.ports.uri, kRate), vst_(e.vst) {
        vst_.reconfigure(static_cast<float>(kRate), static_cast<VstInt32>(kBlock));
    }
    bool valid() const { return lv2_.valid() && vst_.valid(); }

    void load(const ferrox::Preset& preset) {
        ASSERT_TRUE(lv2_.restoreState(presetUri(edition_.ports.uri, preset.name))) << preset.name;
        lv2_.value("hiss_on") = 0.0f;
        std::vector<unsigned char> chunk = programChunk(*edition_.ports.edition, preset);
        ASSERT_EQ(chunk.size(), static_cast<std::size_t>(edition_.vst.paramCount) * 4);
        vst_.restore(chunk.data(), chunk.size());
        vst_.set(edition_.vst.hissOn, 0.0f);
    }

    // Runs blocks of programme through both; answers how many output samples differ.
    std::size_t run(std::uint32_t blocks) {
        std::size_t differing = 0;
        std::vector<float> inL(kBlock), inR(kBlock), lv2L(kBlock), lv2R(kBlock);
        for (std::uint32_t b = 0; b < blocks; ++b) {
            programme_.fill(inL, inR);
            lv2_.run(inL.data(), inR.data(), lv2L.data(), lv2R.data(), kBlock);
            stress::StereoBuffer<float> buffer(kBlock);
            buffer.left = inL;
            buffer.right = inR;
            vst_.process(buffer.channels(), buffer.channels(), static_cast<VstInt32>(kBlock));
            for (std::uint32_t i = 0; i < kBlock; ++i) {
                differing += lv2L[i] != buffer.left[i] ? 1 : 0;
                differing += lv2R[i] != buffer.right[i] ? 1 : 0;
            }
        }
        return differing;
    }

  private:
    const EditionUnderTest& edition_;
    lv2test::Instance lv2_;
    stress::Effect vst_;
    Programme programme_;
};

TEST(Lv2Presets, EachLoadsAsItsProgramDoesInTheVstEdition) {
    for (const EditionUnderTest& e : kEditions) {
        for (const ferrox::Preset& preset : ferrox::kPresetTable) {
            SCOPED_TRACE(std::string(e.ports.uri) + " " + preset.name);
            SideBySide both(e);
            ASSERT_TRUE(both.valid());
            both.load(preset);
            EXPECT_EQ(both.run(kBlocks), 0u);
        }
    }
}

TEST(Lv2Presets, SwitchingWhileAudioRunsMatchesTheVstEditionForEveryPair) {
    for (const EditionUnderTest& e : kEditions) {
        for (const ferrox::Preset& from : ferrox::kPresetTable) {
            for (const ferrox::Preset& to : ferrox::kPresetTable) {
                if (&from == &to) continue;
                SCOPED_TRACE(std::string(e.ports.uri) + " " + from.name + " -> " + to.name);
                SideBySide both(e);
                both.load(from);
                ASSERT_EQ(both.run(kBlocks), 0u);
                both.load(to);
                EXPECT_EQ(both.run(kBlocks), 0u);
            }
        }
    }
}

}  // namespace
