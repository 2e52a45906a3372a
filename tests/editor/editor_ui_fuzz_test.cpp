// A seeded fuzz of the editor as users and hosts drive it: random presses, drags, releases, wheel
// turns, keys with modifiers and typed text, editor close and open and host parameter changes at
// random points, also from inside the host's callbacks (audioMasterAutomate, BeginEdit, EndEdit,
// Idle), and now and then the effect deleted, while one thread processes audio and another automates
// every parameter. It passes when the sanitizers report nothing (the suite runs under ASan and TSan),
// every edit that began ended exactly once, every parameter stays within 0..1, and at the end, with
// every parameter back at its default, the panel equals the golden image.
//
// FERROX_UI_FUZZ_STEPS and FERROX_UI_FUZZ_SEED (default: the seeds 1, 2 and 3) set a longer run or one
// seed; a failure names its seed. The default steps per seed are fewer under the sanitizers, where each
// redraw of the panel costs many times more.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/vst/vstkeycode.h"
#include "tests/editor/acting_host.h"
#include "tests/editor/busy_host.h"
#include "tests/editor/editor_test_support.h"

using namespace VSTGUI;

namespace {

const std::string kGoldenPath = std::string(FERROX_EDITOR_GOLDEN_DIR) + "/panel_default.png";

#if defined(__SANITIZE_THREAD__)
constexpr long kDefaultSteps = 150;
#elif defined(__SANITIZE_ADDRESS__)
constexpr long kDefaultSteps = 1500;
#else
constexpr long kDefaultSteps = 3000;
#endif

long environmentNumber(const char* name, long otherwise) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtol(text, nullptr, 10) : otherwise;
}

class UiFuzz {
  public:
    explicit UiFuzz(std::uint32_t seed) : random(seed) {
        host.onCallback = [this](VstInt32, VstInt32) {
            if (!chance(6)) return;
            ++actionsInCallbacks;
            hostAction(true);
        };
    }
    ~UiFuzz() { stopThreads(); }

    void run(long steps) {
        for (long step = 0; step < steps; ++step) {
            if (host.effect() == nullptr) start();
            ticks += pick(0, 40);
            editortest::FixedTicks::set(ticks);
            userOrHostStep();
            if (host.effect() != nullptr) checkParameters();
        }
    }

    // Every parameter back at its default, a fresh window: the panel at rest.
    std::vector<std::uint32_t> panelAfterReset() {
        if (host.effect() == nullptr) start();
        stopThreads();
        FerroxTapedeck defaults(&editortest::ActingHost::callback);
        for (VstInt32 index = 0; index < 17; ++index)
            host.effect()->setParameter(index, defaults.getParameter(index));
        host.closeEditor();
        host.editor()->open(nullptr);
        host.frame()->redraw();
        return editortest::pixels(host.frame());
    }

    editortest::ActingHost host;
    long actionsInCallbacks = 0;
    long effectsDeleted = 0;

  private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    bool chance(int percent) { return pick(0, 99) < percent; }

    void start() {
        host.createEffect();
        host.editor()->open(nullptr);
        threads = std::make_unique<editortest::BusyHost>(*host.effect());
        buttons = 0;
    }
    void stopThreads() {
        if (threads) threads->stopAndJoin();
        threads.reset();
    }

    // What a host does of its own accord, from its loop or from inside a callback.
    void hostAction(bool insideCallback) {
        const int what = pick(0, 99);
        if (what < 30) {
            host.closeEditor();
        } else if (what < 55) {
            host.closeEditor();
            host.editor()->open(nullptr);
        } else if (what < 65) {
            host.editor()->open(nullptr);  // a second open without close
        } else if (what < 95) {
            // Out of range too: the store limits what it keeps.
            host.effect()->setParameter(static_cast<VstInt32>(pick(-1, 17)),
                                        static_cast<float>(pick(-50, 150)) / 100.f);
        } else if (what < 97 || !insideCallback) {
            host.effect()->dispatcher(effEditIdle, 0, 0, nullptr, 0.0f);
        } else {
            stopThreads();  // a host stops processing before it closes an effect
            host.deleteEffect();
            ++effectsDeleted;
        }
    }

    CPoint somewhere(CFrame* frame) {
        // Mostly over a view (where things happen), now and then anywhere, edges and outside included.
        if (chance(80) && frame->getNbViews() > 0) {
            const CRect& r = frame->getView(pick(0, frame->getNbViews() - 1))->getViewSize();
            return CPoint(pick(static_cast<int>(r.left), static_cast<int>(r.right) - 1),
                          pick(static_cast<int>(r.top), static_cast<int>(r.bottom) - 1));
        }
        return CPoint(pick(-20, 540), pick(-20, 460));
    }
    long modifiers() {
        long held = 0;
        if (chance(15)) held |= kShift;
        if (chance(10)) held |= kControl;
        if (chance(10)) held |= kAlt;
        return held;
    }
    CKeyCode anyKey() {
        CKeyCode key;
        if (chance(50)) {
            key.virt = static_cast<VirtualKey>(pick(1, static_cast<int>(VirtualKey::kPageDown)));
        } else {
            static const char kTyped[] = "0123456789.-+ eEaxz";
            key.character = kTyped[pick(0, static_cast<int>(sizeof kTyped) - 2)];
        }
        key.modifiers = modifiers();
        return key;
    }

