// A Win32 host for the edition with editor, run under wine: loads the DLL, opens its editor in a
// top-level window of its own, saves what the window shows, drags the "Input" knob with real window
// messages, and walks the editor through the lifecycle requests a host may send in any order.
// usage: editor_host.exe LIBRARY SHOT.ppm [WINDOW.ppm]  (SHOT: the editor's window; WINDOW: the host's
// whole window, frame included)
// Prints "PASS name" or "FAIL name: why" per check; the exit code is the number of failures.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/vst/aeffect.h"
#include "tests/lib/check_lines.h"
#include "tests/wine_editor/ppm_file.h"

namespace {

constexpr int kWidth = 520;
constexpr int kHeight = 440;
using Shot = std::vector<std::uint32_t>;

using checklines::check;
using checklines::failures;

// What the plug-in told the host, in order (the version query is answered, not recorded).
struct HostCall {
    VstInt32 opcode;
    VstInt32 index;
    float value;
};
std::vector<HostCall> hostCalls;
bool versionAsked = false;

// Set to have the host close the editor from inside its next audioMasterAutomate (during a drag).
bool closeOnNextAutomate = false;

VstIntPtr VSTCALLBACK hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr, void*,
                                   float opt) {
    if (opcode == audioMasterVersion) {
        versionAsked = true;
        return kVstVersion;
    }
    hostCalls.push_back({opcode, index, opt});
    if (opcode == audioMasterAutomate && closeOnNextAutomate && effect != nullptr) {
        closeOnNextAutomate = false;
        effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
    }
    return 0;
}

VstIntPtr dispatch(AEffect* effect, VstInt32 opcode, VstIntPtr value = 0, void* ptr = nullptr) {
    return effect->dispatcher(effect, opcode, 0, value, ptr, 0.0f);
}

