/*
 * Turns window input into calls on the views, and the views' drawing into pixels that the window
 * shows. Input comes through the bridge to the event entries, which pick a view by position, by
 * the current drag or by focus; dirty views are redrawn into the surface at the next update and
 * then presented. Handlers can reach back into the frame, even to remove views or drop its last
 * outside reference, so the entries hold the frame and several steps check again after a call.
 */
#include "platform/gui/cframe.h"

#include <algorithm>
#include <cstring>

#include "platform/gui/cbitmap.h"
#include "platform/gui/ui_scale.h"
#include "platform/os/headless_window.h"
#include "platform/os/tick_count.h"
#include "platform/os/window.h"

namespace VSTGUI {

// The bridge hands the back-end's button word to the views untouched, so the two sets of flags
// must agree in value; a mismatch stops the build instead of swapping buttons.
static_assert(long{kLButton} == long{ferrox::os::kInputLeft} &&
                  long{kMButton} == long{ferrox::os::kInputMiddle} &&
                  long{kRButton} == long{ferrox::os::kInputRight} &&
                  long{kShift} == long{ferrox::os::kInputShift} &&
                  long{kControl} == long{ferrox::os::kInputControl} &&
                  long{kAlt} == long{ferrox::os::kInputAlt} && long{kApple} == long{ferrox::os::kInputApple},
              "the back-ends report the toolkit's button flags");

// A reference for the time an entry runs (see the header): the frame outlives the entry even when its
// owner lets go inside it.
class CFrame::InputHold {
  public:
    explicit InputHold(CFrame& held) : frame(held) {
        frame.remember();
        // Counted beside the reference so isClosed can tell holds from outside owners: with one
        // owner and one hold, 2 references against 1 hold is open; once the owner forgets, 1
        // against 1 is closed.
        ++frame.inputHolds;
    }
    ~InputHold() {
        --frame.inputHolds;
        frame.forget();  // may delete the frame: nothing may follow
    }
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;

  private:
    CFrame& frame;
};

// An input entry's scope: the frame held, and input that arrives meanwhile (a host idle run from inside
// a drag) left waiting in the window's queue until the outermost entry returns. A pointer entry also
// records the buttons and location that getCurrentMouseButtons and getCurrentMouseLocation report.
class CFrame::InputEntry {
  public:
    // The earlier flag is saved, not assumed false: an entry run from idle's pumping, or nested in
    // another entry, must leave it true for the one outside.
    explicit InputEntry(CFrame& entered) : hold(entered), frame(entered), wasPumping(entered.pumping) {
        frame.pumping = true;
    }
    InputEntry(CFrame& entered, const CPoint& where, long buttons) : InputEntry(entered) {
        frame.currentButtons = buttons;
        frame.currentLocation = where;
    }
    ~InputEntry() { frame.pumping = wasPumping; }
    InputEntry(const InputEntry&) = delete;
    InputEntry& operator=(const InputEntry&) = delete;

  private:
    const InputHold hold;  // the first member: let go last, after the flag is back
    CFrame& frame;
    const bool wasPumping;
};

// Turns the window's input, in its pixels, into the frame's event entries, in panel units; input that
// arrives while other input is being handled (a host idle run from inside a drag) waits in the window's
// queue.
class CFrame::WindowBridge final : public ferrox::os::WindowEventSink {
  public:
    explicit WindowBridge(CFrame& owner) : frame(owner) {}

