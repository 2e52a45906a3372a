// Renders through the LV2 plug-ins (lilv) against the VST 2.4 editions (dlopen, as a host loads them)
// under the same settings: to the bit at the defaults, at every switch position, on the gain grid and
// wherever the LV2 port value maps to the value the VST edition gets, for several block sizes and
// rates, with port changes between runs. The hiss generators start from the same pinned clock.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "lv2/control_ports.h"
#include "tests/lv2/frozen_clock.h"
#include "tests/lv2/lilv_host.h"
#include "tests/stress/effect_host.h"

namespace {

using namespace ferrox::lv2;

struct PortSetting {
    const char* symbol;
    float portValue;  // in the port's unit
};
using Settings = std::vector<PortSetting>;

struct EditionUnderTest {
    const EditionPorts& ports;
    const stress::Edition& vst;
};
const EditionUnderTest kEditions[] = {{portsOf(ferrox::kEditionWithEditor), stress::kEditions[0]},
                                      {portsOf(ferrox::kPlainEdition), stress::kEditions[1]}};

const ControlPort* find(const EditionPorts& edition, const char* symbol) {
    for (int i = 0; i < edition.controlCount; ++i) {
        if (std::strcmp(edition.controls[static_cast<std::size_t>(i)].symbol, symbol) == 0)
            return &edition.controls[static_cast<std::size_t>(i)];
    }
    return nullptr;
}

// Each library seeds the hiss of its n-th instance from the clock and n, so an LV2 render and a VST
// render compare only when their instances have the same number in their own library. The LV2
// binary counts both editions' instances, each VST library its own edition's. lilv unloads the LV2
// binary with its last instance, which would start its count again, so the test keeps it loaded.
class InstanceCounts {
  public:
    InstanceCounts() : lv2Binary(dlopen(FERROX_LV2_BUNDLE "/ferrox-kt27.so", RTLD_NOW | RTLD_LOCAL)) {}

    // Makes and drops instances on the side that is behind, so that the next instance of each
    // library gets the same number.
    void align(const EditionUnderTest& edition) {
        int& vst = vstCount[&edition.vst == &stress::kEditions[0] ? 0 : 1];
        for (; vst < lv2Count; ++vst) stress::Effect spare(edition.vst);
        for (; lv2Count < vst; ++lv2Count) lv2test::Instance spare(edition.ports.uri, 48000.0);
        ASSERT_NE(lv2Binary, nullptr);
        ++vst;
        ++lv2Count;
    }

