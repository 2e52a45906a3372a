// The scale of a window's monitor on Windows. The DPI functions come from user32 at run time (Windows
// 10 1607 and later); without them, or in a process that is not DPI-aware, the scale is 1.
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

}  // namespace

double screenScale(void* parentWindow) {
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