    void windowMouseDown(int x, int y, long buttons) override {
        CPoint p = units(x, y);
        frame.onMouseDown(p, buttons);
    }
    // Kept for the next press only, so a back-end that knows the time must call this before
    // windowMouseDown; onMouseDown uses it up.
    void windowPressTime(std::uint32_t milliseconds) override {
        frame.nextPressTimeMs = milliseconds;
        frame.nextPressTimed = true;
    }
    void windowMouseMoved(int x, int y, long buttons) override {
        CPoint p = units(x, y);
        frame.onMouseMoved(p, buttons);
    }
    void windowMouseUp(int x, int y, long buttons) override {
        CPoint p = units(x, y);
        frame.onMouseUp(p, buttons);
    }
    void windowWheel(int x, int y, float notches, long buttons) override {
        frame.onWheel(units(x, y), notches, buttons);
    }
    bool windowKeyDown(const CKeyCode& key) override { return frame.onKeyDown(key) == 1; }
    void windowFocusLost() override { frame.onFocusLost(); }
    void windowPointerLeft() override { frame.onPointerLeft(); }
    // The surface still holds the last drawing, so it is shown again without asking a view to
    // draw.
    void windowExposed() override { frame.present(CRect(0, 0, frame.getWidth(), frame.getHeight())); }
    void windowScaleChanged() override { frame.scaleChanged = true; }

  private:
    CPoint units(int x, int y) const {
        const double scale = frame.context.getScale();
        return frame.getScaleIndex() == 0 ? CPoint(x, y) : CPoint(toUnits(x, scale), toUnits(y, scale));
    }

