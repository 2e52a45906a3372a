// A DPI-aware Win32 host for the edition with editor, run under wine set to 192 DPI (200 %): the editor
// reports and opens a 1040 x 880 child window, shows the 2x panel in it, and a drag of 100 pixels (50
// panel units) up the "Input" knob raises it by 5 of its 48 steps, as 50 pixels do at 1x. With
// --unaware the host stays a process that is not DPI-aware, and the editor keeps 1x (520 x 440, 50
// pixels for 5 steps).
// usage: dpi_host.exe [--unaware] LIBRARY SHOT.ppm [WINDOW.ppm]  (SHOT: the editor's window; WINDOW:
// the host's whole window, frame included)
// Prints "PASS name" or "FAIL name: why" per check; the exit code is the number of failures.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/vst/aeffect.h"
#include "tests/lib/check_lines.h"
#include "tests/wine_editor/ppm_file.h"

namespace {

int scale = 2;  // 1 with --unaware
int kWidth = 1040;
int kHeight = 880;
using Shot = std::vector<std::uint32_t>;
using checklines::check;
using checklines::failures;

VstIntPtr VSTCALLBACK hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

VstIntPtr dispatch(AEffect* effect, VstInt32 opcode, VstIntPtr value = 0, void* ptr = nullptr) {
    return effect->dispatcher(effect, opcode, 0, value, ptr, 0.0f);
}

void idleFor(AEffect* effect, int milliseconds) {
    const DWORD start = GetTickCount();
    do {
        MSG message;
        for (int i = 0; i < 1000 && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE); ++i) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        dispatch(effect, effEditIdle);
        Sleep(10);
    } while (GetTickCount() - start < static_cast<DWORD>(milliseconds));
}

// Per-monitor aware (v2) where the system offers it, else system aware.
bool becomeDpiAware() {
    HMODULE user32 = GetModuleHandleA("user32.dll");
    using SetContext = BOOL(WINAPI*)(HANDLE);
    auto setContext = reinterpret_cast<SetContext>(
        reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
    if (setContext != nullptr && setContext(reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-4))))
        return true;
    return SetProcessDPIAware() != 0;
}

Shot readPixels(HDC source, int w, int h) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr || bits == nullptr) return {};
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    const BOOL copied = BitBlt(memory, 0, 0, w, h, source, 0, 0, SRCCOPY);
    GdiFlush();
    Shot shot;
    if (copied) {
        const auto* pixels = static_cast<const std::uint32_t*>(bits);
        shot.assign(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        for (std::uint32_t& p : shot) p &= 0xffffffu;
    }
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(bitmap);
    return shot;
}

Shot windowPixels(HWND window, bool whole, int& w, int& h) {
    RECT r{};
    if (whole)
        GetWindowRect(window, &r);
    else
        GetClientRect(window, &r);
    w = r.right - r.left;
    h = r.bottom - r.top;
    HDC dc = whole ? GetWindowDC(window) : GetDC(window);
    Shot shot = readPixels(dc, w, h);
    ReleaseDC(window, dc);
    return shot;
}

// The editor window's pixels once two readings 50 ms of idle apart agree.
Shot settledScreenshot(AEffect* effect, HWND window) {
    idleFor(effect, 300);
    int w = 0, h = 0;
    Shot last = windowPixels(window, false, w, h);
    for (int attempt = 0; attempt < 60; ++attempt) {
        idleFor(effect, 50);
        Shot now = windowPixels(window, false, w, h);
        if (!now.empty() && now == last) return now;
        last = std::move(now);
    }
    return {};
}

