// The per-block values the chain derives from the parameter store: three exponentials per block.
#pragma once

#include "dsp/decibels.h"
#include "dsp/tape_settings.h"
#include "parameters/parameter_table.h"

namespace ferrox {

struct BlockGains {
    double input;
    double output;
    double hissAmplitude;
    bool hissOn;
};

inline BlockGains blockGains(const BlockSettings& settings) {
    return {dbToLinear(toUnit(ParameterId::input, settings.input)),
            dbToLinear(toUnit(ParameterId::output, settings.output)),
            dbToLinear(toUnit(ParameterId::hissLevel, settings.hissDb)),
            isOn(ParameterId::hissOn, settings.hissOn)};
}

}  // namespace ferrox
