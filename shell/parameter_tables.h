// The parameter tables of both editions: names, unit labels and defaults, in index order. The plain
// edition has no meter, so it lacks the three VU entries and its later entries move up.
#pragma once

#include <cstdint>

#include "platform/vst/aeffect.h"
#include "shell/parameter_record.h"

namespace ferrox {

// Indices shared by both editions.
enum CommonParameter : VstInt32 {
    kInput = 0,
    kOutput,
    kEqCurve,
    kEqRecLo,
    kEqRecHi,
    kEqRepLo,
    kEqRepHi,
    kHeadBumpFrequency,
    kHeadBumpStrength,
    kHissDb,
};

constexpr const char* kVendorName = "Mossgate Lab";
constexpr VstInt32 kVendorVersion = 1310;  // 1.31
constexpr VstInt32 kUniqueId = vstFourCC('K', 'T', '2', '7');

namespace with_editor {
enum Parameter : VstInt32 {
    kVuRef = 10,
    kVuHold,
    kVuPath,
    kHeadBumpAttenuation,
    kHissOn,
    kHeadBumpOn,
    kAnarchy,
    kParameterCount,
};
extern const ParameterRecord parameterTable[kParameterCount];
constexpr const char* kEffectName = "KT27-G Tape Recorder";
}  // namespace with_editor

namespace plain {
enum Parameter : VstInt32 {
    kHeadBumpAttenuation = 10,
    kHissOn,
    kHeadBumpOn,
    kAnarchy,
    kParameterCount,
};
extern const ParameterRecord parameterTable[kParameterCount];
constexpr const char* kEffectName = "KT27 Tape Recorder";
}  // namespace plain

}  // namespace ferrox
