// The Linux side of the comparison: loads the Linux build of the edition with editor as a host does,
// opens its editor in an X11 window of its own and saves what the editor's window shows once it has
// settled. usage: linux-reference LIBRARY.so SHOT.ppm
// Prints "PASS name" or "FAIL name: why"; the exit code is the number of failures.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/vst/aeffect.h"
#include "tests/lib/check_lines.h"
#include "tests/wine_editor/ppm_file.h"

namespace {

// Every screenshot reads exactly this area, and writePpm refuses a shot that does not hold 520 x
// 440 = 228800 pixels.
constexpr int kWidth = 520;
constexpr int kHeight = 440;
using Shot = std::vector<std::uint32_t>;

using checklines::check;
using checklines::failures;

VstIntPtr hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

VstIntPtr dispatch(AEffect* effect, VstInt32 opcode, VstIntPtr value = 0, void* ptr = nullptr) {
    return effect->dispatcher(effect, opcode, 0, value, ptr, 0.0f);
}

// Xvfb's true-colour visual gives 0x00RRGGBB pixels.
Shot screenshot(Display* display, ::Window window) {
    // Waits until the server has handled the requests of this connection; requests sent over
    // another connection are not covered, so one reading alone does not prove that drawing is
    // done.
    XSync(display, False);
    XImage* image = XGetImage(display, window, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    Shot shot;
    shot.reserve(static_cast<std::size_t>(kWidth) * kHeight);
    // Row by row from the top, the order writePpm expects; the mask clears the bits above the
    // colour so that they cannot make two shots differ.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            shot.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xffffffu);
    XDestroyImage(image);
    return shot;
}

// Counts only the sleeps, so the time spent in the plug-in comes on top: 300 means 30 idle calls.
void idleFor(AEffect* effect, int milliseconds) {
    for (int elapsed = 0; elapsed < milliseconds; elapsed += 10) {
        dispatch(effect, effEditIdle);
        usleep(10000);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s LIBRARY.so SHOT.ppm\n", argv[0]);
        return 100;
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    using Entry = AEffect* (*)(audioMasterCallback);
    Entry entry = nullptr;
    if (library != nullptr) {
        void* symbol = dlsym(library, "VSTPluginMain");
        static_assert(sizeof symbol == sizeof entry, "pointer sizes differ");
        // Copies the pointer's bits because dlsym returns an object pointer, which standard C++
        // need not let a cast turn into a function pointer.
        std::memcpy(&entry, &symbol, sizeof entry);
    }
    AEffect* effect = entry != nullptr ? entry(&hostCallback) : nullptr;
    // Read only after a failed dlopen; dlsym was skipped in that case, so the message is still the
    // one from dlopen.
    const char* loadError = library == nullptr ? dlerror() : nullptr;
    check("load",
          effect != nullptr && effect->magic == kEffectMagic && (effect->flags & effFlagsHasEditor) != 0,
          loadError != nullptr ? loadError : "no effect with an editor");
    if (effect == nullptr) return failures;
    dispatch(effect, effOpen);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    dispatch(effect, effSetBlockSize, 512);
    dispatch(effect, effMainsChanged, 1);

    Display* display = XOpenDisplay(nullptr);
    // Depth 24 goes with the 8 bits per channel that screenshot assumes; without a display the
    // depth stays 0 and the null pointer is not used.
    const int depth = display != nullptr ? DefaultDepth(display, DefaultScreen(display)) : 0;
    check("display", display != nullptr && depth == 24,
          display == nullptr ? std::string("cannot open the X display")
                             : "the screen has depth " + std::to_string(depth) + ", the comparison needs 24");
    if (display == nullptr) return failures;
    const ::Window host =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, kWidth, kHeight, 0, 0, 0);
    XMapWindow(display, host);
    // The window must exist on the server before its id is handed over, or a plug-in using its own
    // X connection could name a window not yet created.
    XSync(display, False);

    // The pointer argument carries the X window id itself, not an address.
    const VstIntPtr opened =
        dispatch(effect, effEditOpen, 0, reinterpret_cast<void*>(static_cast<std::uintptr_t>(host)));
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    XQueryTree(display, host, &root, &parent, &children, &count);
    // Only a single child counts as the editor: with none or two, "open" fails, the screenshot is
    // skipped and the teardown still runs.
    const ::Window editor = count == 1 ? children[0] : 0;
    if (children != nullptr) XFree(children);
    check("open", opened != 0 && editor != 0,
          "effEditOpen answered " + std::to_string(opened) + ", " + std::to_string(count) + " child windows");

    Shot settled;
    if (editor != 0) {
        idleFor(effect, 300);
        Shot last = screenshot(display, editor);
        // Ends at the first two consecutive readings that agree, or after 60 attempts, about 300 +
        // 60 x 50 = 3300 ms of idling. Empty readings never count as agreement, so settled stays
        // empty if reading keeps failing.
        for (int attempt = 0; attempt < 60 && settled.empty(); ++attempt) {
            idleFor(effect, 50);
            Shot now = screenshot(display, editor);
            if (!now.empty() && now == last) settled = now;
            last = std::move(now);
        }
        check("screenshot", !settled.empty() && wineeditor::writePpm(argv[2], settled, kWidth, kHeight),
              settled.empty() ? "the window's pixels did not settle or could not be read"
                              : std::string("cannot write ") + argv[2]);
    }

    // The editor closes while its parent window still exists, and the library is unloaded last
    // because the effect's code lives in it.
    dispatch(effect, effEditClose);
    dispatch(effect, effMainsChanged, 0);
    dispatch(effect, effClose);
    XDestroyWindow(display, host);
    XCloseDisplay(display);
    dlclose(library);
    return failures;
}
