// The per-block values the chain derives from the parameter store: three exponentials per block.
#pragma once

#include "dsp/decibels.h"
#include "dsp/tape_settings.h"

namespace ferrox {

struct BlockGains {
    double input;
    double output;
    double hissAmplitude;
    bool hissOn;
};

inline BlockGains blockGains(const BlockSettings& settings) {
    return {dbToLinear(mapToDb(settings.input, 48.0f, 24.0f)),
            dbToLinear(mapToDb(settings.output, 48.0f, 24.0f)),
            dbToLinear(mapToDb(settings.hissDb, 60.0f, 96.0f)), settings.hissOn > 0.5f};
}

}  // namespace ferrox
