/*
 * Pins down the characters produced and the bytes touched when values and names are written into
 * fixed VST text buffers. Every test fills its buffer with a canary first, then checks the text
 * and the byte just past the terminator.
 */
#include "platform/vst/vst_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "platform/vst/audioeffect.h"

namespace {

constexpr char kCanary = '\x7f';

struct FloatCase {
    float value;
    const char* text;
};

TEST(FloatToText, WritesOneDigitPointAndSixTruncatedDigits) {
    // Digits past the cut are dropped, not rounded: 0.7f is stored as about 0.69999999 and gives
    // 0.699999. A minus sign or a longer integer part takes room from the fraction, so 12.5 ends
    // at 12.50000.
    const FloatCase cases[] = {
        {0.0f, "0.000000"},     {0.5f, "0.500000"},  {0.625f, "0.625000"},
        {1.0f, "1.000000"},     {0.7f, "0.699999"},  {0.9999999f, "0.999999"},
        {0.1f, "0.100000"},     {0.25f, "0.250000"}, {1.0e-7f, "0.000000"},
        {12.5f, "12.50000"},    {-0.5f, "-0.50000"}, {1234567.0f, "1234567."},
        {1.0e9f, "Huge!"},      {-1.0e9f, "Huge!"},  {std::numeric_limits<float>::infinity(), "Huge!"},
        {std::nanf(""), "NaN"},
    };
    for (const FloatCase& c : cases) {
        char text[16];
        std::memset(text, kCanary, sizeof text);
        AudioEffect::float2string(c.value, text, kVstMaxParamStrLen);
        EXPECT_STREQ(text, c.text) << "value " << c.value;
        // The byte at the bound is zero even for shorter results such as NaN.
        EXPECT_EQ(text[kVstMaxParamStrLen], '\0');
        EXPECT_EQ(text[kVstMaxParamStrLen + 1], kCanary) << "wrote beyond the bound for " << c.value;
    }
}

TEST(FloatToText, ShortBoundCutsTheText) {
    char text[8];
    std::memset(text, kCanary, sizeof text);
    vstFloatToText(0.625f, text, 4);
    EXPECT_STREQ(text, "0.62");
    EXPECT_EQ(text[5], kCanary);
}

TEST(CopyText, CopiesAtMostTheBoundAndTerminatesAtIt) {
    struct Case {
        const char* source;
        std::size_t bound;
        const char* expected;
    };
    // The bound counts characters without the terminator, so KT27 with bound 4 takes five bytes
    // and text[5] keeps the canary.
    const Case cases[] = {
        {"EQ Curve", 8, "EQ Curve"},
        {"Anarchy!!", 8, "Anarchy!"},
        {"dB", 8, "dB"},
        {"", 8, ""},
        {nullptr, 8, ""},
        {"KT27-G Tape Recorder", 4, "KT27"},
    };
    for (const Case& c : cases) {
        char text[40];
        std::memset(text, kCanary, sizeof text);
        vstCopyText(text, c.source, c.bound);
        EXPECT_STREQ(text, c.expected);
        EXPECT_EQ(text[c.bound], '\0');
        EXPECT_EQ(text[c.bound + 1], kCanary);
    }
    vstCopyText(nullptr, "ignored", 8);  // must not crash
}

}  // namespace
