#include "platform/gui/ctextedit.h"

#include <cstring>

#include "platform/gui/cbitmap.h"
#include "platform/gui/cdrawcontext.h"
#include "platform/gui/cframe.h"

namespace VSTGUI {

namespace {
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

void CTextEdit::getText(char* out) const {
    if (out == nullptr) return;
    std::memcpy(out, text.c_str(), text.size() + 1);
}

void CTextEdit::draw(CDrawContext* context) {
    if (context == nullptr) return;
    const CColor savedFill = context->getFillColor();
    const CColor savedFrame = context->getFrameColor();
    const CColor savedFont = context->getFontColor();
    const float shown = getValue();
    context->setFont(font);
    if (editing) {
        // The open edit box: an opaque field with the typed text and a caret after the caret position.
        context->setFillColor(backColor);
        context->fillRect(size);
        context->setFrameColor(fontColor);
        context->drawRect(size);
        const std::string beforeCaret = editText.substr(0, caret);
        const CCoord inner = size.width() - 4;
        const CCoord full = context->getStringWidth(editText.c_str());
        const CCoord shift = full > inner ? full - inner : 0;  // keep the end in view
        CRect textRect(size.left + 2 - shift, size.top, size.right - 2, size.bottom);
        const CRect savedClip = context->getClipRect();
        CRect inside = size;
        inside.bound(savedClip);
        context->setClipRect(inside);
        context->setFontColor(fontColor);
        context->drawString(editText.c_str(), textRect, false, kLeftText);
        const CCoord caretX = textRect.left + context->getStringWidth(beforeCaret.c_str());
        context->setFillColor(fontColor);
        context->fillRect(CRect(caretX, size.top + 2, caretX + 1, size.bottom - 2));
        context->setClipRect(savedClip);
    } else {
        if (stringConvert != nullptr) {
            char converted[kTextEditMaxLength] = {};
            stringConvert(shown, converted);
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
    (void)where;
    if (!getMouseEnabled() || (buttons & kLButton) == 0) return kMouseEventNotHandled;
    if (!editing) {
        if (getFrame() != nullptr)
            getFrame()->setFocusView(this);
        else
            takeFocus();
    }
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CTextEdit::takeFocus() {
    if (editing) return;
    editing = true;
    editText = text;
    caret = editText.size();
    setDirty(true);
}

void CTextEdit::looseFocus() {
    if (editing) finishEditing(true);
}

void CTextEdit::finishEditing(bool keep) {
    editing = false;
    setDirty(true);
    if (keep && editText != text) {
        text = editText;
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
            if (getFrame() != nullptr && getFrame()->getFocusView() == this)
                getFrame()->setFocusView(nullptr);
            return 1;
        case VirtualKey::kBack:
            if (caret > 0) editText.erase(--caret, 1);
            break;
        case VirtualKey::kDelete:
            if (caret < editText.size()) editText.erase(caret, 1);
            break;
        case VirtualKey::kLeft:
            if (caret > 0) --caret;
            break;
        case VirtualKey::kRight:
            if (caret < editText.size()) ++caret;
            break;
        case VirtualKey::kHome:
            caret = 0;
            break;
        case VirtualKey::kEnd:
            caret = editText.size();
            break;
        case VirtualKey::kNone:
            if (keyCode.character >= 32 && keyCode.character < 127 && editText.size() < kMaxChars)
                editText.insert(caret++, 1, static_cast<char>(keyCode.character));
            break;
        default:
            break;
    }
    setDirty(true);
    return 1;
}

bool CTextEdit::isTypeOf(const char* className) const {
    if (className != nullptr && std::strcmp(className, "CTextEdit") == 0) return true;
    return CControl::isTypeOf(className);
}

}  // namespace VSTGUI
