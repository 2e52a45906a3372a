// Win32 back-end: a child window of the host's HWND that paints our surface from a DIB section and
// captures the mouse while a button is held. Input arrives through the window procedure, which the
// host's message loop runs.
//
// Keyboard: the window takes the focus only while a view wants keys and gives it back to the window
// that had it before; while it has the focus, keys that no view uses go to the parent window, as
// though the panel were not there. The frame may be closed (and this window destroyed) from inside any
// call to the sink, so each sink call is the last thing its message handler does with the window.
#include <windows.h>
#include <windowsx.h>

#include <bitset>
#include <cstdint>
#include <cstring>

#include "platform/os/window.h"

namespace ferrox::os {

namespace {

const char kClassName[] = "FerroxToolkitWindow";

HMODULE ownModule() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ownModule), &module);
    return module;
}

long flagsFromKeys(WPARAM keys) {
    long flags = 0;
    if (keys & MK_LBUTTON) flags |= kInputLeft;
    if (keys & MK_MBUTTON) flags |= kInputMiddle;
    if (keys & MK_RBUTTON) flags |= kInputRight;
    if (keys & MK_SHIFT) flags |= kInputShift;
    if (keys & MK_CONTROL) flags |= kInputControl;
    if (GetKeyState(VK_MENU) < 0) flags |= kInputAlt;
    return flags;
}

long modifiersNow() {
    long modifiers = 0;
    if (GetKeyState(VK_SHIFT) < 0) modifiers |= kInputShift;
    if (GetKeyState(VK_CONTROL) < 0) modifiers |= kInputControl;
    if (GetKeyState(VK_MENU) < 0) modifiers |= kInputAlt;
    return modifiers;
}

using VSTGUI::VirtualKey;

VirtualKey virtualKeyFor(WPARAM key) {
    switch (key) {
        case VK_BACK:
            return VirtualKey::kBack;
        case VK_TAB:
            return VirtualKey::kTab;
        case VK_RETURN:
            return VirtualKey::kReturn;
        case VK_ESCAPE:
            return VirtualKey::kEscape;
        case VK_DELETE:
            return VirtualKey::kDelete;
        case VK_HOME:
            return VirtualKey::kHome;
        case VK_END:
            return VirtualKey::kEnd;
        case VK_LEFT:
            return VirtualKey::kLeft;
        case VK_RIGHT:
            return VirtualKey::kRight;
        case VK_UP:
            return VirtualKey::kUp;
        case VK_DOWN:
            return VirtualKey::kDown;
        case VK_PRIOR:
            return VirtualKey::kPageUp;
        case VK_NEXT:
            return VirtualKey::kPageDown;
        default:
            return VirtualKey::kNone;
    }
}

class Win32Window final : public Window {
  public:
    Win32Window(int w, int h, WindowEventSink& eventSink) : width_(w), height_(h), sink(eventSink) {}

    ~Win32Window() override {
        if (hwnd != nullptr) {
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
            DestroyWindow(hwnd);
        }
        if (memoryDc != nullptr) {
            SelectObject(memoryDc, previousBitmap);
            DeleteDC(memoryDc);
        }
        if (dib != nullptr) DeleteObject(dib);
    }

    bool create(HWND parent) {
        WNDCLASSA wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = &Win32Window::procedure;
        wc.hInstance = ownModule();
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = kClassName;
        if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;

        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width_;
        info.bmiHeader.biHeight = -height_;  // rows top first, like our surface
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (dib == nullptr || bits == nullptr) return false;
        dibPixels = static_cast<std::uint32_t*>(bits);
        std::memset(dibPixels, 0, static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4u);
        memoryDc = CreateCompatibleDC(nullptr);
        if (memoryDc == nullptr) return false;
        previousBitmap = SelectObject(memoryDc, dib);

        hwnd = CreateWindowExA(0, kClassName, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, width_,
                               height_, parent, nullptr, ownModule(), this);
        return hwnd != nullptr;
    }