// At most a bounded number of messages per call: a window whose painting fails is painted again and
// again, and the host must still get on.
void pumpMessages() {
    MSG message;
    for (int i = 0; i < 1000 && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// The host's part for a while: its message loop and the editor idle about every 10 ms.
void idleFor(AEffect* effect, int milliseconds) {
    const DWORD start = GetTickCount();
    do {
        pumpMessages();
        dispatch(effect, effEditIdle);
        Sleep(10);
    } while (GetTickCount() - start < static_cast<DWORD>(milliseconds));
}

// The direct child windows of the host's window.
std::vector<HWND> childrenOf(HWND host) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(host, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

std::string rectText(const ERect* r) {
    if (r == nullptr) return "no rectangle";
    return "top " + std::to_string(r->top) + ", left " + std::to_string(r->left) + ", bottom " +
           std::to_string(r->bottom) + ", right " + std::to_string(r->right);
}

bool editorRectIsThePanel(AEffect* effect, std::string& why) {
    ERect* rect = nullptr;
    const VstIntPtr answer = dispatch(effect, effEditGetRect, 0, &rect);
    why = "answer " + std::to_string(answer) + ", " + rectText(rect);
    return answer != 0 && rect != nullptr && rect->top == 0 && rect->left == 0 && rect->bottom == kHeight &&
           rect->right == kWidth;
}

// Pixels of a device context's top left w x h, as 0x00RRGGBB (empty when they cannot be read).
Shot readPixels(HDC source, int w, int h) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;  // rows top first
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

// The pixels the editor's window shows, read back from its device context.
Shot screenshot(HWND window) {
    HDC dc = GetDC(window);
    Shot shot = readPixels(dc, kWidth, kHeight);
    ReleaseDC(window, dc);
    return shot;
}

// The host's whole window, frame and caption included, for a picture of the real thing.
bool saveWholeWindow(HWND host, const char* path) {
    RECT r{};
    GetWindowRect(host, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    HDC dc = GetWindowDC(host);
    const Shot shot = readPixels(dc, w, h);
    ReleaseDC(host, dc);
    return !shot.empty() && wineeditor::writePpm(path, shot, w, h);
}

// The window's pixels once they have settled: two readings 50 ms of idle apart that agree.
Shot settledScreenshot(AEffect* effect, HWND window) {
    idleFor(effect, 300);
    Shot last = screenshot(window);
    for (int attempt = 0; attempt < 60; ++attempt) {
        idleFor(effect, 50);
        Shot now = screenshot(window);
        if (!now.empty() && now == last) return now;
        last = std::move(now);
    }
    return {};
}

int differingPixels(const Shot& a, const Shot& b) {
    if (a.size() != b.size() || a.empty()) return -1;
    int differ = 0;
    for (std::size_t i = 0; i < a.size(); ++i) differ += a[i] != b[i];
    return differ;
}

// One child window of the host, of the panel's size: the editor's window.
bool oneEditorWindow(HWND host, HWND& editor, std::string& why) {
    const std::vector<HWND> children = childrenOf(host);
    editor = children.size() == 1 ? children[0] : nullptr;
    RECT client{};
    if (editor != nullptr) GetClientRect(editor, &client);
    why = std::to_string(children.size()) + " child windows";
    if (editor != nullptr)
        why += ", client " + std::to_string(client.right) + " x " + std::to_string(client.bottom) +
               (IsWindowVisible(editor) ? "" : ", hidden");
    return editor != nullptr && client.right == kWidth && client.bottom == kHeight &&
           IsWindowVisible(editor) && GetParent(editor) == host;
}

// The key presses that reached the host's window: its own shortcuts (space for the transport).
std::vector<WPARAM> hostKeys;
LRESULT CALLBACK hostProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN) hostKeys.push_back(wParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

// A key pressed and released on the keyboard, as the system delivers it to the window with the focus
// (the host's loop then translates it into its character).
void tapKey(AEffect* effect, WORD key) {
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = inputs[1].ki.wVk = key;
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, inputs, sizeof(INPUT));
    idleFor(effect, 50);
}

long spacesAtHost() {
    return static_cast<long>(std::count(hostKeys.begin(), hostKeys.end(), WPARAM{VK_SPACE}));
}

HWND createHostWindow() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = hostProcedure;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "FerroxEditorHost";
    RegisterClassA(&wc);
    // A caption without system menu or buttons: the check needs none, and the picture shows no font
    // fallback for their symbols in a bare wine prefix.
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN;
    RECT frame{0, 0, kWidth, kHeight};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    HWND host = CreateWindowExA(0, wc.lpszClassName, "Ferrox KT27-G", style, 0, 0, frame.right - frame.left,
                                frame.bottom - frame.top, nullptr, nullptr, wc.hInstance, nullptr);
    if (host != nullptr) {
        ShowWindow(host, SW_SHOWNORMAL);
        UpdateWindow(host);
    }
    return host;
}

// Left-button drag on the editor's window from (x, y) straight up by `up` pixels, in 10-pixel moves.
void dragUp(HWND editor, int x, int y, int up) {
    SendMessageA(editor, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    for (int moved = 10; moved <= up; moved += 10)
        SendMessageA(editor, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y - moved));
    SendMessageA(editor, WM_LBUTTONUP, 0, MAKELPARAM(x, y - up));
}

// The host calls of one drag of parameter `index`: begin, automation of that parameter, end, nothing
// else but the host's idle. Reports the last automated value.
bool dragTraffic(VstInt32 index, float& lastValue, std::string& why) {
    std::string seen;
    int begins = 0, ends = 0, automations = 0, others = 0;
    bool inOrder = true;
    for (const HostCall& call : hostCalls) {
        switch (call.opcode) {
            case audioMasterBeginEdit:
                inOrder = inOrder && begins == 0 && automations == 0 && call.index == index;
                ++begins;
                break;
            case audioMasterAutomate:
                inOrder = inOrder && begins == 1 && ends == 0 && call.index == index;
                lastValue = call.value;
                ++automations;
                break;
            case audioMasterEndEdit:
                inOrder = inOrder && begins == 1 && ends == 0 && call.index == index;
                ++ends;
                break;
            case audioMasterIdle:
                continue;
            default:
                ++others;
                break;
        }
        seen += " " + std::to_string(call.opcode) + "(" + std::to_string(call.index) + ")";
    }
    why = "host calls (opcode(index)):" + (seen.empty() ? std::string(" none") : seen);
    return inOrder && begins == 1 && automations >= 1 && ends == 1 && others == 0;
}

// Pixels that differ between two shots inside `inside` (left, top, right, bottom, right and bottom
// exclusive) and outside all of them.
struct Changes {
    std::vector<int> inside;
    int elsewhere = 0;
};
Changes changesBetween(const Shot& a, const Shot& b, const std::vector<RECT>& areas) {
    Changes changes;
    changes.inside.assign(areas.size(), 0);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x);
            if (a[i] == b[i]) continue;
            bool counted = false;
            for (std::size_t k = 0; k < areas.size(); ++k)
                if (x >= areas[k].left && x < areas[k].right && y >= areas[k].top && y < areas[k].bottom) {
                    ++changes.inside[k];
                    counted = true;
                }
            if (!counted) ++changes.elsewhere;
        }
    return changes;
}

}  // namespace

