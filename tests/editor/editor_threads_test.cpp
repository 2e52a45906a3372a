// The editor on the user-interface thread while one thread processes audio (the meter feed) and
// another automates every parameter and changes the sample rate and the speaker arrangement. Built
// for the sanitizer suites: they pass when the sanitizers report nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

#include "platform/os/resource_lookup.h"
#include "tests/editor/busy_host.h"
#include "tests/editor/editor_test_support.h"

using namespace VSTGUI;

namespace {

// Tiny images with the skin's ids, so that a thousand openings decode in seconds even under TSan.
class StandInSkin {
  public:
    StandInSkin() {
        for (int id = 101; id <= 111; ++id)
            images.emplace_back(id,
                                editortest::solidPng(8, 8, static_cast<std::uint32_t>(id - 100) * 0x151515u));
        for (const auto& image : images)
            table.push_back({image.first, "PNG", image.second.data(), image.second.size()});
        registered = ferrox::os::registerEmbeddedResources(table.data(), table.size());
    }
    ~StandInSkin() {
        if (registered) ferrox::os::unregisterEmbeddedResources(table.data());
    }
    bool registered = false;

  private:
    std::vector<std::pair<int, std::vector<unsigned char>>> images;
    std::vector<ferrox::os::EmbeddedResource> table;
};

TEST(EditorThreads, OpenAndCloseAThousandTimesWhileAudioRunsAndEveryParameterIsAutomated) {
    StandInSkin skin;
    ASSERT_TRUE(skin.registered);
    editortest::Deck deck;
    ferrox::FerroxTapedeckGUI& gui = *deck.gui;
    const int bitmapsBefore = CBitmap::liveCount();
    {
        editortest::BusyHost host(*deck.effect);
        for (int i = 0; i < 1000; ++i) {
            ASSERT_TRUE(gui.open(nullptr));
            if (i % 10 == 0) {
                gui.idle();
                editortest::click(gui.getFrame(), 400, 200);  // a user change from this thread as well
            }
            gui.close();
        }
        host.stopAndJoin();
        EXPECT_GT(host.blocks(), 0);
        EXPECT_GT(host.rounds(), 0);
    }
    EXPECT_FALSE(gui.controlsAreReady());
    EXPECT_EQ(gui.getFrame(), nullptr);
    EXPECT_EQ(CBitmap::liveCount(), bitmapsBefore);
}

// As a user would: the window stays open (or closed) for 0 to 50 ms each time, so the audio thread meters
// into open windows and the automation reaches live controls between openings.
TEST(EditorThreads, OpenAndCloseAThousandTimesAtRandomIntervals) {
    StandInSkin skin;
    ASSERT_TRUE(skin.registered);
    editortest::Deck deck;
    ferrox::FerroxTapedeckGUI& gui = *deck.gui;
    const int bitmapsBefore = CBitmap::liveCount();
    std::uint32_t seed = 12345u;
    const auto nextInterval = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return std::chrono::milliseconds((seed >> 16) % 51u);
    };
    {
        editortest::BusyHost host(*deck.effect);
        for (int i = 0; i < 1000; ++i) {
            ASSERT_TRUE(gui.open(nullptr));
            gui.idle();
            std::this_thread::sleep_for(nextInterval() / 2);
            gui.idle();
            gui.close();
            std::this_thread::sleep_for(nextInterval() / 2);
        }
        host.stopAndJoin();
        EXPECT_GT(host.blocks(), 1000);
    }
    EXPECT_FALSE(gui.controlsAreReady());
    EXPECT_EQ(CBitmap::liveCount(), bitmapsBefore);
}

// The real skin drawn while the meters are fed and every control's value keeps changing.
TEST(EditorThreads, DrawsWhileTheMetersAreFedAndEveryParameterIsAutomated) {
    editortest::Deck deck;
    ferrox::FerroxTapedeckGUI& gui = *deck.gui;
    ASSERT_TRUE(gui.open(nullptr));
    editortest::BusyHost host(*deck.effect);
    // At least 40 idles, and on until both threads have done some work: on a loaded machine they may not
    // have been scheduled at all during the first 40.
    for (int i = 0; i < 40 || host.blocks() < 20 || host.rounds() < 20; ++i) {
        gui.idle();
        if (i % 8 == 0)
            editortest::click(gui.getFrame(), (i / 8) % 2 == 0 ? 270 : 250, 15);  // "VU Hold" on, off
        if (i >= 40) std::this_thread::yield();
    }
    gui.close();
    host.stopAndJoin();
    EXPECT_GT(host.blocks(), 0);
    EXPECT_GT(host.rounds(), 0);
}

}  // namespace
