// A text field. Drawn, it makes its text anew from its value through the conversion (when one is
// set). A left click opens it for editing in place, as a native edit box: the whole text selected, so
// that typing replaces it; the keys of TextEditing edit it; a click inside places the caret and a
// double click selects everything. Enter or the loss of focus closes it and, when the text changed,
// stores the text and tells the listener (valueChanged); Escape closes it and keeps the old text.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gui/ccolor.h"
#include "platform/gui/ccontrol.h"
#include "platform/gui/text_editing.h"

namespace VSTGUI {

// Capacity of a text including its terminating zero: getText writes at most this many bytes.
constexpr int kTextEditMaxLength = 256;
// Two presses this close in time (ms) and place (pixels) make a double click.
constexpr unsigned kTextEditDoubleClickMs = 500;
constexpr int kTextEditDoubleClickDistance = 4;

using CTextConvert = void (*)(float value, char* text);  // text holds kTextEditMaxLength bytes

class CTextEdit : public CControl {
  public:
    CTextEdit(const CRect& size, CControlListener* listener, long tag, const char* text = nullptr,
              CBitmap* background = nullptr, long style = 0);
    ~CTextEdit() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, long buttons) override;
    long onKeyDown(const CKeyCode& keyCode) override;
    void takeFocus() override;
    void looseFocus() override;
    bool wantsKeys() const override { return true; }
    bool keepsKeysWhenPointerLeaves() const override { return true; }
    bool isTypeOf(const char* className) const override;

    // Stores at most kTextEditMaxLength - 1 characters; null stores an empty text.
    void setText(const char* text);
    // Copies the text with its zero into out, which must hold kTextEditMaxLength bytes.
    void getText(char* out) const;
    const std::string& getTextString() const { return text; }

    void setStringConvert(CTextConvert convert) { stringConvert = convert; }
    void setFont(CFont value) { font = value; }
    CFont getFont() const { return font; }
    void setFontColor(const CColor& color) { fontColor = color; }
    CColor getFontColor() const { return fontColor; }
    void setBackColor(const CColor& color) { backColor = color; }
    void setFrameColor(const CColor& color) { frameColor = color; }
    void setSelectionColor(const CColor& color) { selectionColor = color; }
    void setHoriAlign(CHoriTxtAlign value) { align = value; }
    CHoriTxtAlign getHoriAlign() const { return align; }
    long getStyle() const { return style; }

    bool isEditing() const { return editing; }
    // The text being typed, its caret and selection, while editing.
    const TextEditing& getEditing() const { return editLine; }
    const std::string& getEditText() const { return editLine.text(); }

  private:
    void finishEditing(bool keep);
    // The caret position nearest to frame x in the open edit box.
    std::size_t caretForX(CCoord x);

    std::string text;
    long style;
    CTextConvert stringConvert = nullptr;
    CFont font = kNormalFontVerySmall;
    CColor fontColor = kWhiteCColor;
    CColor backColor = kBlackCColor;
    CColor frameColor = kBlackCColor;
    CColor selectionColor = MakeCColor(51, 94, 168);
    CHoriTxtAlign align = kCenterText;
    bool editing = false;
    TextEditing editLine{kTextEditMaxLength - 1};
    CCoord scroll = 0;  // pixels of the text left of the box, so that the caret stays in view
    std::uint32_t lastPressMs = 0;
    CPoint lastPress{-1000, -1000};
};

}  // namespace VSTGUI
