#include "platform/vst/vst_text.h"

#include <cmath>
#include <cstring>

void vstCopyText(char* target, const char* source, std::size_t bound) {
    if (target == nullptr) {
        return;
    }
    std::size_t length = 0;
    if (source != nullptr) {
        while (length < bound && source[length] != '\0') {
            ++length;
        }
        std::memcpy(target, source, length);
    }
    std::memset(target + length, 0, bound - length + 1);
}

void vstFloatToText(float value, char* target, std::size_t bound) {
    if (target == nullptr) {
        return;
    }
    const double v = static_cast<double>(value);
    if (std::isnan(v)) {
        vstCopyText(target, "NaN", bound);
        return;
    }
    if (std::isinf(v)) {
        vstCopyText(target, "Huge!", bound);
        return;
    }
    constexpr std::size_t kMaxDigits = 40;  // a float's integer part has at most 39
    const bool negative = v < 0.0;
    const double magnitude = negative ? -v : v;
    const double whole = std::floor(magnitude);

    // Integer digits, last to first.
    char integerDigits[kMaxDigits];
    std::size_t integerCount = 0;
    double rest = whole;
    do {
        integerDigits[integerCount++] = static_cast<char>('0' + static_cast<int>(std::fmod(rest, 10.0)));
        rest = std::floor(rest / 10.0);
    } while (rest >= 1.0 && integerCount < kMaxDigits);

    const std::size_t signCount = negative ? 1 : 0;
    if (rest >= 1.0 || signCount + integerCount + 1 > bound) {
        vstCopyText(target, "Huge!", bound);
        return;
    }

    char text[2 * kMaxDigits + 4];
    std::size_t length = 0;
    if (negative) {
        text[length++] = '-';
    }
    for (std::size_t i = integerCount; i > 0; --i) {
        text[length++] = integerDigits[i - 1];
    }
    text[length++] = '.';

    // Fraction digits fill the rest of the bound. They come from the scaled fraction, last to first; a
    // digit is the integer part of the remainder modulo 10, so nothing rounds up into the next digit.
    std::size_t fractionCount = bound - length;
    if (fractionCount > kMaxDigits) {
        fractionCount = kMaxDigits;
    }
    double scale = 1.0;  // exact up to 10^22
    for (std::size_t i = 0; i < fractionCount; ++i) {
        scale *= 10.0;
    }
    double scaled = (magnitude - whole) * scale;
    for (std::size_t i = fractionCount; i > 0; --i) {
        char digit = '0';
        if (scaled > 0.0) {
            digit = static_cast<char>('0' + static_cast<int>(std::fmod(scaled, 10.0)));
            scaled /= 10.0;
        }
        text[length + i - 1] = digit;
    }
    length += fractionCount;
    text[length] = '\0';
    vstCopyText(target, text, bound);
}