    void userOrHostStep() {
        const int what = pick(0, 99);
        if (what < 3) {
            hostAction(false);
            return;
        }
        if (what < 5) {
            if (host.frame() != nullptr)
                host.closeEditor();
            else
                host.editor()->open(nullptr);
            return;
        }
        if (what < 6 && chance(20)) {
            stopThreads();
            host.deleteEffect();
            ++effectsDeleted;
            return;
        }
        if (what < 15) {
            host.effect()->dispatcher(effEditIdle, 0, 0, nullptr, 0.0f);
            return;
        }
        CFrame* frame = host.frame();
        if (frame == nullptr) return;
        CPoint at = somewhere(frame);
        if (what < 35) {
            buttons = (chance(85) ? kLButton : chance(50) ? kRButton : kMButton) | modifiers();
            frame->onMouseDown(at, buttons);
        } else if (what < 60) {
            frame->onMouseMoved(at, buttons);
        } else if (what < 70) {
            buttons = chance(80) ? 0 : modifiers();
            frame->onMouseUp(at, buttons);
        } else if (what < 78) {
            frame->onWheel(at, chance(50) ? 1.f : -1.f, modifiers());
        } else if (what < 90) {
            const CKeyCode key = anyKey();
            if (chance(50)) {
                frame->onKeyDown(key);
            } else {
                // The host's own key request: a character or a VST virtual key.
                VstKeyCode vst{key.character, static_cast<unsigned char>(pick(0, 22)),
                               static_cast<unsigned char>(pick(0, 15))};
                if (chance(50)) vst.virt = 0;
                host.effect()->dispatcher(effEditKeyDown, vst.character, vst.virt, nullptr,
                                          static_cast<float>(vst.modifier));
            }
        } else {
            // A typed number, as a user types into a gain field.
            const std::string text = std::to_string(pick(-40, 40)) + (chance(30) ? ".5" : "");
            for (char c : text) {
                if ((frame = host.frame()) == nullptr) return;
                frame->onKeyDown(CKeyCode{c, VirtualKey::kNone, 0});
            }
            if ((frame = host.frame()) != nullptr) frame->onKeyDown(CKeyCode{0, VirtualKey::kReturn, 0});
        }
    }

    void checkParameters() {
        for (VstInt32 index = 0; index < 17; ++index) {
            const float value = host.effect()->getParameter(index);
            if (!(value >= 0.f && value <= 1.f))
                host.faults.push_back("parameter " + std::to_string(index) + " at " + std::to_string(value));
        }
    }

    std::mt19937 random;
    std::unique_ptr<editortest::BusyHost> threads;
    long buttons = 0;
    std::uint32_t ticks = 100000;
};

TEST(EditorUiFuzz, SeededUserAndHostActionsLeaveEveryEditClosedAndThePanelAtRest) {
    editortest::FixedTicks fixed;
    editortest::Image golden;
    ASSERT_TRUE(editortest::readPng(kGoldenPath, golden)) << kGoldenPath;
    const long steps = environmentNumber("FERROX_UI_FUZZ_STEPS", kDefaultSteps);
    const long onlySeed = environmentNumber("FERROX_UI_FUZZ_SEED", 0);
    std::vector<std::uint32_t> seeds = {1, 2, 3};
    if (onlySeed > 0) seeds = {static_cast<std::uint32_t>(onlySeed)};
    for (const std::uint32_t seed : seeds) {
        UiFuzz fuzz(seed);
        fuzz.run(steps);
        const std::vector<std::uint32_t> panel = fuzz.panelAfterReset();
        int differ = 0;
        for (std::size_t i = 0; i < golden.rgb.size() && i < panel.size(); ++i)
            differ += golden.rgb[i] != panel[i];
        EXPECT_EQ(differ, 0) << "seed " << seed << ": the panel after a reset differs from " << kGoldenPath;
        fuzz.host.closeEditor();
        std::printf(
            "seed %u: %ld steps, %ld edits, %ld automations, %ld host actions inside callbacks, %ld effects "
            "deleted\n",
            seed, steps, fuzz.host.begins, fuzz.host.automations, fuzz.actionsInCallbacks,
            fuzz.effectsDeleted);
        EXPECT_EQ(fuzz.host.openEdits(), 0) << "seed " << seed;
        EXPECT_EQ(fuzz.host.begins, fuzz.host.ends) << "seed " << seed;
        EXPECT_GT(fuzz.host.begins, 0) << "seed " << seed << ": no edit at all";
        std::string faults;
        for (const std::string& fault : fuzz.host.faults) faults += "\n  " + fault;
        EXPECT_TRUE(fuzz.host.faults.empty()) << "seed " << seed << ":" << faults;
    }
}

}  // namespace
