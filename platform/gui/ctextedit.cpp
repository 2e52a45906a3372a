#include "platform/gui/ctextedit.h"

#include <cstdlib>
#include <cstring>

#include "platform/gui/cbitmap.h"
#include "platform/gui/cdrawcontext.h"
#include "platform/gui/cframe.h"
#include "platform/os/tick_count.h"

namespace VSTGUI {

namespace {
// One place is kept for the terminating zero.
constexpr std::size_t kMaxChars = kTextEditMaxLength - 1;
}

CTextEdit::CTextEdit(const CRect& rect, CControlListener* controlListener, long controlTag,
                     const char* initial, CBitmap* bitmap, long editStyle)
    : CControl(rect, controlListener, controlTag, bitmap), style(editStyle) {
    setText(initial);
}

CTextEdit::~CTextEdit() = default;

void CTextEdit::setText(const char* newText) {
    text.assign(newText != nullptr ? newText : "");
    if (text.size() > kMaxChars) text.resize(kMaxChars);
    setDirty(true);
}

// The caller's buffer must have room for the text and its terminator, which the + 1 copies.
void CTextEdit::getText(char* out) const {
    if (out == nullptr) return;
    std::memcpy(out, text.c_str(), text.size() + 1);
}

void CTextEdit::draw(CDrawContext* context) {
    if (context == nullptr) return;
    // The context is shared with other views, so its colours are put back at the end.
    const CColor savedFill = context->getFillColor();
    const CColor savedFrame = context->getFrameColor();
    const CColor savedFont = context->getFontColor();
    const float shown = getValue();
    context->setFont(font);
    if (editing) {
        // The open edit box: an opaque field with the typed text, the selection behind it and the caret.
        context->setFillColor(backColor);
        context->fillRect(size);
        context->setFrameColor(fontColor);
        context->drawRect(size);
        const std::string& line = editLine.text();
        // Pixel width of the first n characters, used to place both the caret and the selection.
        const auto widthTo = [&](std::size_t n) {
            return context->getStringWidth(line.substr(0, n).c_str());
        };
        const CCoord inner = size.width() - 4;
        const CCoord caretWidth = widthTo(editLine.caret());
        // Scrolls just far enough to keep the caret visible. In a view 100 wide, inner is 96: a
        // caret at 130 gives scroll 34, moving it back to 20 gives scroll 20, and a line that fits
        // resets it to 0.
        if (caretWidth - scroll > inner) scroll = caretWidth - inner;
        if (caretWidth < scroll) scroll = caretWidth;
        if (context->getStringWidth(line.c_str()) <= inner) scroll = 0;
        const CCoord left = size.left + 2 - scroll;
        const CRect savedClip = context->getClipRect();
        CRect inside = size;
        // Intersected with the clip already set, so a partial redraw does not paint outside its
        // area.
        inside.bound(savedClip);
        context->setClipRect(inside);
        if (editLine.hasSelection()) {
            context->setFillColor(selectionColor);
            context->fillRect(CRect(left + widthTo(editLine.selectionStart()), size.top + 1,
                                    left + widthTo(editLine.selectionEnd()), size.bottom - 1));
        }
        context->setFontColor(fontColor);
        context->drawString(line.c_str(), CRect(left, size.top, size.right - 2, size.bottom), false,
                            kLeftText);
        if (!editLine.hasSelection()) {
            context->setFillColor(fontColor);
            context->fillRect(CRect(left + caretWidth, size.top + 2, left + caretWidth + 1, size.bottom - 2));
        }
        context->setClipRect(savedClip);
    } else {
        // With a converter the text is made from the value at each closed draw, replacing what
        // setText or an edit left there. getText then returns the converted text.
        if (stringConvert != nullptr) {
            char converted[kTextEditMaxLength] = {};
            stringConvert(shown, converted);
            // Ends the string even if the converter filled the whole buffer.
            converted[kMaxChars] = '\0';
            text.assign(converted);
        }
        if (!getTransparency()) {
            context->setFillColor(backColor);
            context->fillRect(size);
            context->setFrameColor(frameColor);
            context->drawRect(size);
        }
        if (getBackground() != nullptr) getBackground()->draw(context, size, CPoint(0, 0));
        context->setFontColor(fontColor);
        context->drawString(text.c_str(), size, false, align);
    }
    context->setFillColor(savedFill);
    context->setFrameColor(savedFrame);
    context->setFontColor(savedFont);
    drawn(shown);
}

CMouseEventResult CTextEdit::onMouseDown(CPoint& where, long buttons) {
    if (!getMouseEnabled() || (buttons & kLButton) == 0) return kMouseEventNotHandled;
    // Timed by the press itself: a busy host that handles two quick presses late still gets a double
    // click.
    const std::uint32_t now = getFrame() != nullptr ? getFrame()->getPressTime() : ferrox::os::tickCountMs();
    const bool doubleClick = now - lastPressMs <= kTextEditDoubleClickMs &&
                             std::abs(where.x - lastPress.x) <= kTextEditDoubleClickDistance &&
                             std::abs(where.y - lastPress.y) <= kTextEditDoubleClickDistance;
    lastPressMs = now;
    lastPress = where;
    if (!editing) {
        if (getFrame() != nullptr)
            getFrame()->setFocusView(this);
        else
            takeFocus();
    } else if (doubleClick) {
        editLine.selectAll();
        setDirty(true);
    } else {
        editLine.placeCaret(caretForX(where.x));
        setDirty(true);
    }
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

// Finds the caret index whose left edge is nearest to x by measuring every prefix of the line.
// With edges at 0, 8 and 16, target 11 gives index 1; target 12 is a tie, and the strict
// comparison keeps the lower index 1.
std::size_t CTextEdit::caretForX(CCoord x) {
    CDrawContext* context = frameContext();
    const std::string& line = editLine.text();
    if (context == nullptr) return line.size();
    context->setFont(font);
    // Undoes the left margin and scroll that draw applied.
    const CCoord target = x - (size.left + 2 - scroll);
    std::size_t best = 0;
    CCoord bestDistance = std::abs(target);
    for (std::size_t n = 1; n <= line.size(); ++n) {
        const CCoord distance = std::abs(target - context->getStringWidth(line.substr(0, n).c_str()));
        if (distance < bestDistance) {
            best = n;
            bestDistance = distance;
        }
    }
    return best;
}

void CTextEdit::takeFocus() {
    // A repeated call must not restart the line, or the typed text would be lost.
    if (editing) return;
    editing = true;
    editLine.start(text);
    scroll = 0;
    setDirty(true);
}

void CTextEdit::looseFocus() {
    if (editing) finishEditing(true);
}

void CTextEdit::finishEditing(bool keep) {
    // Cleared first, so a looseFocus that arrives while the listener runs, or from the focus
    // change in onKeyDown, does not finish the edit twice.
    editing = false;
    setDirty(true);
    // An unchanged text is not reported. The new text is stored before the call, so the listener
    // can read it with getText.
    if (keep && editLine.text() != text) {
        text = editLine.text();
        if (getListener() != nullptr) getListener()->valueChanged(frameContext(), this);
    }
}

long CTextEdit::onKeyDown(const CKeyCode& keyCode) {
    if (!editing) return -1;
    switch (keyCode.virt) {
        case VirtualKey::kReturn:
        case VirtualKey::kEnter:
        case VirtualKey::kEscape:
            finishEditing(keyCode.virt != VirtualKey::kEscape);
            // The listener may have moved the focus already, so it is released only if this view
            // still has it.
            if (getFrame() != nullptr && getFrame()->getFocusView() == this)
                getFrame()->setFocusView(nullptr);
            return 1;
        default:
            break;
    }
    if (!editLine.key(keyCode)) return -1;  // not an editing key: the host may use it
    setDirty(true);
    return 1;
}

bool CTextEdit::isTypeOf(const char* className) const {
    if (className != nullptr && std::strcmp(className, "CTextEdit") == 0) return true;
    return CControl::isTypeOf(className);
}

}  // namespace VSTGUI
