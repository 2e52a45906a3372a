// The coefficient hand-off under concurrent producers and a processing consumer (run under TSan).

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "dsp/latest_value_handoff.h"
#include "dsp/tape_processor.h"
#include "tests/dsp/fixed_settings.h"

namespace ferrox {
namespace {

// Every word carries the ticket, so a torn copy shows as unequal words.
struct Stamped {
    std::array<std::uint64_t, 12> words;
};

TEST(LatestValueHandOff, NewestTicketWinsWhateverThePublishingOrder) {
    LatestValueHandOff<Stamped> handOff;
    Stamped out{};
    EXPECT_FALSE(handOff.takeNewest(out));
    const UpdateTicket older = handOff.takeTicket();
    const UpdateTicket newer = handOff.takeTicket();
    Stamped value{};
    value.words.fill(newer);
    handOff.publish(newer, value);
    value.words.fill(older);
    handOff.publish(older, value);  // finished last, but computed from older inputs
    ASSERT_TRUE(handOff.takeNewest(out));
    EXPECT_EQ(out.words[0], newer);
    EXPECT_FALSE(handOff.takeNewest(out));  // nothing newer since

    for (int i = 0; i < 40; ++i) {  // more publications than slots, one at a time
        const UpdateTicket t = handOff.takeTicket();
        value.words.fill(t);
        handOff.publish(t, value);
        ASSERT_TRUE(handOff.takeNewest(out));
        EXPECT_EQ(out.words[11], t);
    }
}

// Runs one action, once, in the window between a producer's write of its slot and its publication.
struct ActionInTheWindow {
    static std::function<void()> action;
    static void afterSlotWritten() {
        if (!action) return;
        const std::function<void()> now = std::move(action);
        action = nullptr;
        now();
    }
};
std::function<void()> ActionInTheWindow::action;

// A producer holding an older ticket claims and fills the newer producer's slot inside the newer
// one's window, then publishes. The newer producer, publishing after it, finds its slot taken and
// must publish again elsewhere: else the newest ticket would name a slot holding the older value, and
// the consumer would get nothing until the next publication.
TEST(LatestValueHandOff, APublisherWhoseSlotWasTakenInItsWindowPublishesAgain) {
    LatestValueHandOff<Stamped, 2, ActionInTheWindow> handOff;
    const UpdateTicket older = handOff.takeTicket();
    const UpdateTicket newer = handOff.takeTicket();
    Stamped olderValue{}, newerValue{};
    olderValue.words.fill(older);
    newerValue.words.fill(newer);
    ActionInTheWindow::action = [&] { handOff.publish(older, olderValue); };
    handOff.publish(newer, newerValue);
    EXPECT_FALSE(ActionInTheWindow::action) << "the older producer ran in the window";
    Stamped out{};
    ASSERT_TRUE(handOff.takeNewest(out));
    EXPECT_EQ(out.words[0], newer);
    EXPECT_EQ(out.words[11], newer);
    EXPECT_FALSE(handOff.takeNewest(out));
}

TEST(LatestValueHandOff, ConcurrentProducersNeverTearAndTheLastWins) {
    LatestValueHandOff<Stamped, 4> handOff;  // few slots, so producers collide on them
    constexpr int producers = 3, publications = 20000;
    std::atomic<bool> stop{false};
    int torn = 0, backwards = 0, taken = 0;
    UpdateTicket last = 0;
    std::thread consumer([&] {
        Stamped out{};
        // On a loaded machine the producers may finish before this thread first runs: it then still
        // takes the newest value once.
        while (!stop.load() || taken == 0) {
            if (!handOff.takeNewest(out)) continue;
            ++taken;
            for (std::uint64_t w : out.words) torn += w != out.words[0];
            backwards += out.words[0] <= last;
            last = out.words[0];
        }
    });
    std::vector<std::thread> threads;
    for (int i = 0; i < producers; ++i) {
        threads.emplace_back([&] {
            Stamped value{};
            for (int n = 0; n < publications; ++n) {
                const UpdateTicket t = handOff.takeTicket();
                value.words.fill(t);
                handOff.publish(t, value);
            }
        });
    }
    for (std::thread& t : threads) t.join();
    stop.store(true);
    consumer.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(backwards, 0);
    EXPECT_GT(taken, 0);
    // The highest ticket is always published; the consumer ends on it, now or at its next call.
    Stamped out{};
    const UpdateTicket newest = handOff.takeNewest(out) ? out.words[0] : last;
    EXPECT_EQ(newest, static_cast<UpdateTicket>(producers * publications));
}

// One thread automates every filter parameter and the sample rate while another processes. Every
// block must see coefficient sets that some update produced as a whole (never a mix), identical in
// both channels; after the automation stops, the next block runs with the newest set.
TEST(TapeProcessorThreads, AutomationWhileProcessing) {
    const std::vector<float> rates = {44100.0f, 48000.0f, 96000.0f};
    const std::vector<EqualiserSettings> eqs = {{0.1f, 0.9f, 0.2f, 0.3f, 0.8f, 0.0f},
                                                {0.5f, 0.1f, 0.9f, 0.7f, 0.2f, 1.0f},
                                                {0.9f, 0.6f, 0.4f, 0.1f, 1.0f, 0.0f}};
    const std::vector<HeadBumpSettings> bumps = {{0.0f, 1.0f, 0.0f, 1.0f},
                                                 {1.0f, 0.0f, 1.0f, 1.0f},
                                                 {0.5f, 0.3f, 0.6f, 0.0f},
                                                 {0.2f, 0.7f, 0.4f, 1.0f}};

    // Every complete set that may legitimately appear (plus the pass-through of construction).
    std::vector<EqualiserCoefficients> validEq = {EqualiserCoefficients{}};
    std::vector<HeadBumpCoefficients> validBump = {HeadBumpCoefficients{}};
    for (float rate : rates) {
        for (const auto& e : eqs) validEq.push_back(computeEqualiser(e, rate));
        for (const auto& b : bumps) validBump.push_back(computeHeadBump(b, rate));
    }
    auto eqIndex = [&](const ChannelSections& s, int ch) {
        for (std::size_t i = 0; i < validEq.size(); ++i) {
            const EqualiserCoefficients& v = validEq[i];
            if (s.recordLow[ch].halfGain == v.recordLow.halfGain &&
                s.recordLow[ch].apCoeff == v.recordLow.apCoeff &&
                s.recordHigh[ch].halfGain == v.recordHigh.halfGain &&
                s.recordHigh[ch].apCoeff == v.recordHigh.apCoeff &&
                s.reproduceLow[ch].halfGain == v.reproduceLow.halfGain &&
                s.reproduceLow[ch].apCoeff == v.reproduceLow.apCoeff &&
                s.reproduceHigh[ch].halfGain == v.reproduceHigh.halfGain &&
                s.reproduceHigh[ch].apCoeff == v.reproduceHigh.apCoeff)
                return static_cast<int>(i);
        }
        return -1;
    };
    auto bumpIndex = [&](const ChannelSections& s, int ch) {
        for (std::size_t i = 0; i < validBump.size(); ++i) {
            const HeadBumpCoefficients& v = validBump[i];
            const OnePoleHighPass& hp = s.bumpHighPass[ch];
            const PeakingBiquad& pk = s.bumpPeak[ch];
            if (hp.b0 == v.highPass.b0 && hp.b1 == v.highPass.b1 && hp.a1 == v.highPass.a1 &&
                pk.a1 == v.peak.a1 && pk.a2 == v.peak.a2 && pk.b0 == v.peak.b0 && pk.b1 == v.peak.b1 &&
                pk.b2 == v.peak.b2)
                return static_cast<int>(i);
        }
        return -1;
    };

    TapeProcessor p(1);
    std::atomic<bool> stop{false};
    std::atomic<int> automationRounds{0};
    int mixedSets = 0, channelMismatch = 0, nonFinite = 0;
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        std::vector<double> l(256), r(256);
        while (!stop.load()) {
            for (std::size_t i = 0; i < l.size(); ++i) l[i] = r[i] = (i % 32 < 16) ? 0.5 : -0.5;
            double* ptrs[2] = {l.data(), r.data()};
            p.processDoubleReplacing(ptrs, ptrs, 256, BlockSettings{}, nullptr);
            const ChannelSections& s = p.sections();
            const int e0 = eqIndex(s, 0), b0 = bumpIndex(s, 0);
            mixedSets += (e0 < 0) + (b0 < 0);
            channelMismatch += (e0 != eqIndex(s, 1)) + (b0 != bumpIndex(s, 1));
            for (std::size_t i = 0; i < l.size(); ++i)
                nonFinite += !std::isfinite(l[i]) + !std::isfinite(r[i]);
            blocks.fetch_add(1);
        }
    });
    // Runs until both sides have done a fair amount of work, so they really overlap.
    auto automate = [&](unsigned offset) {
        for (unsigned i = 0; i < 3000 || blocks.load() < 300; ++i) {
            const float rate = rates[(i + offset) % rates.size()];
            // A sample-rate change runs the head bump before the equaliser.
            p.updateHeadBump(test::headBump(bumps[(i * 3 + offset) % bumps.size()], rate));
            p.updateEqualiser(test::equaliser(eqs[(i * 7 + offset) % eqs.size()], rate));
            automationRounds.fetch_add(1);
        }
    };
    std::thread automation(automate, 0u);
    std::thread secondSetter(automate, 1u);  // hosts may also set parameters from another thread
    automation.join();
    secondSetter.join();
    stop.store(true);
    audio.join();
    EXPECT_GT(blocks.load(), 0);

