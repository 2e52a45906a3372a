// The scale of a window's monitor on Windows. The DPI functions come from user32 at run time (Windows
// 10 1607 and later); without them, or in a thread that is not DPI-aware, the scale is 1: Windows
// stretches such a process's windows itself (and wine reports its own DPI to it all the same).
#include <windows.h>

#include "platform/os/screen_scale.h"

namespace ferrox::os {

namespace {

template <typename Function>
Function user32Function(const char* name) {
    HMODULE user32 = GetModuleHandleA("user32.dll");
    if (user32 == nullptr) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

bool dpiAware() {
    using ThreadContext = HANDLE(WINAPI*)();
    using AwarenessOf = int(WINAPI*)(HANDLE);
    auto context = user32Function<ThreadContext>("GetThreadDpiAwarenessContext");
    auto awareness = user32Function<AwarenessOf>("GetAwarenessFromDpiAwarenessContext");
    if (context != nullptr && awareness != nullptr) return awareness(context()) > 0;  // 0: unaware
    using ProcessAware = BOOL(WINAPI*)();
    auto processAware = user32Function<ProcessAware>("IsProcessDPIAware");
    return processAware != nullptr && processAware() != 0;
}

}  // namespace

double screenScale(void* parentWindow) {
    if (!dpiAware()) return 1.0;
    using DpiForWindow = UINT(WINAPI*)(HWND);
    using DpiForSystem = UINT(WINAPI*)();
    UINT dpi = 0;
    if (parentWindow != nullptr) {
        if (auto forWindow = user32Function<DpiForWindow>("GetDpiForWindow"))
            dpi = forWindow(static_cast<HWND>(parentWindow));
    } else if (auto forSystem = user32Function<DpiForSystem>("GetDpiForSystem")) {
        dpi = forSystem();
    }
    return dpi > 0 ? static_cast<double>(dpi) / 96.0 : 1.0;
}

}  // namespace ferrox::os
