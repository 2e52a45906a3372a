// The plug-in's run redesigns a filter group only when a value that feeds it changed, once however
// many of its ports did, and nothing for gains, hiss and meter ports, a port set to the value it has,
// or a not-a-number.
#include "lv2/tape_plugin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "lv2/control_ports.h"

namespace {

using namespace ferrox::lv2;

class Designs : public ::testing::Test {
  protected:
    Designs()
        : plugin(portsOf(ferrox::kEditionWithEditor), 48000.0, 1),
          controls(static_cast<std::size_t>(ports.controlCount)) {
        for (std::size_t i = 0; i < controls.size(); ++i) {
            controls[i] = ports.controls[i].defaultValue;
            plugin.connect(kFirstControl + static_cast<std::uint32_t>(i), &controls[i]);
        }
        plugin.connect(0, audio.data());
        plugin.connect(1, audio.data());
        plugin.connect(2, audio.data());
        plugin.connect(3, audio.data());
        plugin.activate();
    }
    float& port(const char* symbol) {
        for (std::size_t i = 0; i < controls.size(); ++i) {
            if (std::strcmp(ports.controls[i].symbol, symbol) == 0) return controls[i];
        }
        ADD_FAILURE() << symbol;
        return controls[0];
    }
    // The redesigns of the equaliser and the head bump that one run makes.
    std::pair<std::uint64_t, std::uint64_t> run(std::uint32_t frames = 64) {
        const std::uint64_t eq = plugin.equaliserDesigns(), hb = plugin.headBumpDesigns();
        plugin.run(frames);
        return {plugin.equaliserDesigns() - eq, plugin.headBumpDesigns() - hb};
    }

    const EditionPorts& ports = portsOf(ferrox::kEditionWithEditor);
    TapePlugin plugin;
    std::vector<float> controls;
    std::vector<float> audio = std::vector<float>(4096, 0.25f);
};

using Counts = std::pair<std::uint64_t, std::uint64_t>;

TEST_F(Designs, OnlyWhenAFeedingValueChanged) {
    EXPECT_EQ(run(), Counts(1, 1));  // the first run designs both groups
    EXPECT_EQ(run(), Counts(0, 0));
    port("input_gain") = 6.0f;
    port("hiss_level") = -40.0f;
    port("hiss_on") = 0.0f;
    port("vu_ref") = -12.0f;
    port("vu_path") = 0.0f;
    EXPECT_EQ(run(), Counts(0, 0));
    port("eq_rec_hi") = 3.0f;
    port("anarchy") = 1.0f;
    port("eq_curve") = 0.0f;
    EXPECT_EQ(run(), Counts(1, 0));
    port("hb_freq") = 80.0f;
    port("hb_on") = 0.0f;
    EXPECT_EQ(run(), Counts(0, 1));
    EXPECT_EQ(run(), Counts(0, 0));
    // A port value that maps to the value the parameter has: "EQ Curve" 0.2 is still NAB.
    port("eq_curve") = 0.2f;
    EXPECT_EQ(run(), Counts(0, 0));
    port("eq_rep_lo") = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(run(), Counts(0, 0));
    EXPECT_EQ(run(), Counts(0, 0));
    port("eq_rep_lo") = -3.0f;
    EXPECT_EQ(run(), Counts(1, 0));
}

// Over many blocks of any size with the ports left alone, or moved only between values that read as
// the same setting, the processor is handed no design at all.
TEST_F(Designs, NoneOverManyBlocksWithUnchangedPorts) {
    port("anarchy") = 0.3f;
    port("hb_attn") = 0.4f;
    port("eq_curve") = 0.1f;
    EXPECT_EQ(run(), Counts(1, 1));
    const std::uint32_t sizes[] = {1, 7, 64, 511, 512, 4096};
    Counts total(0, 0);
    for (int block = 0; block < 3000; ++block) {
        if (block % 100 == 50) {
            const bool odd = block % 200 == 50;
            port("anarchy") = odd ? 0.9f : 0.3f;   // on either way
            port("eq_curve") = odd ? 0.2f : 0.1f;  // NAB either way
            port("hb_attn") = odd ? 0.1f : 0.4f;   // 0 dB either way
        }
        const Counts counts = run(sizes[block % 6]);
        total.first += counts.first;
        total.second += counts.second;
    }
    EXPECT_EQ(total, Counts(0, 0));
}

TEST_F(Designs, ActivateDesignsBothGroupsAgain) {
    run();
    plugin.activate();
    EXPECT_EQ(run(), Counts(1, 1));
    EXPECT_EQ(run(), Counts(0, 0));
}

}  // namespace