int main(int argc, char** argv) {
    // A crash must end the process at once, not wait at wine's crash dialog until the runner's timeout.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s LIBRARY SHOT.ppm [WINDOW.ppm]\n", argv[0]);
        return 100;
    }
    std::string why;

    HMODULE module = LoadLibraryA(argv[1]);
    using Entry = AEffect*(VSTCALLBACK*)(audioMasterCallback);
    Entry entry = nullptr;
    if (module != nullptr) {
        FARPROC symbol = GetProcAddress(module, "VSTPluginMain");
        static_assert(sizeof symbol == sizeof entry, "pointer sizes differ");
        std::memcpy(&entry, &symbol, sizeof entry);
    }
    AEffect* effect = entry != nullptr ? entry(&hostCallback) : nullptr;
    check("load", effect != nullptr && effect->magic == kEffectMagic && versionAsked,
          module == nullptr   ? "LoadLibrary failed with error " + std::to_string(GetLastError())
          : entry == nullptr  ? std::string("no VSTPluginMain")
          : effect == nullptr ? std::string("no effect")
                              : std::string("bad magic or version not asked"));
    if (effect == nullptr) return failures;
    check("has-editor", (effect->flags & effFlagsHasEditor) != 0, "flags " + std::to_string(effect->flags));
    dispatch(effect, effOpen);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    dispatch(effect, effSetBlockSize, 512);
    dispatch(effect, effMainsChanged, 1);

    check("rect-before-open", editorRectIsThePanel(effect, why), why);

    HWND host = createHostWindow();
    RECT client{};
    if (host != nullptr) GetClientRect(host, &client);
    check("host-window", host != nullptr && client.right == kWidth && client.bottom == kHeight,
          host == nullptr ? std::string("CreateWindowEx failed")
                          : "client " + std::to_string(client.right) + " x " + std::to_string(client.bottom));
    if (host == nullptr) return failures;
    pumpMessages();

    // Requests a host may send before it has opened the editor.
    dispatch(effect, effEditIdle);
    dispatch(effect, effEditClose);
    dispatch(effect, effEditIdle);
    const bool rectKept = editorRectIsThePanel(effect, why);
    check("requests-before-open", rectKept && childrenOf(host).empty(),
          rectKept ? std::to_string(childrenOf(host).size()) + " child windows appeared" : why);

    const VstIntPtr opened = dispatch(effect, effEditOpen, 0, host);
    HWND editor = nullptr;
    const bool oneWindow = oneEditorWindow(host, editor, why);
    check("open", opened != 0 && oneWindow, "effEditOpen answered " + std::to_string(opened) + ", " + why);
    if (editor == nullptr) return failures;

    const Shot atRest = settledScreenshot(effect, editor);
    check("screenshot", !atRest.empty() && wineeditor::writePpm(argv[2], atRest, kWidth, kHeight),
          atRest.empty() ? "the window's pixels did not settle or could not be read"
                         : std::string("cannot write ") + argv[2]);
    if (argc == 4)
        check("window-screenshot", saveWholeWindow(host, argv[3]), std::string("cannot save ") + argv[3]);

    // A drag straight up over the "Input" knob, 10 pixels per 1 dB step: 50 pixels raise it by 5 of
    // its 48 steps.
    const float before = effect->getParameter(effect, 0);
    hostCalls.clear();
    dragUp(editor, 70, 107, 50);
    idleFor(effect, 100);
    const float after = effect->getParameter(effect, 0);
    float automated = -1.0f;
    const bool traffic = dragTraffic(0, automated, why);
    check("drag-host-calls", traffic && automated == after,
          why + "; last automated " + std::to_string(automated) + ", parameter " + std::to_string(after));
    const float expected = (24.0f + 5.0f) / 48.0f;
    check("drag-changes-input", before == 0.5f && std::fabs(after - expected) < 1e-6f,
          "Input went from " + std::to_string(before) + " to " + std::to_string(after) + ", expected " +
              std::to_string(expected));

    const Shot dragged = settledScreenshot(effect, editor);
    const std::vector<RECT> inputAreas = {{30, 67, 110, 147}, {110, 149, 140, 161}};
    Changes changes;
    if (!dragged.empty() && !atRest.empty()) changes = changesBetween(atRest, dragged, inputAreas);
    check("drag-redraws-input-only",
          !dragged.empty() && !atRest.empty() && changes.inside[0] > 0 && changes.inside[1] > 0 &&
              changes.elsewhere == 0,
          dragged.empty() || atRest.empty()
              ? std::string("no screenshot")
              : std::to_string(changes.inside[0]) + " pixels changed on the knob, " +
                    std::to_string(changes.inside[1]) + " on its gain field, " +
                    std::to_string(changes.elsewhere) + " elsewhere");

    // A second open without close replaces the window: still one editor window, showing the values now.
    const VstIntPtr reopened = dispatch(effect, effEditOpen, 0, host);
    const bool stillOne = oneEditorWindow(host, editor, why);
    const Shot second = editor != nullptr ? settledScreenshot(effect, editor) : Shot{};
    check("second-open-without-close", reopened != 0 && stillOne && differingPixels(second, dragged) == 0,
          "effEditOpen answered " + std::to_string(reopened) + ", " + why + ", " +
              std::to_string(differingPixels(second, dragged)) + " pixels differ from before");

    dispatch(effect, effEditClose);
    const std::size_t leftAfterClose = childrenOf(host).size();
    dispatch(effect, effEditIdle);
    dispatch(effect, effEditClose);
    pumpMessages();
    dispatch(effect, effEditIdle);
    const bool rectAfterClose = editorRectIsThePanel(effect, why);
    check("close-and-requests-after-close", leftAfterClose == 0 && childrenOf(host).empty() && rectAfterClose,
          std::to_string(leftAfterClose) + " child windows after close; rect " + why);

    std::string cycleFault;
    for (int cycle = 1; cycle <= 50 && cycleFault.empty(); ++cycle) {
        const VstIntPtr answer = dispatch(effect, effEditOpen, 0, host);
        const bool shown = oneEditorWindow(host, editor, why);
        idleFor(effect, 20);
        dispatch(effect, effEditClose);
        pumpMessages();
        const std::size_t left = childrenOf(host).size();
        if (answer == 0 || !shown || left != 0)
            cycleFault = "cycle " + std::to_string(cycle) + ": open answered " + std::to_string(answer) +
                         ", " + why + ", " + std::to_string(left) + " child windows after close";
    }
    dispatch(effect, effEditOpen, 0, host);
    const bool openAgain = oneEditorWindow(host, editor, why);
    const Shot afterCycles = editor != nullptr ? settledScreenshot(effect, editor) : Shot{};
    check("open-close-50-times",
          cycleFault.empty() && openAgain && differingPixels(afterCycles, dragged) == 0,
          !cycleFault.empty() ? cycleFault
                              : why + ", then " + std::to_string(differingPixels(afterCycles, dragged)) +
                                    " pixels differ from the panel before");

    // As a user meets it: the focus starts on the host's window; one click on the Input gain field, 6,
    // Return give 6 dB; one click on the Input knob, then Up, step it; space reaches the host before any
    // click and after one.
    SetForegroundWindow(host);
    SetFocus(host);
    idleFor(effect, 50);
    hostKeys.clear();
    tapKey(effect, VK_SPACE);
    check("keys-reach-the-host-before-a-click", spacesAtHost() == 1,
          std::to_string(spacesAtHost()) + " spaces reached the host window");
    SendMessageA(editor, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(125, 155));
    SendMessageA(editor, WM_LBUTTONUP, 0, MAKELPARAM(125, 155));
    const bool fieldHasKeys = GetFocus() == editor;
    tapKey(effect, '6');
    tapKey(effect, VK_RETURN);
    const float typed = effect->getParameter(effect, 0);
    check("one-click-on-the-gain-field-then-6-gives-6-dB", fieldHasKeys && typed == 0.625f,
          std::string(fieldHasKeys ? "" : "the editor did not take the focus; ") + "Input " +
              std::to_string(typed));
    SendMessageA(editor, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(70, 107));
    SendMessageA(editor, WM_LBUTTONUP, 0, MAKELPARAM(70, 107));
    tapKey(effect, VK_UP);
    const float stepped = effect->getParameter(effect, 0);
    check("one-click-on-a-knob-then-up-steps-it", stepped == 0.75f, "Input " + std::to_string(stepped));
    tapKey(effect, VK_SPACE);
    check("keys-reach-the-host-after-a-click",
          spacesAtHost() == 2 && effect->getParameter(effect, 0) == stepped,
          std::to_string(spacesAtHost()) + " spaces reached the host window");

    // The host closes the editor from inside the automation callback of a drag: the editor's window is
    // destroyed inside its own window procedure, the drag's edit ends, and the rest of the drag is lost.
    hostCalls.clear();
    closeOnNextAutomate = true;
    dragUp(editor, 70, 107, 50);
    pumpMessages();
    int begins = 0, ends = 0;
    for (const HostCall& call : hostCalls) {
        begins += call.opcode == audioMasterBeginEdit;
        ends += call.opcode == audioMasterEndEdit;
    }
    check("close-from-inside-a-drag-callback",
          !closeOnNextAutomate && begins == 1 && ends == 1 && childrenOf(host).empty(),
          std::to_string(begins) + " begin-edits, " + std::to_string(ends) + " end-edits, " +
              std::to_string(childrenOf(host).size()) + " child windows left");
    dispatch(effect, effEditOpen, 0, host);
    oneEditorWindow(host, editor, why);

    // The host closes the effect while the editor is open: the editor's window must go with it, since
    // a window left behind would run code of a library that is about to be unloaded.
    dispatch(effect, effMainsChanged, 0);
    dispatch(effect, effClose);
    effect = nullptr;
    const std::size_t leftAfterEffect = childrenOf(host).size();
    check("effect-closed-with-editor-open", leftAfterEffect == 0,
          std::to_string(leftAfterEffect) + " child windows left in the host's window");
    // The host goes on after unloading the library and repaints everything it has: a window left
    // behind would crash it here, which the runner reports from the exit code.
    pumpMessages();
    FreeLibrary(module);
    RedrawWindow(host, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    for (int i = 0; i < 20; ++i) {
        pumpMessages();
        Sleep(10);
    }
    DestroyWindow(host);
    return failures;
}
