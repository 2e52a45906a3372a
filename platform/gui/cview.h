// The base of everything on a frame: a rectangle that draws itself, takes input and knows whether it
// must be redrawn.
//
// Input is event driven. The frame hands a press to the topmost enabled view under the mouse
// (onMouseDown); a view answering kMouseEventHandled then gets every later change of the mouse
// (onMouseMoved, also when a button or modifier changes without motion) and the release that leaves
// no button down (onMouseUp). getMouseButtons and getMouseLocation report the state of the event being
// handled. The classic entry mouse() is what CView::onMouseDown calls by default, once per press.
#pragma once

#include <atomic>

#include "platform/gui/cbuttons.h"
#include "platform/gui/cgeometry.h"
#include "platform/gui/creferencecounter.h"
#include "platform/os/key_code.h"

namespace VSTGUI {

class CBitmap;
class CDrawContext;
class CFrame;

class CView : public CReferenceCounter {
  public:
    explicit CView(const CRect& size);
    ~CView() override;  // forgets the background image

    // Draws the background image (if any) at offset (0, 0) and clears the dirty flag.
    virtual void draw(CDrawContext* context);
    // Classic single-call mouse entry, called by onMouseDown; buttons -1 means read getMouseButtons.
    virtual void mouse(CDrawContext* context, CPoint& where, long buttons = -1);
    // 1 when the key was taken, -1 when not.
    virtual long onKeyDown(const CKeyCode& keyCode);
    // notches > 0 for the wheel turned away from the user; true when taken.
    virtual bool onWheel(const CPoint& where, float notches, long buttons);
    virtual bool isDirty() const;
    virtual void setDirty(bool value = true);
    // The mouse position of the event being handled, in frame coordinates.
    virtual void getMouseLocation(CDrawContext* context, CPoint& point);
    // True for "CView"; each subclass answers its own name, then asks its base.
    virtual bool isTypeOf(const char* className) const;

    virtual CMouseEventResult onMouseDown(CPoint& where, long buttons);
    virtual CMouseEventResult onMouseMoved(CPoint& where, long buttons);
    virtual CMouseEventResult onMouseUp(CPoint& where, long buttons);

    // Keyboard focus (one view of a frame at a time, see CFrame::setFocusView).
    virtual void takeFocus() {}
    virtual void looseFocus() {}
    // Whether the view has a use for keys while it has the focus: only then does the frame's window
    // take the keyboard from the host. One that keeps it when the pointer leaves the window is being
    // typed into; any other lets go of the focus then.
    virtual bool wantsKeys() const { return false; }
    virtual bool keepsKeysWhenPointerLeaves() const { return false; }

    // Buttons and modifiers of the event being handled (kLButton ... kApple); 0 without a frame.
    long getMouseButtons() const;

    const CRect& getViewSize() const { return size; }
    void setViewSize(const CRect& rect) {
        size = rect;
        setDirty(true);
    }
    CCoord getWidth() const { return size.width(); }
    CCoord getHeight() const { return size.height(); }

    void setMouseEnabled(bool enabled) { mouseEnabled = enabled; }
    bool getMouseEnabled() const { return mouseEnabled; }
    void setTransparency(bool enabled) { transparencyEnabled = enabled; }
    bool getTransparency() const { return transparencyEnabled; }

    // Keeps a counted reference to the image (releasing the previous one); null clears it.
    virtual void setBackground(CBitmap* bitmap);
    CBitmap* getBackground() const { return background; }

    // The frame that the view was added to (null before, and after its removal).
    CFrame* getFrame() const { return frame; }
    void setFrame(CFrame* owner) { frame = owner; }

  protected:
    CRect size;

  private:
    std::atomic<bool> dirty{false};  // also set from the audio thread by the meters
    bool mouseEnabled = true;
    bool transparencyEnabled = false;
    CBitmap* background = nullptr;
    CFrame* frame = nullptr;
};

}  // namespace VSTGUI
