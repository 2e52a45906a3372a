// The tape machine's audio path for two channels: the section chain, the hiss generator and the
// hand-off through which coefficient control reaches the audio thread.
#pragma once

#include <cstdint>

namespace ferrox {

class MeterFeed;

// Normalised parameter values (0..1) the processor reads once per block.
struct BlockSettings {
    float input = 0.5f;
    float output = 0.5f;
    float hissDb = 0.5f;
    float hissOn = 1.0f;
    float vuPath = 1.0f;  // metering only: above 0.5 the output taps are metered
};

// Normalised values that the equaliser group is designed from.
struct EqualiserSettings {
    float curve = 0.5f;
    float recLo = 0.5f;
    float recHi = 0.5f;
    float repLo = 0.5f;
    float repHi = 0.5f;
    float anarchy = 0.0f;
};

// Normalised values that the head-bump group is designed from.
struct HeadBumpSettings {
    float frequency = 0.0f;
    float strength = 0.0f;
    float attenuation = 1.0f;
    float on = 1.0f;
};

class TapeProcessor;  // defined by the dsp implementation

}  // namespace ferrox
