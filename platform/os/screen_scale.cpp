#include "platform/os/screen_scale.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

namespace ferrox::os {

double parseScaleFactor(const char* text) {
    if (text == nullptr) return 0.0;
    // Read with a decimal point whatever the process's locale: a host that set LC_NUMERIC from the
    // desktop (GTK and Qt do) would otherwise read "1.5" as 1 followed by text, and refuse it.
    while (*text == ' ' || *text == '\t') ++text;
    double factor = 0.0;
    const auto [end, error] = std::from_chars(text, text + std::strlen(text), factor);
    if (error != std::errc() || !std::isfinite(factor) || !(factor > 0.0)) return 0.0;
    const char* rest = end;
    while (*rest == ' ') ++rest;
    return *rest == '\0' ? factor : 0.0;
}

}  // namespace ferrox::os