    CFrame& frame;
};

namespace {
int validScaleIndex(int index) { return index >= 0 && index < kScaleCount ? index : 0; }
CCoord pixelsFor(CCoord units, int scaleIndex) {
    return std::max(0, toPixels(std::max(0, units), kScales[validScaleIndex(scaleIndex)]));
}
}  // namespace

// Member order matters: the surface comes before the context, which is given its pixel pointer,
// and the bridge before the window that reports to it. A negative width or height counts as 0, and
// the view's rectangle starts at the origin whatever corner rect has.
CFrame::CFrame(const CRect& rect, void* systemWindow, CEditorInterface* frameEditor, int scaleIndex)
    : CView(CRect(0, 0, std::max(0, rect.width()), std::max(0, rect.height()))),
      editor(frameEditor),
      parentWindow(systemWindow),
      surface(static_cast<std::size_t>(pixelsFor(rect.width(), scaleIndex)) *
                  static_cast<std::size_t>(pixelsFor(rect.height(), scaleIndex)),
              0xff000000u),
      context(surface.data(), pixelsFor(rect.width(), scaleIndex), pixelsFor(rect.height(), scaleIndex),
              validScaleIndex(scaleIndex)),
      bridge(std::make_unique<WindowBridge>(*this)) {
    CView::setDirty(true);  // the first update draws and presents everything
    if (systemWindow != nullptr)
        window = ferrox::os::createChildWindow(systemWindow, getPixelWidth(), getPixelHeight(), *bridge);
    else
        window =
            std::make_unique<ferrox::os::HeadlessWindow>(getPixelWidth(), getPixelHeight(), bridge.get());
}

CFrame::~CFrame() {
    removeAll(true);
    // reset clears the pointer before the window is destroyed, so an expose reported during
    // teardown finds no window in present and does nothing.
    window.reset();
}

bool CFrame::addView(CView* view) {
    if (view == nullptr || view->getFrame() != nullptr || view == this) return false;
    views.push_back(view);
    view->setFrame(this);
    view->setDirty(true);
    return true;
}

bool CFrame::removeView(CView* view, bool withForget) {
    auto it = std::find(views.begin(), views.end(), view);
    if (it == views.end()) return false;
    views.erase(it);
    // The view may be freed below, so no pointer to it may stay behind. Its looseFocus is not
    // called; the window is just told that keys are no longer wanted.
    if (focusView == view) {
        focusView = nullptr;
        if (window) window->setKeyboardWanted(false);
    }
    if (mouseDownView == view) mouseDownView = nullptr;
    view->setFrame(nullptr);
    if (withForget) view->forget();
    setDirty(true);
    return true;
}

void CFrame::removeAll(bool withForget) {
    focusView = nullptr;
    mouseDownView = nullptr;
    std::vector<CView*> gone;
    // The list is emptied first, so a view that calls back into the frame while it is let go finds
    // no children.
    gone.swap(views);
    for (CView* view : gone) {
        view->setFrame(nullptr);
        if (withForget) view->forget();
    }
}

CView* CFrame::getView(int index) const {
    if (index < 0 || index >= getNbViews()) return nullptr;
    return views[static_cast<std::size_t>(index)];
}

bool CFrame::isChild(const CView* view) const {
    return std::find(views.begin(), views.end(), view) != views.end();
}

void* CFrame::getSystemWindow() const { return window ? window->nativeHandle() : nullptr; }

ferrox::os::HeadlessWindow* CFrame::getHeadlessWindow() const {
    return parentWindow == nullptr ? static_cast<ferrox::os::HeadlessWindow*>(window.get()) : nullptr;
}

void CFrame::idle() {
    const InputHold hold(*this);
    // Skipped when idle is reached from inside an input entry or another idle: the events stay
    // queued and only the redraw below is done.
    if (window && !pumping) {
        pumping = true;
        window->pumpEvents();
        pumping = false;
    }
    if (!isClosed()) updateDirtyViews();
}

void CFrame::doIdleStuff() {
    const InputHold hold(*this);
    if (CEditorInterface* owner = getEditor()) owner->doIdleStuff();
    // Asked again because the editor's idle work can itself close the frame.
    if (!isClosed()) updateDirtyViews();
}

void CFrame::drawArea(const CRect& area) {
    CRect clip = area;
    clip.bound(size);
    if (clip.isEmpty()) return;
    context.setClipRect(clip);
    if (getBackground() != nullptr) {
        context.setFillColor(kBlackCColor);
        // Black goes down first, so any part the bitmap leaves unpainted shows black and not the
        // previous drawing.
        context.fillRect(clip);
        getBackground()->draw(&context, size, CPoint(0, 0));
    } else {
        context.setFillColor(kBlackCColor);
        context.fillRect(clip);
    }
    // Views may be removed (and freed) while drawing; walk a copy and touch only views still on the frame.
    const std::vector<CView*> order = views;
    for (CView* view : order) {
        if (isChild(view) && view->getViewSize().rectOverlap(clip)) view->draw(&context);
    }
    context.resetClipRect();
}

void CFrame::present(const CRect& area) {
    CRect shown = context.pixelsOf(area);
    shown.bound(CRect(0, 0, getPixelWidth(), getPixelHeight()));
    if (!window || shown.isEmpty()) return;
    window->present(ferrox::os::Surface{surface.data(), getPixelWidth(), getPixelHeight()}, shown.left,
                    shown.top, shown.width(), shown.height());
}

bool CFrame::updateDirtyViews() {
    // A view's draw may end up here again; the nested call does nothing, so the clip set by the
    // outer drawArea stays in force.
    if (drawing) return false;
    drawing = true;
    std::vector<CRect> areas;
    for (CView* view : views) {
        if (view->isDirty()) areas.push_back(view->getViewSize());
    }
    if (CView::isDirty()) areas.assign(1, size);  // the frame itself (new background): everything
    CRect shown;
    // Each area is drawn by itself but one rectangle is presented: (0,0,10,10) and (50,50,60,60)
    // give (0,0,60,60), and the untouched pixels between them are still good in the surface.
    for (const CRect& area : areas) {
        drawArea(area);
        shown.unite(area);
    }
    CView::setDirty(false);
    present(shown);
    drawing = false;
    return !areas.empty();
}

void CFrame::redraw() {
    drawing = true;
    drawArea(size);
    CView::setDirty(false);
    present(size);
    drawing = false;
}

void CFrame::draw(CDrawContext* target) {
    if (target == &context || target == nullptr) {
        drawArea(size);
        return;
    }
    drawArea(size);
    target->drawImage(surface.data(), getPixelWidth(), getPixelHeight(), getWidth(), getHeight(),
                      CRect(0, 0, getWidth(), getHeight()), CPoint(0, 0), CBlendMode::kCopy);
}

bool CFrame::isTypeOf(const char* className) const {
    if (className != nullptr && std::strcmp(className, "CFrame") == 0) return true;
    return CView::isTypeOf(className);
}

CView* CFrame::viewAt(const CPoint& where) const {
    // Goes backwards through the drawing order, so the view on top wins. Views with the mouse
    // disabled are passed over, and a press on one reaches the view below it.
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        if ((*it)->getMouseEnabled() && (*it)->getViewSize().pointInside(where)) return *it;
    }
    return nullptr;
}