    void present(const Surface& surface, int x, int y, int w, int h) override {
        if (surface.pixels == nullptr || dibPixels == nullptr || w <= 0 || h <= 0 || x < 0 || y < 0 ||
            x + w > width_ || y + h > height_ || surface.width != width_)
            return;
        GdiFlush();
        for (int row = y; row < y + h; ++row) {
            const std::size_t at = static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) +
                                   static_cast<std::size_t>(x);
            std::memcpy(dibPixels + at, surface.pixels + at, static_cast<std::size_t>(w) * 4u);
        }
        if (hwnd != nullptr) {
            HDC dc = GetDC(hwnd);
            BitBlt(dc, x, y, w, h, memoryDc, x, y, SRCCOPY);
            ReleaseDC(hwnd, dc);
        }
    }

    void pumpEvents() override {}

    void setKeyboardWanted(bool wanted) override {
        keyboardWanted = wanted;
        if (hwnd == nullptr) return;
        if (wanted) {
            HWND current = GetFocus();
            if (current == hwnd) return;
            focusBefore = current;
            SetFocus(hwnd);
        } else {
            takenKeys.reset();
            if (GetFocus() != hwnd) return;
            givingBack = true;
            SetFocus(focusBefore != nullptr && IsWindow(focusBefore) ? focusBefore : GetParent(hwnd));
            givingBack = false;
        }
    }
    void* nativeHandle() const override { return hwnd; }
    int width() const override { return width_; }
    int height() const override { return height_; }

  private:
    static LRESULT CALLBACK procedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            SetWindowLongPtrA(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrA(handle, GWLP_USERDATA));
        if (self != nullptr && self->handle(handle, message, wParam, lParam)) return 0;
        return DefWindowProcA(handle, message, wParam, lParam);
    }

    bool handle(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
        const int x = GET_X_LPARAM(lParam);
        const int y = GET_Y_LPARAM(lParam);
        switch (message) {
            case WM_PAINT: {
                PAINTSTRUCT paint;
                HDC dc = BeginPaint(handle, &paint);
                const RECT& r = paint.rcPaint;
                BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memoryDc, r.left, r.top,
                       SRCCOPY);
                EndPaint(handle, &paint);
                return true;
            }
            case WM_ERASEBKGND:
                return true;
            case WM_LBUTTONDOWN:
            case WM_MBUTTONDOWN:
            case WM_RBUTTONDOWN:
            case WM_LBUTTONDBLCLK:
            case WM_MBUTTONDBLCLK:
            case WM_RBUTTONDBLCLK:
                // A double click is an ordinary press here.
                SetCapture(handle);
                capturing = true;
                lastX = x;
                lastY = y;
                sink.windowPressTime(static_cast<std::uint32_t>(GetMessageTime()));
                sink.windowMouseDown(x, y, flagsFromKeys(wParam));
                return true;
            case WM_LBUTTONUP:
            case WM_MBUTTONUP:
            case WM_RBUTTONUP: {
                const long flags = flagsFromKeys(wParam);
                if ((flags & (kInputLeft | kInputMiddle | kInputRight)) == 0) {
                    capturing = false;  // before ReleaseCapture, whose WM_CAPTURECHANGED is no loss
                    ReleaseCapture();
                }
                sink.windowMouseUp(x, y, flags);
                return true;
            }
            case WM_MOUSEMOVE:
                lastX = x;
                lastY = y;
                sink.windowMouseMoved(x, y, flagsFromKeys(wParam));
                return true;
            case WM_CAPTURECHANGED:
                // Capture taken away mid-drag (another window, a system menu): end the drag where it was,
                // so the next press starts a new one instead of continuing the lost one.
                if (capturing) {
                    capturing = false;
                    sink.windowMouseUp(lastX, lastY, 0);
                }
                return true;
            case WM_MOUSEWHEEL: {
                POINT p{x, y};
                ScreenToClient(handle, &p);
                const float notches = static_cast<float>(GET_WHEEL_DELTA_WPARAM(wParam)) / WHEEL_DELTA;
                sink.windowWheel(p.x, p.y, notches, flagsFromKeys(GET_KEYSTATE_WPARAM(wParam)));
                return true;
            }
            case WM_KEYDOWN:
                return keyDown(handle, wParam, lParam);
            case WM_KEYUP:
                if (wParam < takenKeys.size() && takenKeys.test(wParam)) {
                    takenKeys.reset(wParam);
                    return true;
                }
                passOn(handle, message, wParam, lParam);
                return true;
            case WM_CHAR:
                // Usually keyDown has taken a key's character from the queue already; this is one sent
                // on its own. Return, Escape, Backspace and Tab were offered as named keys.
                if (wParam == '\r' || wParam == 27 || wParam == '\b' || wParam == '\t') {
                    if (!keyboardWanted) passOn(handle, message, wParam, lParam);
                    return true;
                }
                if (wParam >= 32 && wParam < 127) {
                    VSTGUI::CKeyCode key;
                    key.character = static_cast<int>(wParam);
                    key.modifiers = modifiersNow();
                    if (!keyboardWanted || !sink.windowKeyDown(key)) passOn(handle, message, wParam, lParam);
                    return true;
                }
                passOn(handle, message, wParam, lParam);
                return true;
            case WM_GETDLGCODE:
                return false;
            case 0x02E0:  // WM_DPICHANGED (a top-level window)
            case 0x02E3:  // WM_DPICHANGED_AFTERPARENT (a child of a per-monitor aware host)
                sink.windowScaleChanged();
                return false;
            case WM_KILLFOCUS:
                if (givingBack || !keyboardWanted) return false;
                sink.windowFocusLost();
                return false;
            default:
                return false;
        }
    }

    // A key press: a named key, or a character key together with the WM_CHAR that the host's
    // TranslateMessage already queued for it, goes to the sink; unused, the press (and its character)
    // go on to the parent.
    bool keyDown(HWND handle, WPARAM wParam, LPARAM lParam) {
        VSTGUI::CKeyCode key;
        key.virt = virtualKeyFor(wParam);
        key.modifiers = modifiersNow();
        MSG character{};
        const bool hasCharacter = PeekMessageA(&character, handle, WM_CHAR, WM_CHAR, PM_REMOVE) != 0;
        if (key.virt == VirtualKey::kNone && hasCharacter && character.wParam >= 32 && character.wParam < 127)
            key.character = static_cast<int>(character.wParam);
        // Ctrl+letter comes as WM_CHAR only as a control code: the letter from here.
        if (key.virt == VirtualKey::kNone && (key.modifiers & (kInputControl | kInputAlt)) == kInputControl &&
            wParam >= 'A' && wParam <= 'Z')
            key.character =
                static_cast<int>((key.modifiers & kInputShift) != 0 ? wParam : wParam + ('a' - 'A'));
        const bool offered = keyboardWanted && (key.virt != VirtualKey::kNone || key.character != 0);
        if (offered && sink.windowKeyDown(key)) {
            // The sink may have closed the frame and destroyed this window: touch nothing of it.
            if (!IsWindow(handle)) return true;
            if (wParam < takenKeys.size()) takenKeys.set(wParam);
            return true;
        }
        if (!IsWindow(handle)) return true;
        passOn(handle, WM_KEYDOWN, wParam, lParam);
        if (hasCharacter) passOn(handle, WM_CHAR, character.wParam, character.lParam);
        return true;
    }

    static void passOn(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
        if (HWND parent = GetParent(handle)) SendMessageA(parent, message, wParam, lParam);
    }

    int width_;
    int height_;
    WindowEventSink& sink;
    HWND hwnd = nullptr;
    HBITMAP dib = nullptr;
    HDC memoryDc = nullptr;
    HGDIOBJ previousBitmap = nullptr;
    std::uint32_t* dibPixels = nullptr;
    bool capturing = false;
    int lastX = 0;
    int lastY = 0;
    bool keyboardWanted = false;
    bool givingBack = false;
    HWND focusBefore = nullptr;
    std::bitset<256> takenKeys;  // virtual keys whose press a view used: their releases stay here too
};

}  // namespace

std::unique_ptr<Window> createChildWindow(void* parent, int width, int height, WindowEventSink& sink) {
    if (parent == nullptr || width <= 0 || height <= 0 || !IsWindow(static_cast<HWND>(parent)))
        return nullptr;
    auto window = std::make_unique<Win32Window>(width, height, sink);
    if (!window->create(static_cast<HWND>(parent))) return nullptr;
    return window;
}

}  // namespace ferrox::os
