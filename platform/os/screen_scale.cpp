#include "platform/os/screen_scale.h"

#include <cmath>
#include <cstdlib>

namespace ferrox::os {

double parseScaleFactor(const char* text) {
    if (text == nullptr) return 0.0;
    char* end = nullptr;
    const double factor = std::strtod(text, &end);
    if (end == text || !std::isfinite(factor) || !(factor > 0.0)) return 0.0;
    while (*end == ' ') ++end;
    return *end == '\0' ? factor : 0.0;
}

}  // namespace ferrox::os
