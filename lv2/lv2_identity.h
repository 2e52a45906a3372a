// Names the bundle's Turtle, the plug-in and the UI agree on: the URI of every edition's plug-in, in
// the order of kEditions, and the UI's.
#pragma once

#include <array>
#include <string>

#include "parameters/edition.h"

namespace ferrox::lv2 {

struct EditionUri {
    const Edition* edition;
    const char* uri;
};

inline constexpr std::array<EditionUri, kEditions.size()> kEditionUris{{
    {&kEditionWithEditor, "urn:mossgate-lab:kt27-g"},
    {&kPlainEdition, "urn:mossgate-lab:kt27"},
}};

inline constexpr bool urisInEditionOrder() {
    for (std::size_t i = 0; i < kEditions.size(); ++i) {
        if (kEditionUris[i].edition != kEditions[i]) return false;
    }
    return true;
}
static_assert(urisInEditionOrder(), "one URI per edition, in the order of kEditions");

// The UI, for the edition the editor draws.
inline constexpr const char* kUiUri = "urn:mossgate-lab:kt27-g-ui";
inline constexpr const char* kUiDescriptionFile = "kt27-g-ui.ttl";

inline constexpr const char* kVuLevelSymbol = "vu_level";
inline constexpr const char* kPeakLevelSymbol = "peak_level";
inline constexpr float kMeterPortMaximum = 2.0f;

// "kt27-g.ttl" for urn:mossgate-lab:kt27-g.
inline std::string descriptionFile(const char* uri) {
    const std::string text = uri;
    return text.substr(text.rfind(':') + 1) + ".ttl";
}

}  // namespace ferrox::lv2
