// The editor command's window on Windows: a top-level window whose client area has the editor's size.
// The close box only marks the run as ended; the window itself is destroyed after effEditClose, so the
// plug-in's child window never outlives its parent unannounced.
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "host/editor_window.h"
#include "host/host_error.h"

namespace ferrox {

namespace {

// RegisterClassA and CreateWindowExA must be given the same name, so both take it from here.
const char kClassName[] = "FerroxHostEditorWindow";
// There is no sizing border and no maximize box, so the user cannot change the client size that
// the constructor sets and capture() relies on. WS_CLIPCHILDREN keeps the black background from
// being painted over the plug-in's child window.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

// DefWindowProcA would answer WM_CLOSE by destroying the window, so that message stops here and
// only sets the flag that pump() reads. Messages already arrive while CreateWindowExA runs, before
// the constructor has stored the flag's address; the user data is null then, hence the test.
LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        if (auto* closeAsked = reinterpret_cast<bool*>(GetWindowLongPtrA(window, GWLP_USERDATA)))
            *closeAsked = true;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

bool clientSizeIs(HWND window, int width, int height) {
    RECT client{};
    return GetClientRect(window, &client) != 0 && client.right - client.left == width &&
           client.bottom - client.top == height;
}

}  // namespace

// The window's user data points at closeAsked, so this object must stay at one address while the
// window can receive messages. It lives on the heap behind native, which gives it that.
struct EditorWindow::Native {
    HWND window = nullptr;
    bool closeAsked = false;
};

EditorWindow::EditorWindow(const std::string& title, int width, int height)
    : native(std::make_unique<Native>()), width_(width), height_(height) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc{};
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kClassName;
    // The class is registered for the whole process and stays registered, so a second EditorWindow
    // finds it in place. That error counts as success.
    if (RegisterClassA(&wc) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throw HostError("cannot create the host's window (error " + std::to_string(GetLastError()) + ")");
    RECT frame{0, 0, width, height};
    // Grows the wanted client rectangle to the outer one, with left and top usually going
    // negative. For 800 x 600, a frame of -3, -26, 803, 603 would give an outer size of 806 x 629,
    // which is why differences are passed below.
    AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
    HWND window = CreateWindowExA(0, kClassName, title.c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                  frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                  instance, nullptr);
    if (window == nullptr)
        throw HostError("cannot create the host's window (error " + std::to_string(GetLastError()) + ")");
    native->window = window;
    // From here on the close box reaches closeAsked; it has to be stored before messages are
    // pumped.
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&native->closeAsked));
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    // A frame drawn with other metrics than AdjustWindowRectEx assumed: correct the outer size once.
    RECT client{};
    GetClientRect(window, &client);
    if (!clientSizeIs(window, width, height)) {
        RECT outer{};
        GetWindowRect(window, &outer);
        // Adds the missing client pixels to the outer size. With an outer width of 806, a wanted
        // width of 800 and a client width of 790, the new outer width is 816. A client area that
        // is too large shrinks in the same way.
        SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left + width - client.right,
                     outer.bottom - outer.top + height - client.bottom, SWP_NOMOVE | SWP_NOZORDER);
    }
    // Windows may still hold the window to another size, and capture() would then read the wrong
    // area. A constructor that throws gets no destructor call, so the window is destroyed by hand
    // first.
    if (!clientSizeIs(window, width, height)) {
        DestroyWindow(window);
        throw HostError("cannot give the host's window a client area of " + std::to_string(width) + " x " +
                        std::to_string(height));
    }
    pump();
}

// The user data is cleared first, so a message handled during DestroyWindow finds null and leaves
// the flag alone.
EditorWindow::~EditorWindow() {
    SetWindowLongPtrA(native->window, GWLP_USERDATA, 0);
    DestroyWindow(native->window);
}

void* EditorWindow::handle() const { return native->window; }

bool EditorWindow::pump() {
    // At most a bounded number of messages per call: a window that keeps asking to be painted must not
    // hold up the editor's idle.
    MSG message;
    // The null window filter takes messages for every window of this thread, which includes child
    // windows the plug-in creates on it. At the limit of 1000 the rest stay queued for the next
    // call.
    for (int i = 0; i < 1000 && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE); ++i) {
        if (message.message == WM_QUIT) native->closeAsked = true;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    // IsWindow also ends the run when something other than the close box has destroyed the window.
    // Once closeAsked is set, each later call returns false too.
    return !native->closeAsked && IsWindow(native->window);
}

// Only `play` reads typed keys, and it is not in the Windows builds.
std::string EditorWindow::takeTypedKeys() { return {}; }

std::vector<unsigned char> EditorWindow::capture() {
    // The client area, children included (a cache DC without DCX_CLIPCHILDREN), copied into a top-down
    // 32-bit DIB.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width_;
    // A negative height makes the first row in memory the top one, the order writeImage expects.
    info.bmiHeader.biHeight = -height_;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr || bits == nullptr) throw HostError("cannot read the window's pixels");
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = memory != nullptr ? SelectObject(memory, bitmap) : nullptr;
    HDC source = GetDCEx(native->window, nullptr, DCX_CACHE);
    const bool copied = memory != nullptr && source != nullptr &&
                        BitBlt(memory, 0, 0, width_, height_, source, 0, 0, SRCCOPY) != 0;
    // GDI may batch drawing calls; the flush makes sure the copy has reached the bitmap before its
    // memory is read directly.
    GdiFlush();
    std::vector<unsigned char> rgb;
    if (copied) {
        // Rows of 32-bit pixels need no padding, so the whole image can be walked as one array. A
        // pixel 0x00112233 gives the bytes 11, 22, 33: red, green, blue.
        const auto* pixels = static_cast<const std::uint32_t*>(bits);
        const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
        rgb.reserve(count * 3);
        for (std::size_t i = 0; i < count; ++i) {
            rgb.push_back(static_cast<unsigned char>(pixels[i] >> 16));
            rgb.push_back(static_cast<unsigned char>(pixels[i] >> 8));
            rgb.push_back(static_cast<unsigned char>(pixels[i]));
        }
    }
    if (source != nullptr) ReleaseDC(native->window, source);
    if (memory != nullptr) {
        // A bitmap cannot be deleted while it is selected into a DC, so the old object goes back
        // first. The failure is thrown only after all handles are released.
        SelectObject(memory, previous);
        DeleteDC(memory);
    }
    DeleteObject(bitmap);
    if (!copied) throw HostError("cannot read the window's pixels");
    return rgb;
}

}  // namespace ferrox
