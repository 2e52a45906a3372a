// Names the bundle's Turtle, the plug-in and the UI agree on.
#pragma once

#include <string>

#include "lv2/control_ports.h"

namespace ferrox::lv2 {

inline constexpr const char* kUiUri = "urn:mossgate-lab:kt27-g-ui";
inline constexpr const char* kVuLevelSymbol = "vu_level";
inline constexpr const char* kPeakLevelSymbol = "peak_level";
inline constexpr float kMeterPortMaximum = 2.0f;
inline constexpr const char* kUiDescriptionFile = "kt27-g-ui.ttl";

// "kt27-g.ttl" for urn:mossgate-lab:kt27-g.
inline std::string descriptionFile(const EditionPorts& edition) {
    const std::string uri = edition.uri;
    return uri.substr(uri.rfind(':') + 1) + ".ttl";
}

}  // namespace ferrox::lv2