CMouseEventResult CFrame::onMouseDown(CPoint& where, long buttons) {
    pressTimeMs = nextPressTimed ? nextPressTimeMs : ferrox::os::tickCountMs();
    nextPressTimed = false;
    if (isClosed()) return kMouseEventNotHandled;
    const InputEntry entry(*this, where, buttons);
    CMouseEventResult result = kMouseEventNotHandled;
    if (mouseDownView != nullptr) {
        // Another button went down during a drag: a change of buttons for the tracking view.
        CPoint p = where;
        result = mouseDownView->onMouseMoved(p, buttons);
    } else {
        CView* target = viewAt(where);
        // A press anywhere but on the focus view ends its focus before the pressed view runs.
        if (focusView != nullptr && focusView != target) setFocusView(nullptr);
        if (target != nullptr) {
            CPoint p = where;
            result = target->onMouseDown(p, buttons);
            // Only kMouseEventHandled starts a drag; a view that answers that it needs no move or
            // up events is not tracked. The handler may also have removed the view, so it is
            // looked up by address before it is kept.
            if (result == kMouseEventHandled && isChild(target)) mouseDownView = target;
        }
    }
    return result;
}

CMouseEventResult CFrame::onMouseMoved(CPoint& where, long buttons) {
    if (isClosed()) return kMouseEventNotHandled;
    const InputEntry entry(*this, where, buttons);
    if (mouseDownView == nullptr) return kMouseEventNotHandled;
    CPoint p = where;
    return mouseDownView->onMouseMoved(p, buttons);
}

CMouseEventResult CFrame::onMouseUp(CPoint& where, long buttons) {
    if (isClosed()) return kMouseEventNotHandled;
    const InputEntry entry(*this, where, buttons);
    if (mouseDownView == nullptr) return kMouseEventNotHandled;
    CPoint p = where;
    // With left and right held, letting go of right still leaves left in buttons, so the view sees
    // a move and the drag goes on; the up comes only when no mouse button remains.
    if ((buttons & kMouseButtonsMask) != 0) {
        return mouseDownView->onMouseMoved(p, buttons);  // one of several buttons released
    }
    CView* view = mouseDownView;
    // Cleared before the call, so code reached from the view's onMouseUp already finds the drag
    // over.
    mouseDownView = nullptr;
    return view->onMouseUp(p, buttons);
}

bool CFrame::onWheel(const CPoint& where, float notches, long buttons) {
    if (isClosed()) return false;
    const InputEntry entry(*this, where, buttons);
    CView* target = viewAt(where);
    return target != nullptr && target->onWheel(where, notches, buttons);
}

long CFrame::onKeyDown(const CKeyCode& keyCode) {
    if (focusView == nullptr || isClosed()) return -1;
    const InputEntry entry(*this);
    return focusView->onKeyDown(keyCode);
}

void CFrame::onFocusLost() {
    if (isClosed()) return;
    const InputHold hold(*this);
    setFocusView(nullptr);
}

void CFrame::onPointerLeft() {
    if (focusView != nullptr && !focusView->keepsKeysWhenPointerLeaves()) setFocusView(nullptr);
}

void CFrame::setFocusView(CView* view) {
    if (view == focusView) return;
    if (view != nullptr && !isChild(view)) return;
    CView* old = focusView;
    // Set before either view is told, so a looseFocus that asks the frame sees the new focus, and
    // a nested call that moves it again is not overwritten.
    focusView = view;
    if (window) window->setKeyboardWanted(focusView != nullptr && focusView->wantsKeys());
    if (old != nullptr) old->looseFocus();
    // looseFocus may have moved the focus or removed the view, which clears focusView; only a view
    // that still has it is called.
    if (view != nullptr && focusView == view) view->takeFocus();
}

}  // namespace VSTGUI
