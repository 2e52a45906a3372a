// A text field. Drawn, it makes its text anew from its value through the conversion (when one is
// set). A left click opens it for editing in place: typed characters, Backspace, Delete, Left, Right,
// Home and End edit; Enter or the loss of focus closes it and, when the text changed, stores the text
// and tells the listener (valueChanged); Escape closes it and keeps the old text.
#pragma once

#include <string>

#include "platform/gui/ccolor.h"
#include "platform/gui/ccontrol.h"

namespace VSTGUI {

// Capacity of a text including its terminating zero: getText writes at most this many bytes.
constexpr int kTextEditMaxLength = 256;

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
    void setHoriAlign(CHoriTxtAlign value) { align = value; }
    CHoriTxtAlign getHoriAlign() const { return align; }
    long getStyle() const { return style; }

    bool isEditing() const { return editing; }
    // The text being typed while editing.
    const std::string& getEditText() const { return editText; }

  private:
    void finishEditing(bool keep);

    std::string text;
    long style;
    CTextConvert stringConvert = nullptr;
    CFont font = kNormalFontVerySmall;
    CColor fontColor = kWhiteCColor;
    CColor backColor = kBlackCColor;
    CColor frameColor = kBlackCColor;
    CHoriTxtAlign align = kCenterText;
    bool editing = false;
    std::string editText;
    std::size_t caret = 0;
};

}  // namespace VSTGUI
