// The top-level window of ferrox-host's editor command: a client area of the editor's size in which the
// plug-in opens its editor as a child, the pump of the window's events, and a reading of its pixels.
// One implementation per platform: editor_window_x11.cpp, editor_window_win32.cpp.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace ferrox {

class EditorWindow {
  public:
    // Shows the window, with a client area of width x height; throws HostError when it cannot.
    EditorWindow(const std::string& title, int width, int height);
    ~EditorWindow();
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;

    // What effEditOpen takes as its parent: the X11 window id, or the HWND.
    void* handle() const;
    // Handles the events waiting for the window; false once the user has asked to close it.
    bool pump();
    // The characters typed in the window (not taken by the plug-in's editor) since the last call.
    std::string takeTypedKeys();
    // The client area's pixels, with the plug-in's child window in it, as RGB bytes, rows top first.
    // Throws HostError when they cannot be read.
    std::vector<unsigned char> capture();

    int width() const { return width_; }
    int height() const { return height_; }

  private:
    struct Native;
    std::unique_ptr<Native> native;
    int width_;
    int height_;
};

}  // namespace ferrox
