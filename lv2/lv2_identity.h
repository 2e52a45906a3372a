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

// The LV2 version of the vendor version 1310 ("1.31", the last digit a fix level): minor 2 x 131, micro
// 2 x 0. Doubling keeps the order of versions and makes both even, which LV2 reads as a release (an
// odd number, or minor 0, marks a development build that hosts may hide).
inline constexpr int kMinorVersion = 2 * (kVendorVersion / 10);
inline constexpr int kMicroVersion = 2 * (kVendorVersion % 10);
static_assert(kMinorVersion > 0 && kMinorVersion % 2 == 0 && kMicroVersion % 2 == 0, "a release version");

// The licence of LICENSE, as doap names it.
inline constexpr const char* kLicenseUri = "http://opensource.org/licenses/isc";

// LV2's unit for a plain number.
inline constexpr const char* kCoefficientTerm = "coef";

// The bypass port (lv2:enabled), after every other port.
inline constexpr const char* kEnabledSymbol = "enabled";

inline constexpr const char* kVuLevelSymbol = "vu_level";
inline constexpr const char* kPeakLevelSymbol = "peak_level";
inline constexpr float kMeterPortMaximum = 2.0f;

// A factory preset's URI: the plug-in's with the preset's name in lower case, runs of other characters
// as one '-' ("urn:mossgate-lab:kt27-g:preset:warm-nab-hot").
inline std::string presetUri(const char* pluginUri, const char* presetName) {
    std::string slug;
    for (const char* p = presetName; *p != '\0'; ++p) {
        const char c = *p;
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            slug += c;
        } else if (c >= 'A' && c <= 'Z') {
            slug += static_cast<char>(c - 'A' + 'a');
        } else if (!slug.empty() && slug.back() != '-') {
            slug += '-';
        }
    }
    while (!slug.empty() && slug.back() == '-') slug.pop_back();
    return std::string(pluginUri) + ":preset:" + slug;
}

// "kt27-g-presets.ttl" for urn:mossgate-lab:kt27-g: the edition's factory presets.
inline std::string presetsFile(const char* uri) {
    const std::string text = uri;
    return text.substr(text.rfind(':') + 1) + "-presets.ttl";
}

// "kt27-g.ttl" for urn:mossgate-lab:kt27-g.
inline std::string descriptionFile(const char* uri) {
    const std::string text = uri;
    return text.substr(text.rfind(':') + 1) + ".ttl";
}

}  // namespace ferrox::lv2