// A host thread that is not DPI-aware, as every thread of a process without a DPI manifest is on
// Windows (wine 8 makes such processes per-monitor aware unless told otherwise).
bool becomeDpiUnaware() {
    HMODULE user32 = GetModuleHandleA("user32.dll");
    using SetThreadContext = HANDLE(WINAPI*)(HANDLE);
    auto setContext = reinterpret_cast<SetThreadContext>(
        reinterpret_cast<void*>(GetProcAddress(user32, "SetThreadDpiAwarenessContext")));
    return setContext != nullptr &&
           setContext(reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1))) != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    const bool unaware = argc > 1 && std::strcmp(argv[1], "--unaware") == 0;
    if (unaware) {
        --argc;
        ++argv;
        scale = 1;
        kWidth = 520;
        kHeight = 440;
    }
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s [--unaware] LIBRARY SHOT.ppm [WINDOW.ppm]\n", argv[0]);
        return 100;
    }
    if (unaware) {
        check("dpi-unaware", becomeDpiUnaware(), "SetThreadDpiAwarenessContext failed");
    } else {
        const bool aware = becomeDpiAware();
        const UINT dpi = GetDpiForSystem();
        check("dpi-aware", aware && dpi == 192,
              "aware " + std::to_string(aware) + ", system DPI " + std::to_string(dpi));
    }

    HMODULE module = LoadLibraryA(argv[1]);
    using Entry = AEffect*(VSTCALLBACK*)(audioMasterCallback);
    Entry entry = nullptr;
    if (module != nullptr) {
        FARPROC symbol = GetProcAddress(module, "VSTPluginMain");
        std::memcpy(&entry, &symbol, sizeof entry);
    }
    AEffect* effect = entry != nullptr ? entry(&hostCallback) : nullptr;
    check("load", effect != nullptr, "no effect from " + std::string(argv[1]));
    if (effect == nullptr) return failures;
    dispatch(effect, effOpen);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    dispatch(effect, effMainsChanged, 1);

    ERect* rect = nullptr;
    dispatch(effect, effEditGetRect, 0, &rect);
    const std::string at = unaware ? "unaware-at-1x" : "at-2x";
    check(("rect-" + at).c_str(), rect != nullptr && rect->right == kWidth && rect->bottom == kHeight,
          rect == nullptr ? std::string("no rectangle")
                          : std::to_string(rect->right) + " x " + std::to_string(rect->bottom));

    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "FerroxDpiHost";
    RegisterClassA(&wc);
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN;
    RECT frame{0, 0, kWidth, kHeight};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    HWND host =
        CreateWindowExA(0, wc.lpszClassName, "Ferrox KT27-G at 200 %", style, 0, 0, frame.right - frame.left,
                        frame.bottom - frame.top, nullptr, nullptr, wc.hInstance, nullptr);
    check("host-window", host != nullptr, "CreateWindowEx failed");
    if (host == nullptr) return failures;
    ShowWindow(host, SW_SHOWNORMAL);
    UpdateWindow(host);

    dispatch(effect, effEditOpen, 0, host);
    HWND editor = GetWindow(host, GW_CHILD);
    RECT client{};
    if (editor != nullptr) GetClientRect(editor, &client);
    check(("child-window-" + at).c_str(),
          editor != nullptr && client.right == kWidth && client.bottom == kHeight,
          editor == nullptr
              ? std::string("no child window")
              : "client " + std::to_string(client.right) + " x " + std::to_string(client.bottom));
    if (editor == nullptr) return failures;

    const Shot shot = settledScreenshot(effect, editor);
    check("screenshot", !shot.empty() && wineeditor::writePpm(argv[2], shot, kWidth, kHeight),
          shot.empty() ? "the window's pixels did not settle" : std::string("cannot write ") + argv[2]);
    if (argc == 4) {
        int w = 0, h = 0;
        const Shot whole = windowPixels(host, true, w, h);
        check("window-screenshot", !whole.empty() && wineeditor::writePpm(argv[3], whole, w, h),
              std::string("cannot save ") + argv[3]);
    }

    // The "Input" knob's centre is at (70, 107) panel units; 50 units up give 5 steps.
    const int x = 70 * scale, y = 107 * scale;
    SendMessageA(editor, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    for (int moved = 10; moved <= 50; moved += 10)
        SendMessageA(editor, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y - moved * scale));
    SendMessageA(editor, WM_LBUTTONUP, 0, MAKELPARAM(x, y - 50 * scale));
    idleFor(effect, 100);
    const float input = effect->getParameter(effect, 0);
    check(("drag-" + at).c_str(), input == 0.5f + 5.0f / 48.0f, "input " + std::to_string(input));

    dispatch(effect, effEditClose);
    dispatch(effect, effClose);
    DestroyWindow(host);
    return failures;
}
