// One entry of the parameter store: name and unit label for the host, and the current normalised value.
#pragma once

#include <atomic>

// The value is written by whichever thread sets a parameter and read by the audio thread once per
// block: a single word, relaxed, since a stale read for one block is harmless.
struct ParameterRecord {
    const char* name = nullptr;
    const char* label = nullptr;
    std::atomic<float> value{0.0f};
};
