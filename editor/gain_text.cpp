// The gain fields: their look, the value-to-text conversion and the reading of a typed gain. Both
// conversions use <charconv>, so a host that sets a locale with a decimal comma changes neither.
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "editor/ferrox_tapedeck_gui.h"

using namespace VSTGUI;

namespace ferrox {

namespace {

// Both gain fields show and read "Input"'s unit; "Output" maps the same way.
constexpr const ParameterRow& kGainRow = parameterRow(ParameterId::input);
static_assert(parameterRow(ParameterId::output).mapping.span == kGainRow.mapping.span &&
                  parameterRow(ParameterId::output).mapping.offset == kGainRow.mapping.offset,
              "the gain fields share one conversion");

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// For a decimal number too large or too small for a float: whether it is too large. The decimal
// exponent of its leading digit decides; every such number lies far from 1.
bool beyondLargest(const char* first, const char* last) {
    long long integerDigits = 0;
    long long fractionZeros = 0;
    bool seenNonZero = false;
    bool afterPoint = false;
    const char* p = first;
    for (; p != last && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            afterPoint = true;
        } else if (!seenNonZero && *p == '0') {
            if (afterPoint) ++fractionZeros;
        } else {
            seenNonZero = true;
            if (!afterPoint) ++integerDigits;
        }
    }
    long long exponent = 0;
    if (p != last) {
        ++p;
        const bool negative = p != last && *p == '-';
        if (p != last && (*p == '-' || *p == '+')) ++p;
        for (; p != last && *p >= '0' && *p <= '9'; ++p) {
            if (exponent < 1000000) exponent = exponent * 10 + (*p - '0');
        }
        if (negative) exponent = -exponent;
    }
    if (!seenNonZero) return false;
    const long long magnitude = integerDigits > 0 ? integerDigits + exponent : exponent - fractionZeros;
    return magnitude > 0;
}

}  // namespace

float FerroxTapedeckGUI::parseGainText(const char* text) {
    float db = 0.0f;
    if (text != nullptr) {
        const char* p = text;
        while (isBlank(*p)) ++p;
        const bool negative = *p == '-';
        if (*p == '-' || *p == '+') ++p;
        const char* const end = p + std::strlen(p);
        const std::from_chars_result read = std::from_chars(p, end, db, std::chars_format::general);
        if (read.ec == std::errc::invalid_argument || *p == '-') {  // from_chars would take a second sign
            db = 0.0f;
        } else if (read.ec == std::errc::result_out_of_range) {
            db = beyondLargest(p, read.ptr) ? std::numeric_limits<float>::infinity() : 0.0f;
        }
        if (negative) db = -db;
    }
    return toNormalised(kGainRow, static_cast<double>(db));  // a not-a-number stays one
}

void FerroxTapedeckGUI::formatGainDb(float value, char* text) {
    if (text == nullptr) return;
    const float db = static_cast<float>(toUnit(kGainRow, value));
    const std::to_chars_result written = std::to_chars(text, text + kTextEditMaxLength - 1, db,
                                                       std::chars_format::fixed, kGainRow.displayDecimals);
    *(written.ec == std::errc() ? written.ptr : text) = '\0';
}

CTextEdit* FerroxTapedeckGUI::makeGainTextEdit(CCoord x, CControlListener* listener, long tag) {
    const CRect box(x, layout::kGainTextTop, x + layout::kGainTextWidth,
                    layout::kGainTextTop + layout::kGainTextHeight);
    auto* field = new CTextEdit(box, listener, tag, "", nullptr, 0);
    field->setHoriAlign(kCenterText);
    field->setFont(kNormalFontVerySmall);
    field->setTransparency(true);
    field->setFontColor(MakeCColor(layout::kGainTextGrey, layout::kGainTextGrey, layout::kGainTextGrey, 255));
    if (tag == kInputGainTextTag || tag == kOutputGainTextTag) field->setStringConvert(formatGainDb);
    return field;
}

}  // namespace ferrox
