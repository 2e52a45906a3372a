// The streaming part of `render`: an audio file's frames through the effect into the writer, block by
// block, with an optional ring-out after the input (silence fed in) and optional processing at
// another sample rate (resampled up before the effect and back after it, so the file keeps its rate
// and its length).
#pragma once

#include <cstdint>

#include "host/audio_file.h"
#include "host/levels.h"
#include "host/plugin.h"

namespace ferrox {

struct StreamSettings {
    int block = 512;               // frames per process call at the processing rate
    std::uint64_t tailFrames = 0;  // silence after the input, in frames of the file's rate
    int processingRate = 0;        // 0: the file's rate
    bool progressBar = true;       // off while several files render at once
};

struct StreamResult {
    LevelMeter input, output;
    std::uint64_t framesRead = 0;       // of the input
    std::uint64_t framesWritten = 0;    // input and tail
    std::uint64_t beyondFullScale = 0;  // output samples beyond full scale
};

// The effect must be set up (rate, block size, state) and resumed.
template <typename Sample>
StreamResult stream(Plugin& plugin, AudioReader& reader, AudioWriter& writer, const StreamSettings& settings);

extern template StreamResult stream<float>(Plugin&, AudioReader&, AudioWriter&, const StreamSettings&);
extern template StreamResult stream<double>(Plugin&, AudioReader&, AudioWriter&, const StreamSettings&);

}  // namespace ferrox
