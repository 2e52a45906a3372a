// What a host may do to the editor in the middle of a drag, from its own loop or from inside the
// callbacks the drag makes (audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit): close the
// editor, close and open it again, open it a second time, or delete the effect. None of it may crash
// (the suite runs under ASan), and every edit that began ends exactly once.
#include <gtest/gtest.h>

#include <string>

#include "tests/editor/acting_host.h"
#include "tests/editor/editor_test_support.h"

using namespace VSTGUI;

namespace {

enum class Action { close, reopen, openAgain, deleteEffect };

const char* nameOf(Action action) {
    switch (action) {
        case Action::close:
            return "close";
        case Action::reopen:
            return "close and open";
        case Action::openAgain:
            return "second open";
        case Action::deleteEffect:
            return "delete the effect";
    }
    return "?";
}

void act(editortest::ActingHost& host, Action action) {
    switch (action) {
        case Action::close:
            host.closeEditor();
            break;
        case Action::reopen:
            host.closeEditor();
            host.editor()->open(nullptr);
            break;
        case Action::openAgain:
            host.editor()->open(nullptr);
            break;
        case Action::deleteEffect:
            host.deleteEffect();
            break;
    }
}

// A drag of the Input knob up by 50 pixels in five moves, each event sent to the frame open at the time.
void dragInputKnob(editortest::ActingHost& host) {
    if (CFrame* frame = host.frame()) editortest::press(frame, 70, 107);
    for (int up = 10; up <= 50; up += 10)
        if (CFrame* frame = host.frame()) editortest::moveTo(frame, 70, 107 - up);
    if (CFrame* frame = host.frame()) editortest::release(frame, 70, 57);
}

std::string faultsOf(const editortest::ActingHost& host) {
    std::string text;
    for (const std::string& fault : host.faults) text += fault + "; ";
    return text;
}

TEST(EditorHostActions, InsideEachCallbackOfADrag) {
    editortest::FixedTicks ticks;
    for (const VstInt32 trigger : {audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit})
        for (const Action action : {Action::close, Action::reopen, Action::openAgain, Action::deleteEffect}) {
            const std::string name = "opcode " + std::to_string(trigger) + ", " + nameOf(action);
            editortest::ActingHost host;
            host.createEffect();
            ASSERT_TRUE(host.editor()->open(nullptr)) << name;
            bool done = false;
            host.onCallback = [&](VstInt32 opcode, VstInt32) {
                if (opcode != trigger || done) return;
                done = true;
                act(host, action);
            };
            dragInputKnob(host);
            EXPECT_TRUE(done) << name << ": the callback never came";
            EXPECT_TRUE(host.faults.empty()) << name << ": " << faultsOf(host);
            EXPECT_EQ(host.openEdits(), 0) << name;
            EXPECT_EQ(host.begins, host.ends) << name;
            if (host.effect() != nullptr) {
                const float input = host.effect()->getParameter(0);
                EXPECT_TRUE(input >= 0.f && input <= 1.f) << name << ": " << input;
                // The editor still works: another drag is one complete edit of its own.
                if (host.frame() == nullptr) host.editor()->open(nullptr);
                host.onCallback = nullptr;
                const long beginsBefore = host.begins;
                dragInputKnob(host);
                EXPECT_EQ(host.begins, beginsBefore + 1) << name;
                EXPECT_EQ(host.openEdits(), 0) << name;
            }
        }
}

TEST(EditorHostActions, FromTheHostsLoopInTheMiddleOfADrag) {
    editortest::FixedTicks ticks;
    for (const Action action : {Action::close, Action::reopen, Action::openAgain, Action::deleteEffect}) {
        editortest::ActingHost host;
        host.createEffect();
        ASSERT_TRUE(host.editor()->open(nullptr));
        editortest::press(host.frame(), 70, 107);
        editortest::moveTo(host.frame(), 70, 80);
        ASSERT_EQ(host.openEdits(), 1) << nameOf(action);
        act(host, action);
        EXPECT_EQ(host.openEdits(), 0) << nameOf(action) << ": the edit did not end with the window";
        // The rest of the gesture reaches the new window (if any) as moves and a release without a press.
        if (CFrame* frame = host.frame()) editortest::moveTo(frame, 70, 60);
        if (CFrame* frame = host.frame()) editortest::release(frame, 70, 60);
        EXPECT_TRUE(host.faults.empty()) << nameOf(action) << ": " << faultsOf(host);
        EXPECT_EQ(host.begins, host.ends) << nameOf(action);
    }
}

// A second open in the middle of a drag ends the edit, and the host opens the editor again from inside
// that end-edit: one editor stays, and nothing of the one made inside is left once it closes.
TEST(EditorHostActions, AnOpenFromInsideTheEndEditOfASecondOpenLeavesOneEditor) {
    editortest::FixedTicks ticks;
    const int bitmapsBefore = CBitmap::liveCount();
    {
        editortest::ActingHost host;
        host.createEffect();
        ASSERT_TRUE(host.editor()->open(nullptr));
        editortest::press(host.frame(), 70, 107);
        editortest::moveTo(host.frame(), 70, 80);
        ASSERT_EQ(host.openEdits(), 1);
        bool reopened = false;
        host.onCallback = [&](VstInt32 opcode, VstInt32) {
            if (opcode != audioMasterEndEdit || reopened) return;
            reopened = true;
            host.editor()->open(nullptr);
        };
        ASSERT_TRUE(host.editor()->open(nullptr));
        host.onCallback = nullptr;
        EXPECT_TRUE(reopened);
        EXPECT_NE(host.frame(), nullptr);
        EXPECT_EQ(host.openEdits(), 0);
        host.closeEditor();
        host.deleteEffect();
        EXPECT_TRUE(host.faults.empty()) << faultsOf(host);
    }
    EXPECT_EQ(CBitmap::liveCount(), bitmapsBefore);
}

}  // namespace
