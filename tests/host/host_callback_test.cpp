// The host callback that every loaded plug-in talks to.
#include "host/host_callback.h"

#include <gtest/gtest.h>

#include <thread>

namespace ferrox {
namespace {

// Calls hostCallback directly with a null effect and reads back what it recorded. Events go into
// one record shared by the whole process, and takeHostEvents returns and empties it, so each test
// begins by discarding what earlier calls left. Edit brackets and automation are recorded, while
// the other opcodes tried here answer 0 and leave no trace.
TEST(HostCallback, AnswersTheVersionAndZeroToEverythingElse) {
    takeHostEvents();
    EXPECT_EQ(hostCallback(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f), 2400);
    // The other arguments are non-zero too, so an answer of 0 does not come from empty input.
    char text[] = "sendVstEvents";
    const VstInt32 others[] = {audioMasterCurrentId,
                               audioMasterIdle,
                               audioMasterGetTime,
                               audioMasterGetSampleRate,
                               audioMasterGetBlockSize,
                               audioMasterCanDo,
                               audioMasterGetVendorString,
                               audioMasterSizeWindow,
                               audioMasterUpdateDisplay,
                               9999,
                               -1};
    for (VstInt32 opcode : others) {
        EXPECT_EQ(hostCallback(nullptr, opcode, 3, 4, text, 0.5f), 0) << opcode;
    }
    // Covers the version request as well, since nothing was taken after it.
    EXPECT_TRUE(takeHostEvents().empty());
}

TEST(HostCallback, RecordsAutomationInOrder) {
    takeHostEvents();
    hostCallback(nullptr, audioMasterBeginEdit, 7, 0, nullptr, 0.0f);
    hostCallback(nullptr, audioMasterAutomate, 7, 0, nullptr, 0.25f);
    // An idle call between two automations must not be recorded: five calls give four events.
    hostCallback(nullptr, audioMasterIdle, 0, 0, nullptr, 0.0f);
    hostCallback(nullptr, audioMasterAutomate, 7, 0, nullptr, 0.75f);
    hostCallback(nullptr, audioMasterEndEdit, 7, 0, nullptr, 0.0f);
    const std::vector<HostEvent> events = takeHostEvents();
    ASSERT_EQ(events.size(), 4u);
    const HostEvent expected[] = {{audioMasterBeginEdit, 7, 0.0f},
                                  {audioMasterAutomate, 7, 0.25f},
                                  {audioMasterAutomate, 7, 0.75f},
                                  {audioMasterEndEdit, 7, 0.0f}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(events[i].opcode, expected[i].opcode) << i;
        EXPECT_EQ(events[i].index, expected[i].index) << i;
        // The values are exact in binary, so they can be compared for equality.
        EXPECT_EQ(events[i].value, expected[i].value) << i;
    }
    EXPECT_TRUE(takeHostEvents().empty());
}

TEST(HostCallback, RecordStaysBoundedAndCountsWhatItDrops) {
    takeHostEvents();
    // The count of dropped events is compared as a difference, because earlier tests may have
    // added to it.
    const std::size_t droppedBefore = droppedHostEvents();
    // Nothing is taken during the loop, so the record fills up and the last five calls find no
    // room.
    for (std::size_t i = 0; i < kMaxHostEvents + 5; ++i) {
        hostCallback(nullptr, audioMasterAutomate, static_cast<VstInt32>(i % 17), 0, nullptr, 0.5f);
    }
    EXPECT_EQ(takeHostEvents().size(), kMaxHostEvents);
    EXPECT_EQ(droppedHostEvents() - droppedBefore, 5u);
}

// An editor automates from the user-interface thread while the audio thread may call back too.
TEST(HostCallback, RecordsCallsFromTwoThreadsWithoutLosingAny) {
    takeHostEvents();
    // Both threads together make 10000 events, which must fit within kMaxHostEvents; otherwise the
    // bound would drop some.
    constexpr int kPerThread = 5000;
    auto automate = [](VstInt32 index) {
        for (int i = 0; i < kPerThread; ++i) {
            hostCallback(nullptr, audioMasterAutomate, index, 0, nullptr, static_cast<float>(i));
        }
    };
    std::thread a(automate, 1);
    std::thread b(automate, 2);
    a.join();
    b.join();
    // The next value expected from each thread, indexed by parameter 1 or 2; entry 0 is unused.
    // The assertion in the loop keeps the index within the array.
    float next[3] = {0.0f, 0.0f, 0.0f};
    const std::vector<HostEvent> events = takeHostEvents();
    ASSERT_EQ(events.size(), 2u * kPerThread);
    for (const HostEvent& e : events) {
        ASSERT_TRUE(e.index == 1 || e.index == 2);
        EXPECT_EQ(e.value, next[e.index]);  // each thread's events keep their order
        next[e.index] += 1.0f;
    }
}

}  // namespace
}  // namespace ferrox
