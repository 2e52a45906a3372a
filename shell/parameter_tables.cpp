/*
 * Defines the constant rows each edition is built on; rows are found by position, so their order
 * must match the enums in the header, and the first ten are the same in both tables.
 */
#include "shell/parameter_tables.h"

namespace ferrox {

namespace with_editor {
// The VU rows take indices 10 to 12, which puts "HB Attn" at 13.
const ParameterRecord parameterTable[kParameterCount] = {
    {"Input", "dB", 0.5f},    {"Output", "dB", 0.5f},   {"EQ Curve", "Typ", 0.5f}, {"EQ RecLo", "dB", 0.5f},
    {"EQ RecHi", "dB", 0.5f}, {"EQ RepLo", "dB", 0.5f}, {"EQ RepHi", "dB", 0.5f},  {"HB Freq", "Hz", 0.0f},
    {"HB Strn", "dB", 0.0f},  {"Hiss dB", "dB", 0.5f},  {"VU Ref", "dB", 0.625f},  {"VU Hold", "n/y", 0.0f},
    {"VU Path", "I/O", 1.0f}, {"HB Attn", "dB", 1.0f},  {"Hiss On", "n/y", 1.0f},  {"HB On", "n/y", 1.0f},
    {"Anarchy", "n/y", 0.0f},
};
}  // namespace with_editor

namespace plain {
// "HB Attn" directly follows "Hiss dB" at index 10.
const ParameterRecord parameterTable[kParameterCount] = {
    {"Input", "dB", 0.5f},    {"Output", "dB", 0.5f},   {"EQ Curve", "Typ", 0.5f}, {"EQ RecLo", "dB", 0.5f},
    {"EQ RecHi", "dB", 0.5f}, {"EQ RepLo", "dB", 0.5f}, {"EQ RepHi", "dB", 0.5f},  {"HB Freq", "Hz", 0.0f},
    {"HB Strn", "dB", 0.0f},  {"Hiss dB", "dB", 0.5f},  {"HB Attn", "dB", 1.0f},   {"Hiss On", "n/y", 1.0f},
    {"HB On", "n/y", 1.0f},   {"Anarchy", "n/y", 0.0f},
};
}  // namespace plain

}  // namespace ferrox
