/*
 * Turns command-line text into numbers with strtol and strtod, and throws UsageError unless the
 * text is used up to its end and the value lies within the bounds, both included.
 */
#include "host/numbers.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "host/host_error.h"

namespace ferrox {

namespace {

std::string rangeText(double lo, double hi) {
    auto show = [](double v) {
        // std::to_string writes six decimals, so 0.5 arrives as "0.500000" and is cut to "0.5"; 1
        // becomes "1." and then "1".
        std::string s = std::to_string(v);
        while (s.size() > 1 && s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
        return s;
    };
    return show(lo) + ".." + show(hi);
}

}  // namespace

long parseInteger(const std::string& text, long lo, long hi, const std::string& what) {
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject good input.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno == ERANGE || value < lo || value > hi) {
        throw UsageError(what + " must be a whole number in " + std::to_string(lo) + ".." +
                         std::to_string(hi) + ", not '" + text + "'");
    }
    return value;
}

double parseNumber(const std::string& text, double lo, double hi, const std::string& what) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Empty text leaves end at the terminator and needs its own test. strtod also accepts "nan"
    // and "inf"; NaN would slip through both range comparisons.
    if (text.empty() || *end != '\0' || !std::isfinite(value) || value < lo || value > hi) {
        throw UsageError(what + " must be a number in " + rangeText(lo, hi) + ", not '" + text + "'");
    }
    return value;
}

}  // namespace ferrox
