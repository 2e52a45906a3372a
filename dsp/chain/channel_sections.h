// The processor's sections for both channels, element 0 left and 1 right.
#pragma once

#include "dsp/chain/sections.h"

namespace ferrox {

// Every section of the chain, element 0 left and 1 right. Owned by the audio thread.
struct ChannelSections {
    OnePoleHighPass bumpHighPass[2];
    PeakingBiquad bumpPeak[2];
    ShelfSection recordLow[2];
    ShelfSection recordHigh[2];
    ShelfSection reproduceLow[2];
    ShelfSection reproduceHigh[2];
};

}  // namespace ferrox
