// The Win32 back-end, run under wine: a frame in a child window of a "host" window shows what the
// headless frame renders, and window messages for mouse, wheel and keys reach its controls.
// Prints "PASS name" or "FAIL name: why" per check; the exit code is the number of failures.
#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/lib/check_lines.h"
#include "tests/os/test_panel.h"

using ostest::Panel;

namespace {

using checklines::check;
using checklines::failures;

void pumpMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// Runs the host's part (messages, then the editor idle) until done() or two seconds pass.
bool idleUntil(Panel& panel, const std::function<bool()>& done) {
    for (int i = 0; i < 200; ++i) {
        pumpMessages();
        panel.frame->idle();
        if (done()) return true;
        Sleep(10);
    }
    return false;
}

// Pixels of the window that differ from the frame's surface (-1 when nothing could be read).
int screenDifferences(Panel& panel) {
    HWND child = static_cast<HWND>(panel.frame->getSystemWindow());
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = Panel::kWidth;
    info.bmiHeader.biHeight = -Panel::kHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP shot = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (shot == nullptr) return -1;
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(memory, shot);
    HDC window = GetDC(child);
    BitBlt(memory, 0, 0, Panel::kWidth, Panel::kHeight, window, 0, 0, SRCCOPY);
    ReleaseDC(child, window);
    GdiFlush();
    int differ = 0;
    const auto* got = static_cast<const std::uint32_t*>(bits);
    for (int i = 0; i < Panel::kWidth * Panel::kHeight; ++i)
        if ((got[i] & 0xffffffu) != (panel.frame->getPixels()[i] & 0xffffffu)) ++differ;
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(shot);
    return differ;
}

LPARAM at(int x, int y) { return MAKELPARAM(x, y); }

// Key messages that reached the host's window.
std::vector<UINT> hostKeyMessages;
LRESULT CALLBACK hostProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if ((message == WM_KEYDOWN || message == WM_KEYUP) && wParam == VK_SPACE)
        hostKeyMessages.push_back(message);
    return DefWindowProcA(window, message, wParam, lParam);
}

void keyDown(HWND window, WPARAM key) { SendMessageA(window, WM_KEYDOWN, key, 0); }

// Runs keys() with `modifier` (VK_SHIFT, VK_CONTROL) down in the thread's key state, which the
// back-end reads with GetKeyState.
void holding(int modifier, const std::function<void()>& keys) {
    BYTE state[256];
    GetKeyboardState(state);
    state[modifier] |= 0x80;
    SetKeyboardState(state);
    keys();
    state[modifier] &= static_cast<BYTE>(~0x80);
    SetKeyboardState(state);
}

}  // namespace

