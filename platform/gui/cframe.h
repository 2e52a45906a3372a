// The top view: owns the views added to it, draws them offscreen and presents the result through a
// window back-end, and routes the window's input to its views.
//
// Made with a system window (X11 Window id or HWND, as the host hands it to the editor) it opens a
// child window of it; made with a null system window it is headless: it draws and presents to
// memory (getHeadlessWindow) and takes input through the event entries below or its headless window.
//
// The frame's size and its views' layout are in panel units; at a screen scale (ui_scale.h) its
// surface and window have the scaled size in pixels, and window input is turned back into panel units
// before any view sees it. The event entries below take panel units.
//
// The owner may let go of the frame (forget) from inside the frame's own input handling: a host that
// closes the editor, or deletes the effect, from inside a callback that a drag made. Every input entry
// and idle therefore holds a reference of its own while it runs; once only those holds are left the
// frame is closed: it takes no more input, reports no editor (the editor may be gone), and is deleted
// when the outermost entry returns.
#pragma once

#include <memory>
#include <vector>

#include "platform/gui/cdrawcontext.h"
#include "platform/gui/ceditorinterface.h"
#include "platform/gui/cview.h"

namespace ferrox::os {
class Window;
class HeadlessWindow;
}  // namespace ferrox::os

namespace VSTGUI {

class CFrame : public CView {
  public:
    CFrame(const CRect& size, void* systemWindow, CEditorInterface* editor, int scaleIndex = 0);
    // Forgets every view (the frame's reference), then closes the window.
    ~CFrame() override;

    // Takes over the caller's reference to view (the one `new` gave); views are drawn in the order
    // of adding, later ones over earlier ones. False (and the view is left alone) for null or a
    // view that is already on a frame.
    bool addView(CView* view);
    // Takes the view off the frame; with forget the frame's reference is dropped.
    bool removeView(CView* view, bool withForget = true);
    void removeAll(bool withForget = true);
    int getNbViews() const { return static_cast<int>(views.size()); }
    CView* getView(int index) const;
    bool isChild(const CView* view) const;

    // Host idle: reads pending window input, then redraws the dirty views and presents them.
    void idle();
    // Idle work during a drag: the editor's idle work, then the redraw of dirty views (no input read).
    void doIdleStuff();
    // Redraws each dirty view's rectangle (background, then every overlapping view in the order of
    // adding) and presents the union of the rectangles. Answers whether anything was redrawn.
    bool updateDirtyViews();
    // Redraws and presents everything.
    void redraw();
    // Draws the whole frame into context (used by redraw).
    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* className) const override;

    // Input, from the window back-end or a test. Coordinates are frame pixels; buttons the state
    // after the event (kLButton ... kApple).
    CMouseEventResult onMouseDown(CPoint& where, long buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, long buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, long buttons) override;
    bool onWheel(const CPoint& where, float notches, long buttons) override;
    // To the focus view; -1 when no view took it.
    long onKeyDown(const CKeyCode& keyCode) override;
    // The window lost the keyboard focus: the focus view loses it too.
    void onFocusLost();
    // The pointer left the window (not in a drag): a focus view that is not being typed into lets go,
    // so the host has its keys again.
    void onPointerLeft();

    // The state of the latest input event.
    long getCurrentMouseButtons() const { return currentButtons; }
    CPoint getCurrentMouseLocation() const { return currentLocation; }
    // When the latest press was made (milliseconds, wrapping): the event's own time where the window
    // tells it, else the tick count when the press was handled.
    std::uint32_t getPressTime() const { return pressTimeMs; }

    void setFocusView(CView* view);
    CView* getFocusView() const { return focusView; }
    // The view that took the current press and tracks the drag, or null.
    CView* getMouseDownView() const { return mouseDownView; }

    // Null once the frame is closed.
    CEditorInterface* getEditor() const { return isClosed() ? nullptr : editor; }
    // True once the owner has let go while input handling still holds the frame.
    bool isClosed() const { return getNbReference() <= inputHolds; }
    CDrawContext* getDrawContext() { return &context; }
    // The surface, getPixelWidth() x getPixelHeight() pixels.
    const std::uint32_t* getPixels() const { return surface.data(); }
    CCoord getPixelWidth() const { return context.getWidth(); }
    CCoord getPixelHeight() const { return context.getHeight(); }
    int getScaleIndex() const { return context.getScaleIndex(); }
    // Whether the window reported a change of its screen's scale since the last ask; clears it.
    bool takeScaleChange() {
        const bool changed = scaleChanged;
        scaleChanged = false;
        return changed;
    }
    // The back-end's native window (our child window), null when headless or when no window could
    // be made.
    void* getSystemWindow() const;
    void* getParentWindow() const { return parentWindow; }
    // The headless back-end of a frame made without a system window, else null.
    ferrox::os::HeadlessWindow* getHeadlessWindow() const;

  private:
    class WindowBridge;
    class InputHold;
    class InputEntry;

    CView* viewAt(const CPoint& where) const;
    void drawArea(const CRect& area);
    void present(const CRect& area);

    CEditorInterface* editor;
    void* parentWindow;
    std::vector<CView*> views;
    std::vector<std::uint32_t> surface;
    CDrawContext context;
    std::unique_ptr<WindowBridge> bridge;
    std::unique_ptr<ferrox::os::Window> window;
    CView* focusView = nullptr;
    CView* mouseDownView = nullptr;
    long currentButtons = 0;
    CPoint currentLocation;
    std::uint32_t pressTimeMs = 0;
    std::uint32_t nextPressTimeMs = 0;
    bool nextPressTimed = false;
    bool pumping = false;
    bool scaleChanged = false;
    bool drawing = false;
    int inputHolds = 0;
};

}  // namespace VSTGUI