    EXPECT_EQ(mixedSets, 0);
    EXPECT_EQ(channelMismatch, 0);
    EXPECT_EQ(nonFinite, 0);
    EXPECT_GE(automationRounds.load(), 6000);
    // One last update, then the next block must run with exactly that.
    p.updateHeadBump(test::headBump(bumps[3], 96000.0f));
    p.updateEqualiser(test::equaliser(eqs[2], 96000.0f));
    double l[1] = {0.0}, r[1] = {0.0};
    double* ptrs[2] = {l, r};
    p.processDoubleReplacing(ptrs, ptrs, 1, BlockSettings{}, nullptr);
    const HeadBumpCoefficients lastBump = computeHeadBump(bumps[3], 96000.0);
    const EqualiserCoefficients lastEq = computeEqualiser(eqs[2], 96000.0);
    EXPECT_EQ(p.sections().bumpPeak[0].b0, lastBump.peak.b0);
    EXPECT_EQ(p.sections().bumpPeak[1].a2, lastBump.peak.a2);
    EXPECT_EQ(p.sections().recordHigh[0].apCoeff, lastEq.recordHigh.apCoeff);
    EXPECT_EQ(p.sections().reproduceLow[1].halfGain, lastEq.reproduceLow.halfGain);
}

}  // namespace
}  // namespace ferrox
