// The processor's sections for both channels, element 0 left and 1 right.
#pragma once

#include <cstdint>
#include <initializer_list>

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

// The chains run a block in runs of this many frames (the last one shorter) and end each run by
// clearing non-finite memories, so one non-finite input sample spoils at most the rest of its run.
inline constexpr std::int32_t chainRunFrames = 32;

// 0 for every finite value, NaN for any other.
inline double nonFiniteMark(double v) { return v * 0.0; }

// Non-finite input would otherwise stay in the recursive sections for good: any section whose
// memory is no longer finite starts again from zero; finite memories are left alone.
inline void clearNonFiniteStates(ChannelSections& s) {
    for (int ch = 0; ch < 2; ++ch) {
        OnePoleHighPass& hp = s.bumpHighPass[ch];
        if (!(nonFiniteMark(hp.x1) + nonFiniteMark(hp.y1) == 0.0)) hp.clearState();
        PeakingBiquad& pk = s.bumpPeak[ch];
        if (!(nonFiniteMark(pk.x1) + nonFiniteMark(pk.x2) + nonFiniteMark(pk.y1) + nonFiniteMark(pk.y2) ==
              0.0))
            pk.clearState();
        for (ShelfSection* shelf :
             {&s.recordLow[ch], &s.recordHigh[ch], &s.reproduceLow[ch], &s.reproduceHigh[ch]}) {
            if (!(nonFiniteMark(shelf->apState) == 0.0)) shelf->clearState();
        }
    }
}

}  // namespace ferrox