int main() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = hostProcedure;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "FerroxCheckHost";
    RegisterClassA(&wc);
    HWND host = CreateWindowExA(0, wc.lpszClassName, "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 320, 240,
                                nullptr, nullptr, wc.hInstance, nullptr);
    check("host window", host != nullptr, "CreateWindowEx failed");
    if (host == nullptr) return failures;

    Panel panel(host);
    HWND child = static_cast<HWND>(panel.frame->getSystemWindow());
    check("child window", child != nullptr && GetParent(child) == host, "no child window of the host");
    if (child == nullptr) return failures;

    Panel headless(nullptr);
    headless.frame->updateDirtyViews();
    const bool shown = idleUntil(panel, [&] { return screenDifferences(panel) == 0; });
    bool same = true;
    for (int i = 0; i < Panel::kWidth * Panel::kHeight; ++i)
        same = same && panel.frame->getPixels()[i] == headless.frame->getPixels()[i];
    check("window shows the headless render", shown && same,
          std::to_string(screenDifferences(panel)) + " pixels differ on screen, surfaces " +
              (same ? "equal" : "differ"));

    SendMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, at(130, 20));
    SendMessageA(child, WM_LBUTTONUP, 0, at(130, 20));
    check("click sets the switch", idleUntil(panel, [&] { return panel.toggle->getValue() == 1.f; }),
          "value " + std::to_string(panel.toggle->getValue()));
    check("capture released after the click", GetCapture() != child, "the window still has the mouse");

    SendMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, at(40, 40));
    const bool captured = GetCapture() == child;
    SendMessageA(child, WM_MOUSEMOVE, MK_LBUTTON, at(90, 40));
    SendMessageA(child, WM_LBUTTONUP, 0, at(90, 40));
    check("mouse captured during a drag", captured, "no capture while the button was held");
    check("drag turns the knob", idleUntil(panel, [&] { return panel.knob->getValue() == 0.5f; }),
          "value " + std::to_string(panel.knob->getValue()));

    POINT screen{40, 40};
    ClientToScreen(child, &screen);
    SendMessageA(child, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(screen.x, screen.y));
    check("wheel steps the knob", idleUntil(panel, [&] { return panel.knob->getValue() == 0.625f; }),
          "value " + std::to_string(panel.knob->getValue()));

    // Capture lost in the middle of a drag: the drag ends there, so the next click is a click of its own.
    SendMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, at(40, 40));
    SendMessageA(child, WM_MOUSEMOVE, MK_LBUTTON, at(45, 40));
    ReleaseCapture();
    SendMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, at(110, 20));  // the switch's left half: off
    SendMessageA(child, WM_LBUTTONUP, 0, at(110, 20));
    check("a click after a lost capture is its own click",
          idleUntil(panel, [&] { return panel.toggle->getValue() == 0.f; }),
          "switch stayed at " + std::to_string(panel.toggle->getValue()));

    // The text field opens with its text selected: typing replaces it, and Enter ends the edit.
    SendMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, at(130, 67));
    SendMessageA(child, WM_LBUTTONUP, 0, at(130, 67));
    const bool editing = panel.text->isEditing();
    SendMessageA(child, WM_CHAR, '6', 0);
    SendMessageA(child, WM_KEYDOWN, VK_RETURN, 0);
    check("text field edits in place, typing replaces the text",
          editing && !panel.text->isEditing() && panel.text->getTextString() == "6",
          "text '" + panel.text->getTextString() + "'");

    // The keys of a native edit box, as the window procedure receives them.
    struct Edit {
        const char* name;
        std::function<void()> keys;
        const char* stored;
    };
    const Edit edits[] = {
        {"Shift+Left extends the selection",
         [&] {
             keyDown(child, VK_END);
             holding(VK_SHIFT, [&] { keyDown(child, VK_LEFT); });
             SendMessageA(child, WM_CHAR, 'x', 0);
         },
         "abx"},
        {"Shift+Home selects to the start",
         [&] {
             keyDown(child, VK_END);
             holding(VK_SHIFT, [&] { keyDown(child, VK_HOME); });
             SendMessageA(child, WM_CHAR, 'y', 0);
         },
         "y"},
        {"Home, Delete, End, Backspace",
         [&] {
             keyDown(child, VK_HOME);
             keyDown(child, VK_DELETE);
             keyDown(child, VK_END);
             keyDown(child, VK_BACK);
             SendMessageA(child, WM_CHAR, '\b', 0);  // what TranslateMessage adds: no second deletion
         },
         "b"},
        {"Ctrl+A selects all",
         [&] {
             keyDown(child, VK_END);
             holding(VK_CONTROL, [&] {
                 keyDown(child, 'A');
                 SendMessageA(child, WM_CHAR, 1, 0);  // the control code TranslateMessage makes of it
             });
             SendMessageA(child, WM_CHAR, 'z', 0);
         },
         "z"},
        {"a double click selects all",
         [&] {
             keyDown(child, VK_END);
             Sleep(600);  // apart from the opening click
             SendMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, at(130, 67));
             SendMessageA(child, WM_LBUTTONUP, 0, at(130, 67));
             SendMessageA(child, WM_LBUTTONDBLCLK, MK_LBUTTON, at(130, 67));
             SendMessageA(child, WM_LBUTTONUP, 0, at(130, 67));
             SendMessageA(child, WM_CHAR, 'w', 0);
         },
         "w"},
    };
    for (const Edit& e : edits) {
        panel.text->setText("abc");
        SendMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, at(130, 67));
        SendMessageA(child, WM_LBUTTONUP, 0, at(130, 67));
        const bool opened = panel.text->isEditing();
        e.keys();
        SendMessageA(child, WM_KEYDOWN, VK_RETURN, 0);
        check((std::string("text field: ") + e.name).c_str(),
              opened && panel.text->getTextString() == e.stored,
              std::string(opened ? "" : "did not open, ") + "text '" + panel.text->getTextString() + "'");
    }

    // Keys no view uses go on to the host's window, press and release alike; the knob's Up is its own.
    SendMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, at(40, 40));
    SendMessageA(child, WM_LBUTTONUP, 0, at(40, 40));
    const bool knobHasKeys = GetFocus() == child;
    const float beforeKeys = panel.knob->getValue();
    SendMessageA(child, WM_KEYDOWN, VK_SPACE, 0);
    SendMessageA(child, WM_KEYUP, VK_SPACE, 0);
    SendMessageA(child, WM_KEYDOWN, VK_UP, 0);
    SendMessageA(child, WM_KEYUP, VK_UP, 0);
    check("unused keys reach the host window",
          knobHasKeys && hostKeyMessages == std::vector<UINT>{WM_KEYDOWN, WM_KEYUP} &&
              panel.knob->getValue() == beforeKeys + 0.125f,
          std::string(knobHasKeys ? "" : "the child did not take the focus; ") +
              std::to_string(hostKeyMessages.size()) + " space messages at the host, knob " +
              std::to_string(panel.knob->getValue()));

    // Another top-level window taking the focus (a dialog of the host) is a real loss: the knob lets go,
    // so an arrow that still reaches our window is not its own, and the keyboard is the host's again.
    HWND dialog = CreateWindowExA(0, "STATIC", "dialog", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 340, 0, 120, 80,
                                  nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    SetFocus(dialog);
    const bool lost = idleUntil(panel, [&] { return panel.frame->getFocusView() == nullptr; });
    SetFocus(host);
    const float beforeLoss = panel.knob->getValue();
    SendMessageA(child, WM_KEYDOWN, VK_UP, 0);
    SendMessageA(child, WM_KEYUP, VK_UP, 0);
    check("focus taken by another window is lost",
          lost && panel.knob->getValue() == beforeLoss && GetFocus() == host,
          std::string(lost ? "" : "the knob kept the focus; ") + "knob " +
              std::to_string(panel.knob->getValue()) + (GetFocus() == host ? "" : ", the host has no focus"));
    DestroyWindow(dialog);

    check("window shows the changes", idleUntil(panel, [&] { return screenDifferences(panel) == 0; }),
          std::to_string(screenDifferences(panel)) + " pixels differ");

    DestroyWindow(host);
    std::printf("%d failed\n", failures);
    return failures;
}
