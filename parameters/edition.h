// An edition: the traits that make one plug-in of the shared sources. It names the effect, says whether
// it has the editor, and so which rows of the parameter table it carries; its parameter indices are
// the positions of those rows in table order, and its saved state holds their values in that order.
// A further edition is one more of these objects, its entry in kEditions and one line in the build.
#pragma once

#include <array>

#include "parameters/parameter_table.h"

namespace ferrox {

struct Edition {
    const char* key;         // short name of the deliverable: "KT27G", "KT27"
    const char* effectName;  // effect name and product string
    bool hasEditor;          // the editor, its meter and the rows that only it uses
};

inline constexpr Edition kEditionWithEditor{"KT27G", "KT27-G Tape Recorder", true};
inline constexpr Edition kPlainEdition{"KT27", "KT27 Tape Recorder", false};

// Every edition: what a format offers them all (the LV2 bundle, the host's names) loops over this.
inline constexpr std::array<const Edition*, 2> kEditions{&kEditionWithEditor, &kPlainEdition};

// The edition whose panel the editor draws (its controls are tagged with this edition's indices).
inline constexpr const Edition& kEditorEdition = []() -> const Edition& {
    for (const Edition* edition : kEditions) {
        if (edition->hasEditor) return *edition;
    }
    return *kEditions[0];
}();
static_assert(kEditorEdition.hasEditor, "one edition has the editor");

// Shared by every edition.
inline constexpr const char* kVendorName = "Mossgate Lab";
inline constexpr int kVendorVersion = 1310;  // 1.31

inline constexpr bool carries(const Edition& edition, const ParameterRow& row) {
    return row.carriers == Carriers::everyEdition ||
           (row.carriers == Carriers::editionsWithEditor) == edition.hasEditor;
}
inline constexpr bool carries(const Edition& edition, ParameterId id) {
    return carries(edition, parameterRow(id));
}

inline constexpr int parameterCount(const Edition& edition) {
    int count = 0;
    for (const ParameterRow& row : kParameterTable) count += carries(edition, row) ? 1 : 0;
    return count;
}

// The edition's index of a parameter, or -1 when the edition does not carry it.
inline constexpr int parameterIndex(const Edition& edition, ParameterId id) {
    if (!carries(edition, id)) return -1;
    int index = 0;
    for (int i = 0; i < static_cast<int>(id); ++i) index += carries(edition, kParameterTable[i]) ? 1 : 0;
    return index;
}

// The row at one of the edition's indices, or null outside 0 .. parameterCount - 1.
inline constexpr const ParameterRow* parameterAt(const Edition& edition, int index) {
    if (index < 0) return nullptr;
    for (const ParameterRow& row : kParameterTable) {
        if (!carries(edition, row)) continue;
        if (index-- == 0) return &row;
    }
    return nullptr;
}

// The ids of the edition's parameters by index (entries from parameterCount on are unused).
inline constexpr std::array<ParameterId, kParameterIdCount> parameterIds(const Edition& edition) {
    std::array<ParameterId, kParameterIdCount> ids{};
    int index = 0;
    for (const ParameterRow& row : kParameterTable) {
        if (carries(edition, row)) ids[index++] = row.id;
    }
    return ids;
}

}  // namespace ferrox