  private:
    void* lv2Binary;
    int lv2Count = 0;
    int vstCount[2] = {0, 0};
};
InstanceCounts instanceCounts;

// A render of `frames` frames in blocks of `block`; `changes[k]` applies before block k.
struct Render {
    double rate = 48000.0;
    std::uint32_t block = 512;
    std::uint32_t frames = 12000;
    std::vector<std::pair<std::uint32_t, Settings>> changes;
};

struct Output {
    std::vector<float> left, right;
};

stress::StereoBuffer<float> programme(std::uint32_t frames) {
    stress::StereoBuffer<float> input(frames);
    stress::Random random(27);
    input.fillProgramme(random, 0.5);
    return input;
}

// The programme rendered block by block: before block k the settings scheduled for it, of the ports
// the edition has, go to set(port, setting); then process(in, out, frames) renders the block.
template <typename Set, typename Process>
Output renderBlocks(const EditionPorts& ports, const Render& render, Set set, Process process) {
    Output out{std::vector<float>(render.frames), std::vector<float>(render.frames)};
    auto input = programme(render.frames);
    std::size_t next = 0;
    for (std::uint32_t start = 0, k = 0; start < render.frames; start += render.block, ++k) {
        for (; next < render.changes.size() && render.changes[next].first == k; ++next) {
            for (const PortSetting& s : render.changes[next].second) {
                if (const ControlPort* port = find(ports, s.symbol)) set(*port, s);
            }
        }
        float* in[2] = {input.left.data() + start, input.right.data() + start};
        float* o[2] = {out.left.data() + start, out.right.data() + start};
        process(in, o, std::min(render.block, render.frames - start));
    }
    return out;
}

Output renderVst(const EditionUnderTest& edition, const Render& render) {
    std::unique_ptr<stress::Effect> effect;
    {
        const lv2test::FrozenClock clock;
        effect = std::make_unique<stress::Effect>(edition.vst);
    }
    EXPECT_TRUE(effect->valid());
    effect->reconfigure(static_cast<float>(render.rate), static_cast<VstInt32>(render.block));
    return renderBlocks(
        edition.ports, render,
        [&](const ControlPort& port, const PortSetting& s) {
            // The normalised value the editor's control for this port value makes.
            effect->set(port.parameter, toNormalised(port, s.portValue, 0.0f));
        },
        [&](float** in, float** out, std::uint32_t n) {
            effect->process(in, out, static_cast<VstInt32>(n));
        });
}

Output renderLv2(const EditionUnderTest& edition, const Render& render) {
    std::unique_ptr<lv2test::Instance> plugin;
    {
        const lv2test::FrozenClock clock;
        plugin = std::make_unique<lv2test::Instance>(edition.ports.uri, render.rate);
    }
    EXPECT_TRUE(plugin->valid());
    return renderBlocks(
        edition.ports, render,
        [&](const ControlPort&, const PortSetting& s) { plugin->value(s.symbol) = s.portValue; },
        [&](float** in, float** out, std::uint32_t n) { plugin->run(in[0], in[1], out[0], out[1], n); });
}

void expectSameBits(const EditionUnderTest& edition, const Render& render) {
    instanceCounts.align(edition);
    const Output lv2 = renderLv2(edition, render);
    const Output vst = renderVst(edition, render);
    ASSERT_EQ(lv2.left.size(), vst.left.size());
    std::size_t differ = 0, first = lv2.left.size();
    for (std::size_t i = 0; i < lv2.left.size(); ++i) {
        const bool same = std::memcmp(&lv2.left[i], &vst.left[i], sizeof(float)) == 0 &&
                          std::memcmp(&lv2.right[i], &vst.right[i], sizeof(float)) == 0;
        if (!same && differ++ == 0) first = i;
    }
    EXPECT_EQ(differ, 0u) << "first at frame " << first << ": LV2 " << lv2.left[first] << " "
                          << lv2.right[first] << ", VST " << vst.left[first] << " " << vst.right[first];
}

struct Case {
    const char* name;
    Settings settings;
};

const Settings kEqGains = {
    {"eq_rec_lo", 6.0f}, {"eq_rec_hi", 3.0f}, {"eq_rep_lo", -4.0f}, {"eq_rep_hi", -7.0f}};
Settings with(Settings base, const Settings& more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

const Case kCases[] = {
    {"defaults", {}},
    {"nab", with(kEqGains, {{"eq_curve", 0.0f}})},
    {"iec", with(kEqGains, {{"eq_curve", 1.0f}})},
    {"aes", with(kEqGains, {{"eq_curve", 2.0f}})},
    {"iec_anarchy", with(kEqGains, {{"eq_curve", 1.0f}, {"anarchy", 1.0f}})},
    {"aes_anarchy", with(kEqGains, {{"eq_curve", 2.0f}, {"anarchy", 1.0f}})},
    {"attenuation_0", {{"hb_attn", 0.0f}, {"hb_strength", 1.0f}}},
    {"attenuation_1", {{"hb_attn", 1.0f}, {"hb_freq", 105.0f}}},
    {"head_bump_off", {{"hb_on", 0.0f}}},
    {"hiss_off", {{"hiss_on", 0.0f}}},
    {"meter_on_input_hold_ref", {{"vu_path", 0.0f}, {"vu_hold", 1.0f}, {"vu_ref", -12.0f}}},
    {"gains_low", {{"input_gain", -24.0f}, {"output_gain", 24.0f}}},
    {"gains_high", {{"input_gain", 24.0f}, {"output_gain", -24.0f}}},
    {"gains_grid", {{"input_gain", 7.0f}, {"output_gain", -13.0f}, {"hiss_level", -36.0f}}},
    {"off_grid",
     {{"input_gain", 3.3f},
      {"hb_freq", 71.7f},
      {"hb_strength", 0.271f},
      {"hiss_level", -50.5f},
      {"eq_rec_hi", 1.9f}}},
};

class Renders : public ::testing::TestWithParam<EditionUnderTest> {};

TEST_P(Renders, EqualTheVstEditionForEachSetting) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Render render;
        render.changes = {{0, c.settings}};
        expectSameBits(GetParam(), render);
    }
}

TEST_P(Renders, EqualTheVstEditionForBlockSizesAndRates) {
    const Settings settings =
        with(kEqGains, {{"eq_curve", 0.0f}, {"input_gain", 9.0f}, {"hb_strength", 0.5f}});
    for (const double rate : {44100.0, 48000.0, 96000.0}) {
        for (const std::uint32_t block : {1u, 37u, 512u, 4096u}) {
            SCOPED_TRACE(std::to_string(rate) + " Hz, blocks of " + std::to_string(block));
            Render render;
            render.rate = rate;
            render.block = block;
            render.frames = block == 1 ? 3000 : 12000;
            render.changes = {{0, settings}};
            expectSameBits(GetParam(), render);
        }
    }
}

