// The process's X error handler belongs to the host: editors of two instances opened and closed on two
// threads at once, the library unloaded afterwards, and the host's own X errors still reach the
// handler it installed (none of ours is left pointing into the unloaded library). Built for the
// sanitizer suites, TSan among them: the two editors share the error handler and the knob mode.
#include <gtest/gtest.h>
// After gtest: Xlib defines macros (None, Bool, Status) that collide with it.
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "host/plugin_library.h"
#include "tests/vst/effect_record.h"

namespace {

std::atomic<int> hostErrors{0};
int hostErrorHandler(Display*, XErrorEvent*) {
    ++hostErrors;
    return 0;
}

VstIntPtr VSTCALLBACK hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

// Enough rounds for a race on the handler to show without a sanitizer; TSan sees it in a few.
#if defined(__SANITIZE_THREAD__)
constexpr int kRounds = 4;
#else
constexpr int kRounds = 200;
#endif

void* handleOf(::Window window) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window)); }

TEST(EditorX11Unload, TwoEditorsOnTwoThreadsThenUnloadLeaveTheHostsErrorHandler) {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') GTEST_SKIP() << "DISPLAY is not set";
    Display* display = nullptr;
    // A busy server may refuse a connection for a moment.
    for (int attempt = 0; attempt < 5 && display == nullptr; ++attempt) {
        display = XOpenDisplay(nullptr);
        if (display == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_NE(display, nullptr);
    const XErrorHandler before = XSetErrorHandler(hostErrorHandler);
    ::Window parents[2];
    for (::Window& parent : parents) {
        parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 520, 440, 0, 0, 0);
        XMapWindow(display, parent);
    }
    XSync(display, False);

    {
        ferrox::PluginLibrary library(FERROX_KT27G_PLUGIN);
        ASSERT_TRUE(library.isOpen()) << library.error();
        ferrox::PluginEntry entry = library.entry();
        ASSERT_NE(entry, nullptr);
        {
            vsttest::EffectRecord effects[2] = {vsttest::EffectRecord(entry(hostCallback)),
                                                vsttest::EffectRecord(entry(hostCallback))};
            std::atomic<int> opened{0};
            std::vector<std::thread> threads;
            for (int t = 0; t < 2; ++t)
                threads.emplace_back([&, t] {
                    for (int round = 0; round < kRounds; ++round) {
                        if (effects[t].dispatch(effEditOpen, 0, 0, handleOf(parents[t])) == 1) ++opened;
                        effects[t].dispatch(effSetEditKnobMode, 0, 2);
                        for (int i = 0; i < 3; ++i) effects[t].dispatch(effEditIdle);
                        effects[t].dispatch(effEditClose);
                    }
                });
            for (std::thread& thread : threads) thread.join();
            EXPECT_EQ(opened.load(), 2 * kRounds);
        }
        EXPECT_TRUE(library.close());
    }

    // Still the host's handler, and the host's own error reaches it.
    EXPECT_EQ(XSetErrorHandler(hostErrorHandler), &hostErrorHandler);
    hostErrors = 0;
    XMapWindow(display, parents[1] + 1000000);  // no such window: BadWindow
    XSync(display, False);
    EXPECT_EQ(hostErrors.load(), 1);

    XSetErrorHandler(before);
    for (::Window parent : parents) XDestroyWindow(display, parent);
    XCloseDisplay(display);
}

}  // namespace