// Ports changed between runs reach the processor at the next run as a parameter set between two
// VST blocks does: curves, gains, the head bump switched off (its memories cleared) and on again.
TEST_P(Renders, EqualTheVstEditionWithPortChangesBetweenRuns) {
    for (const std::uint32_t block : {64u, 500u}) {
        SCOPED_TRACE("blocks of " + std::to_string(block));
        Render render;
        render.block = block;
        render.frames = 24000;
        render.changes = {
            {0, kEqGains},
            {3, {{"eq_curve", 0.0f}, {"input_gain", 12.0f}}},
            {5, {{"hb_on", 0.0f}}},
            {6, {{"hb_freq", 90.0f}}},
            {8, {{"hb_on", 1.0f}, {"hiss_on", 0.0f}}},
            {10, {{"eq_curve", 2.0f}, {"anarchy", 1.0f}, {"output_gain", -6.0f}}},
            {11, {{"hb_attn", 0.0f}, {"hb_strength", 1.0f}, {"eq_rep_hi", 14.0f}}},
            {12, {{"input_gain", 7.25f}, {"hiss_on", 1.0f}, {"hiss_level", -40.0f}}},
        };
        expectSameBits(GetParam(), render);
    }
}

// A port value between a switch's positions sounds as the position LV2 reads in it, to the bit: a toggle
// on for any value above zero, an enumeration at its nearest scale point ("HB Attn" included, which is
// continuous for a VST host); and the position read is not the other one.
TEST_P(Renders, ValuesBetweenSwitchPositionsSoundAsThePositionRead) {
    const struct {
        const char* symbol;
        float between, same, other;
        Settings context;
    } cases[] = {
        {"anarchy", 0.3f, 1.0f, 0.0f, with(kEqGains, {{"eq_curve", 1.0f}})},
        {"hb_on", 0.01f, 1.0f, 0.0f, {{"hb_strength", 1.0f}}},
        {"eq_curve", 0.5f, 1.0f, 0.0f, kEqGains},
        {"hb_attn", 0.4f, 0.0f, 1.0f, {{"hb_strength", 1.0f}}},
        {"hb_attn", 1.5f, 2.0f, 1.0f, {{"hb_strength", 1.0f}}},
    };
    auto render = [&](const Settings& context, const char* symbol, float value) {
        Render r;
        r.changes = {{0, with(with(context, {{"hiss_on", 0.0f}}), {{symbol, value}})}};
        return renderLv2(GetParam(), r);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.symbol) + " " + std::to_string(c.between));
        const Output between = render(c.context, c.symbol, c.between);
        const Output same = render(c.context, c.symbol, c.same);
        const Output other = render(c.context, c.symbol, c.other);
        EXPECT_TRUE(between.left == same.left && between.right == same.right);
        EXPECT_FALSE(between.left == other.left && between.right == other.right);
    }
}

// activate forgets the audio before it: after a loud run and a deactivate and activate, silence in
// gives exact silence out (hiss off), as from a fresh instance, while without them the filters ring.
TEST_P(Renders, ActivateClearsTheFilterMemories) {
    lv2test::Instance plugin(GetParam().ports.uri, 48000.0);
    ASSERT_TRUE(plugin.valid());
    plugin.value("hiss_on") = 0.0f;
    plugin.value("hb_strength") = 1.0f;
    auto loud = programme(4096);
    std::vector<float> silence(4096, 0.0f), left(4096), right(4096);
    auto silentRunAfterLoud = [&](bool reactivate) {
        plugin.run(loud.left.data(), loud.right.data(), left.data(), right.data(), 4096);
        if (reactivate) plugin.reactivate();
        plugin.run(silence.data(), silence.data(), left.data(), right.data(), 4096);
        std::size_t nonZero = 0;
        for (std::size_t i = 0; i < left.size(); ++i) nonZero += (left[i] != 0.0f) + (right[i] != 0.0f);
        return nonZero;
    };
    EXPECT_GT(silentRunAfterLoud(false), 0u);
    EXPECT_EQ(silentRunAfterLoud(true), 0u);
}

INSTANTIATE_TEST_SUITE_P(Editions, Renders, ::testing::ValuesIn(kEditions),
                         [](const ::testing::TestParamInfo<EditionUnderTest>& param) {
                             return std::string(param.param.vst.id);
                         });

}  // namespace
